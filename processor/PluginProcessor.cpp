#include "processor/PluginProcessor.h"

using P = nolvparams::ParamId;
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
    params.bind (apvts, getParameters());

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
}

NolvBassSynthAudioProcessor::~NolvBassSynthAudioProcessor()
{
    keyboardState.removeListener (this);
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

void NolvBassSynthAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (! prepared || buffer.getNumChannels() < 1)
        return;

    const auto p = BlockParams::of (params);
    voiceIntake1 (p);
    filterIntake1 (p);

    auto transport = readPlayHead();
    transport.numSamples = numSamples;

    fxIntake1 (p, transport);   // delay sync needs the tempo

    clipTransportBlock (p, transport);
    takePublishedClip();
    lfoTempoSync (p, transport);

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
