#include "processor/PluginProcessor.h"
#include "params/ParameterLayout.h"

// Threading: the host's render thread runs processBlock and nothing else of the processor; the
// message thread (and the host's own threads for state and programs) run everything else. There is
// no lock between them: scalars shared across threads are relaxed atomics, keyboard notes travel
// through a lock-free queue and clips through a three-slot hand-over.

juce::AudioProcessorValueTreeState::ParameterLayout NolvBassSynthAudioProcessor::createParams()
{
    return nolvparams::createLayout();
}

NolvBassSynthAudioProcessor::NolvBassSynthAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "NolvBassSynth", createParams())
{
    for (auto& m : ccMap)
        m.store (-1, std::memory_order_relaxed);
    for (auto& unit : fxMeters)
        for (auto& v : unit)
            v.store (0.0f, std::memory_order_relaxed);

    buildSatCurveInitial();

    for (auto* param : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param))
            if (withId->paramID.isNotEmpty())
                learnableIds.push_back (withId->paramID);

    learnArmed.store (-1, std::memory_order_relaxed);

    buildPresets();
    factoryCount = (int) presets.size();
    loadUserPresets();

    constructVoice();
    applyClipPattern (0);

    keyboardState.addListener (this);

    auto lookup = [this] (const juce::String& id) -> CachedParam
    {
        auto* param = apvts.getParameter (id);
        auto* value = apvts.getRawParameterValue (id);
        if (param != nullptr && value != nullptr)
            return { value, param->convertFrom0to1 (param->getDefaultValue()) };
        // Every cached parameter exists in the layout; a missing one would be a build fault.
        jassertfalse;
        static std::atomic<float> zero { 0.0f };
        return { &zero, 0.0f };
    };

    for (int b = 0; b < 8; ++b)
    {
        const juce::String n (b);
        eqFreqRaw[(size_t) b] = lookup ("eqFreq" + n);
        eqGainRaw[(size_t) b] = lookup ("eqGain" + n);
        eqQRaw[(size_t) b] = lookup ("eqQ" + n);
        eqModeRaw[(size_t) b] = lookup ("eqMode" + n);
        eqOnRaw[(size_t) b] = lookup ("eqOn" + n);
    }
    reverbLowCutRaw = lookup ("reverbLowCut");
    reverbHighCutRaw = lookup ("reverbHighCut");
    reverbPreDelayRaw = lookup ("reverbPreDelay");
    reverbBassMonoRaw = lookup ("reverbBassMono");
    delayLowCutRaw = lookup ("delayLowCut");
    delayHighCutRaw = lookup ("delayHighCut");
    delaySyncRaw = lookup ("delaySync");
    delayDivRaw = lookup ("delayDiv");
    delayBassMonoRaw = lookup ("delayBassMono");
    chorusBassMonoRaw = lookup ("chorusBassMono");
    distOutRaw = lookup ("distOut");
    compMixRaw = lookup ("compMix");
    haloPitchRaw = lookup ("haloPitch");
    lfoSyncRaw = lookup ("lfoSync");
    lfoDivRaw = lookup ("lfoDiv");
}

NolvBassSynthAudioProcessor::~NolvBassSynthAudioProcessor()
{
    keyboardState.removeListener (this);
}

float NolvBassSynthAudioProcessor::raw (const char* parameterId) const noexcept
{
    // StringRef keys: the lookup does not allocate on the render thread.
    if (auto* p = apvts.getRawParameterValue (parameterId))
    {
        const float v = p->load (std::memory_order_relaxed);
        if (std::isfinite (v))
            return v;
        // A host automated a non-finite value: the audio path sees the default instead.
        if (auto* param = apvts.getParameter (parameterId))
            return param->convertFrom0to1 (param->getDefaultValue());
    }
    return 0.0f;
}

//==============================================================================
void NolvBassSynthAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    prepared = false;

    // A host that hands us no usable rate gets silence rather than lines sized to nothing.
    if (! (newSampleRate > 0.0) || ! std::isfinite (newSampleRate))
        return;

    try
    {
        sampleRate = newSampleRate;
        const int blockSize = juce::jmax (0, samplesPerBlock);
        const int scratchSize = juce::jmax (8192, blockSize);
        if (scratchBuffer.getNumChannels() != 2 || scratchBuffer.getNumSamples() != scratchSize)
        {
            scratchBuffer.setSize (2, scratchSize);
            scratchBuffer.clear();
        }

        prepareFilter (sampleRate);        // cutoff smoother, ladder, saturator oversampling
        prepareVoice (sampleRate, blockSize);
        smoothersPrimed = false;
        prepareHalo (sampleRate);
        prepareNotes();
        prepareClipPlayer();
        prepareOutput (sampleRate);
        prepareFx (sampleRate, blockSize);
        prepareEq (sampleRate);

        lastNote.store (-1, std::memory_order_relaxed);
        arpStep.store (-1, std::memory_order_relaxed);
        prepared = true;
    }
    catch (...)
    {
        // Out of memory while sizing lines: stay silent and unprepared instead of
        // throwing into the host.
        prepared = false;
    }
}

void NolvBassSynthAudioProcessor::reset()
{
    resetRequested.store (true, std::memory_order_relaxed);
}

void NolvBassSynthAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    resetRequested.store (true, std::memory_order_relaxed);
    for (int ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

BlockTransport NolvBassSynthAudioProcessor::readPlayHead()
{
    BlockTransport t;

    if (auto* head = getPlayHead())
    {
        if (const auto pos = head->getPosition())
        {
            if (const auto bpm = pos->getBpm())
                if (std::isfinite (*bpm))
                    hostBpm = *bpm;

            t.playing = pos->getIsPlaying();

            // Positions feed integer bar and tick counts: a host's value, however wild, is kept
            // finite and within kMaxHostQuarters so that no cast can overflow.
            if (const auto ppq = pos->getPpqPosition(); ppq && std::isfinite (*ppq))
            {
                t.ppqPosition = clampQuarters (*ppq);
                t.hasPpqPosition = true;
            }
            if (const auto bar = pos->getPpqPositionOfLastBarStart(); bar && std::isfinite (*bar))
            {
                t.ppqLastBarStart = clampQuarters (*bar);
                t.hasLastBarStart = true;
            }
            if (pos->getIsLooping())
            {
                if (const auto loop = pos->getLoopPoints(); loop && std::isfinite (loop->ppqStart) && std::isfinite (loop->ppqEnd))
                {
                    t.looping = true;
                    t.loopStart = clampQuarters (loop->ppqStart);
                    t.loopEnd = clampQuarters (loop->ppqEnd);
                }
            }
            if (const auto sig = pos->getTimeSignature())
                if (sig->numerator > 0 && sig->denominator > 0)
                    t.barLengthQuarters = juce::jlimit (kMinBarQuarters, kMaxBarQuarters, sig->numerator * 4.0 / sig->denominator);
        }
    }

    t.bpm = hostBpm;
    t.samplesPerQuarter = 60.0 / juce::jmax (1.0, hostBpm) * sampleRate;
    return t;
}

// The block frame's parameter intake, in the order the render stages expect their values.

void NolvBassSynthAudioProcessor::readIntake1 (BlockParams& p) const
{
    p.osc1Wave = raw ("osc1Wave");
    p.osc2Wave = raw ("osc2Wave");
    p.oscMix = raw ("oscMix");
    p.pulseWidth = raw ("pulseWidth");
    p.pulseWidth2 = raw ("pulseWidth2");
    p.octave = raw ("octave");
    p.octave2 = raw ("octave2");
    p.coarse1 = raw ("coarse1");
    p.coarse = raw ("coarse");
    p.detune1 = raw ("detune1");
    p.detune = raw ("detune");
    p.level1 = raw ("level1");
    p.level2 = raw ("level2");
    p.sub = raw ("sub");
    p.noise = raw ("noise");
    p.unisonVoices = raw ("unisonVoices");
    p.unisonDetune = raw ("unisonDetune");
    p.cutoff = raw ("cutoff");
    p.resonance = raw ("resonance");
    p.filterEnvAmt = raw ("filterEnvAmt");
    p.filterLP = raw ("filterLP");
    p.filterSlope = raw ("filterSlope");
    p.glide = raw ("glide");
    p.lfoRate = raw ("lfoRate");
    p.lfoDepth = raw ("lfoDepth");
    p.lfoShape = raw ("lfoShape");
    p.lfoDest = raw ("lfoDest");
    p.modwheelDest = raw ("modwheelDest");
    p.modwheelAmt = raw ("modwheelAmt");
    p.drive = raw ("drive");
    p.satMix = raw ("satMix");
    p.compThr = raw ("compThr");
    p.compRatio = raw ("compRatio");
    p.compAtk = raw ("compAtk");
    p.compRel = raw ("compRel");
    p.compMakeup = raw ("compMakeup");
    p.reverb = raw ("reverb");
    p.reverbSize = raw ("reverbSize");
    p.reverbDamp = raw ("reverbDamp");
    p.delayTime = raw ("delayTime");
    p.delayFb = raw ("delayFb");
    p.delayMix = raw ("delayMix");
    p.delayPingPong = raw ("delayPingPong");
    p.chorusRate = raw ("chorusRate");
    p.chorusDepth = raw ("chorusDepth");
    p.chorusFb = raw ("chorusFb");
    p.chorusMix = raw ("chorusMix");
    p.distDrive = raw ("distDrive");
    p.distTone = raw ("distTone");
    p.distMix = raw ("distMix");
    p.reverbLowCut = reverbLowCutRaw.load();
    p.reverbHighCut = reverbHighCutRaw.load();
    p.reverbPreDelay = reverbPreDelayRaw.load();
    p.reverbBassMono = reverbBassMonoRaw.load();
    p.delayLowCut = delayLowCutRaw.load();
    p.delayHighCut = delayHighCutRaw.load();
    p.delaySync = delaySyncRaw.load();
    p.delayDiv = delayDivRaw.load();
    p.delayBassMono = delayBassMonoRaw.load();
    p.chorusBassMono = chorusBassMonoRaw.load();
    p.distOut = distOutRaw.load();
    p.compMix = compMixRaw.load();
    p.delayOn = raw ("delayOn");
    p.chorusOn = raw ("chorusOn");
    p.distOn = raw ("distOn");
    p.reverbOn = raw ("reverbOn");
    p.compOn = raw ("compOn");
    p.output = raw ("output");
    p.pan = raw ("pan");
    p.attack = raw ("attack");
    p.decay = raw ("decay");
    p.sustain = raw ("sustain");
    p.release = raw ("release");
    p.velAmt = raw ("velAmt");
    p.arpPattern = raw ("arpPattern");
    p.arpRate = raw ("arpRate");
    p.arpOctaves = raw ("arpOctaves");
    p.arpGate = raw ("arpGate");
    p.arpSwing = raw ("arpSwing");
    p.arpLatch = raw ("arpLatch");
    p.clipOn = raw ("clipOn");
}

void NolvBassSynthAudioProcessor::readIntake2 (BlockParams& p) const
{
    p.subPhaseReset = raw ("subPhaseReset");
    p.satMode = raw ("satMode");
    p.subWave = raw ("subWave");
    p.subOct = raw ("subOct");
    p.subOn = raw ("subOn");
    p.ampAtkCrv = raw ("ampAtkCrv");
    p.ampDecCrv = raw ("ampDecCrv");
    p.ampRelCrv = raw ("ampRelCrv");
    p.fAttack = raw ("fAttack");
    p.fDecay = raw ("fDecay");
    p.fSustain = raw ("fSustain");
    p.fRelease = raw ("fRelease");
    p.filtAtkCrv = raw ("filtAtkCrv");
    p.filtDecCrv = raw ("filtDecCrv");
    p.filtRelCrv = raw ("filtRelCrv");
    p.filterBassComp = raw ("filterBassComp");
    p.filterBody = raw ("filterBody");
    p.haloAmount = raw ("haloAmount");
    p.haloRes = raw ("haloRes");
    p.haloTone = raw ("haloTone");
    p.haloWidth = raw ("haloWidth");
    p.haloOn = raw ("haloOn");
    p.haloModLfo = raw ("haloModLfo");
    p.haloModFilter = raw ("haloModFilter");
    p.haloModEnv = raw ("haloModEnv");
    p.haloPitch = haloPitchRaw.load();
    p.haloBloom = raw ("haloBloom");
}
void NolvBassSynthAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (! prepared || buffer.getNumChannels() < 1)
        return;

    BlockParams p;
    readIntake1 (p);
    voiceIntake1 (p);
    filterIntake1 (p);

    auto transport = readPlayHead();
    transport.numSamples = numSamples;

    fxIntake1 (p, transport);   // delay sync needs the tempo

    clipTransportBlock (p, transport);
    takePublishedClip();
    lfoTempoSync (p, transport);

    readIntake2 (p);
    voiceIntake2 (p);
    filterIntake2 (p);
    haloIntake2 (p, transport);
    fxIntake2 (p);

    unisonBlockStep (p);        // snaps the smoothers of the snap list on the first block

    outputTargets (p);
    satMixTarget (p);
    compThrTarget (p);

    voiceBlockConstants();
    drainUiNotes();

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    auto midiIt = midi.cbegin();
    const auto midiEnd = midi.cend();

    for (int i = 0; i < numSamples; ++i)
    {
        advanceCutoff();
        uiEventsAtSample (i);

        for (; midiIt != midiEnd; ++midiIt)
        {
            const auto meta = *midiIt;
            if (meta.samplePosition > i)
                break;
            // Only short channel messages act; sysex and other long messages are ignored
            // (and would need an allocation to wrap).
            if (meta.numBytes > 0 && meta.numBytes <= 3 && meta.data[0] < 0xf0)
                handleMidiMessage (juce::MidiMessage (meta.data, meta.numBytes));
        }

        clipStepAtSample (i, transport);

        float x = renderVoiceSample (transport);
        x = filterAndSaturate (x);
        x = ampStage (x);
        x = haloSample (x);
        panAndWrite (x, left, right, i);
    }

    publishVoiceMeters();
    publishHaloMeters();
    fxBlockUpdate (p);
    eqUpdate();

    const int order = fxOrder.load (std::memory_order_relaxed);
    modWheelShown.store (modWheel, std::memory_order_relaxed);

    fxIntake3 (p);

    if (! smoothersPrimed)
    {
        snapSmoothersToTargets();
        smoothersPrimed = true;
    }

    runEffects (buffer, numSamples, order);
    runEq (buffer, numSamples);
    runOutputStage (buffer, numSamples);
}

void NolvBassSynthAudioProcessor::snapSmoothersToTargets()
{
    snapVoiceSmoothers();
    snapFilterSmoothers();
    snapHaloSmoothers();
    snapFxSmoothers();
}

//==============================================================================
int NolvBassSynthAudioProcessor::getNumPrograms()
{
    return juce::jmax (1, factoryCount);
}

int NolvBassSynthAudioProcessor::getCurrentProgram()
{
    return currentProgram;
}

void NolvBassSynthAudioProcessor::setCurrentProgram (int p)
{
    const int last = juce::jmax (1, factoryCount) - 1;
    selectPreset (p < 0 ? 0 : juce::jmin (p, last));
}

const juce::String NolvBassSynthAudioProcessor::getProgramName (int i)
{
    // Hosts ask from their own threads while the editor may be saving a preset.
    const juce::ScopedLock lock (messageStateLock);
    if (i >= 0 && i < factoryCount && i < (int) presets.size())
        return presets[(size_t) i].name;
    return {};
}
