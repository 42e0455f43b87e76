// The processor: construction, the host interface around the render engine, programs, the
// keyboard queue and the tail length. State and presets are in ProcessorState.cpp and
// ProcessorPresets.cpp; the sound itself in processor/engine.
//
// Threading: the host's render thread runs processBlock (and so the engine) and nothing else of the
// processor; the message thread and the host's own threads for state and programs run everything
// else. There is no lock between them: values that cross are atomics, keyboard notes travel
// through a lock-free queue and clips through a three-slot hand-over (EngineShared).
#include "processor/PluginProcessor.h"
#include "processor/UiNotePush.h"
#include "params/ParameterLayout.h"
#include "presets/FactoryPresets.h"
#include "processor/engine/RenderEngine.h"

#include <cmath>
#include <utility>

namespace nolvprocessor
{
using P = nolvparams::ParamId;

juce::AudioProcessorValueTreeState::ParameterLayout NolvBassSynthAudioProcessor::createParams()
{
    return nolvparams::createLayout();
}

NolvBassSynthAudioProcessor::NolvBassSynthAudioProcessor()
    : NolvBassSynthAudioProcessor (nolvpresets::makeFactoryPresets())
{
}

NolvBassSynthAudioProcessor::NolvBassSynthAudioProcessor (std::vector<nolvpresets::Preset> factoryBank)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterState (*this, nullptr, "NolvBassSynth", createParams())
{
    // The framework tells its listeners through hostNotices alone (see addListener).
    juce::AudioProcessor::addListener (&hostNotices);
    params.bind (parameterState, getParameters());
    learn.bind (getParameters());
    learn.tellWrappersThrough (wrapperListeners, *this);
    engine = std::make_unique<nolvengine::RenderEngine> (params, engineShared, learn);

    presets = std::move (factoryBank);
    factoryCount = (int) presets.size();
    loadUserPresets();
    startAsFirstProgram();

    document.applyClipPattern (0);

    keyboard.addListener (this);
    learnedValuesPoll.start();
}

// A listener hears the framework through hostNotices, which holds back what is told while
// messageStateLock is held, and the render thread's announcements through the lock-free slots.
void NolvBassSynthAudioProcessor::addListener (juce::AudioProcessorListener* l)
{
    hostNotices.add (l);
    wrapperListeners.add (l);
}

void NolvBassSynthAudioProcessor::removeListener (juce::AudioProcessorListener* l)
{
    wrapperListeners.remove (l);
    hostNotices.remove (l);
}

NolvBassSynthAudioProcessor::~NolvBassSynthAudioProcessor()
{
    // A host may free the instance on its own thread while the wrapper's message thread runs
    // the parameter state's timer: that timer must not run while the members go.
    lifetimeLock.take();
    keyboard.removeListener (this);
    juce::AudioProcessor::removeListener (&hostNotices);
}

//==============================================================================
// Every stage takes blocks of any length: the largest block a host announces sizes nothing.
void NolvBassSynthAudioProcessor::prepareToPlay (double newSampleRate, int /*samplesPerBlock*/)
{
    prepared = false;

    // A host that hands us no usable rate gets silence rather than lines sized to nothing.
    if (! (newSampleRate > 0.0) || ! std::isfinite (newSampleRate))
        return;

    try
    {
        sampleRate = newSampleRate;
        lv2Position.reset();
        engine->prepare (sampleRate);
        prepared = true;
    }
    catch (...)
    {
        // Out of memory while sizing lines: stay silent and unprepared instead of
        // throwing into the host.
        prepared = false;
    }
}

bool NolvBassSynthAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The sound is made in stereo (pan, unison spread, ping-pong delay, chorus, width): a mono bus
    // would get the left channel alone and a wider one silent extra channels, so both are refused
    // and the host keeps the stereo pair (and folds it down itself where it needs mono). A host
    // may still switch the output off; the render block then writes nothing.
    if (! layouts.inputBuses.isEmpty() || layouts.outputBuses.size() != 1)
        return false;
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::stereo() || output.isDisabled();
}

void NolvBassSynthAudioProcessor::announceValuesIfAsked()
{
    // A host knows a value only from the plug-in format wrapper's notifications, and after a state
    // restore those can be missing or stale: the VST3 wrapper says nothing while a state is set
    // but still holds, and later sends, what a program change made just before announced (a host
    // that reopens a session with a preset chosen in its own list does exactly that, and echoes
    // the preset's values back over the restored ones); the LV2 wrapper announces only values
    // that changed and never answers a host's request for the others. So after a restore or a
    // preset load, and at start, this block tells the host every value as it is now. Said from
    // the render thread, the VST3 wrapper sends them with this block's output parameter changes
    // (replacing what it held) and the LV2 wrapper as patch:Set messages after this run: the host
    // has them within one cycle. No allocation: the wrappers keep one flagged slot per parameter.
    // Only the wrappers are told, straight (they listen to the processor): the parameter state and
    // the editor's controls heard each value when it was set, and the parameters' own notification
    // would take each one's listener lock.
    if (! engineShared.announceValues.exchange (false, std::memory_order_acquire))
        return;
    const auto& all = getParameters();
    if (! wrapperListeners.complete())
    {
        for (auto* param : all)
            param->sendValueChangedMessageToListeners (param->getValue());
        return;
    }
    for (int i = 0; i < all.size(); ++i)
        wrapperListeners.tell (this, i, all.getUnchecked (i)->getValue());
}

void NolvBassSynthAudioProcessor::reset()
{
    engineShared.resetRequested.store (true, std::memory_order_relaxed);
}

void NolvBassSynthAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    announceValuesIfAsked();
    hostPosition (buffer.getNumSamples());
    engineShared.resetRequested.store (true, std::memory_order_relaxed);
    for (int ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

juce::Optional<juce::AudioPlayHead::PositionInfo> NolvBassSynthAudioProcessor::hostPosition (int numSamples)
{
    auto* head = getPlayHead();
    if (head == nullptr)
        return {};

    auto pos = head->getPosition();
    // An LV2 host reports its position only when the transport changes; a run without a report
    // continues the last one rather than stopping it. Bypassed runs move it on too.
    if (wrapperType == wrapperType_LV2)
        pos = lv2Position.positionForRun (pos, numSamples, sampleRate, hostBpm);
    return pos;
}

BlockTransport NolvBassSynthAudioProcessor::readPlayHead (int numSamples)
{
    BlockTransport t;

    if (const auto pos = hostPosition (numSamples))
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
        if (const auto bar = pos->getPpqPositionOfLastBarStart(); bar && std::isfinite (*bar))
        {
            t.ppqLastBarStart = clampQuarters (*bar);
            t.hasLastBarStart = true;
            // Ardour's VST3 sends four times its bar number here, not where its bar starts.
            if (t.hasPpqPosition)
                t.ppqLastBarStart = hostBarStart.barStart (t.ppqPosition, t.ppqLastBarStart, t.barLengthQuarters);
        }
    }

    t.bpm = hostBpm;
    t.samplesPerQuarter = 60.0 / juce::jmax (1.0, hostBpm) * sampleRate;
    return t;
}

void NolvBassSynthAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    announceValuesIfAsked();

    const int numSamples = buffer.getNumSamples();
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (! prepared || buffer.getNumChannels() < 1)
        return;

    auto transport = readPlayHead (numSamples);
    transport.numSamples = numSamples;
    engine->process (buffer, midi, transport);
}

void NolvBassSynthAudioProcessor::swapFxOrder (int from, int to)
{
    engineShared.fxOrder.store (nolvfx::swapFxOrder (engineShared.fxOrder.load (std::memory_order_relaxed), from, to),
                          std::memory_order_relaxed);
}

//==============================================================================
// The on-screen keyboard (message thread) into the note queue.

bool NolvBassSynthAudioProcessor::pushUiNote (int note, uint8_t velocity, bool isOn, bool audition)
{
    return queueNote (engineShared.uiNoteFifo, note, velocity, isOn, audition);
}

void NolvBassSynthAudioProcessor::handleNoteOn (juce::MidiKeyboardState*, int, int midiNoteNumber, float velocity)
{
    if (mirror.mirroring.load (std::memory_order_relaxed) || midiNoteNumber < 0 || midiNoteNumber > 127)
        return;

    const float scaled = velocity >= 0.0f ? velocity * 127.0f : 0.0f;   // also catches NaN
    const int v = juce::jlimit (0, 127, (int) std::nearbyint (juce::jmin (scaled, 127.0f)));
    pushUiNote (midiNoteNumber, (uint8_t) v, true, false);
}

void NolvBassSynthAudioProcessor::handleNoteOff (juce::MidiKeyboardState*, int, int midiNoteNumber, float)
{
    if (mirror.mirroring.load (std::memory_order_relaxed) || midiNoteNumber < 0 || midiNoteNumber > 127)
        return;

    pushUiNote (midiNoteNumber, 0, false, false);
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
    const StateLock::ScopedLockType lock (messageStateLock);
    if (i >= 0 && i < factoryCount && i < (int) presets.size())
        return presets[(size_t) i].name;
    return {};
}

double NolvBassSynthAudioProcessor::getTailLengthSeconds() const
{
    // Reads the parameter values only: the host may ask from any thread.
    auto value = [this] (P id) -> double { return (double) params[id]; };

    constexpr double ln1000 = 6.907755278982137;
    double t = value (P::release);

    // Echoes falling by 60 dB; the free delay time is used even when the delay is synced.
    if (value (P::delayOn) > 0.5 && value (P::delayMix) > 0.0)
    {
        const double fb = value (P::delayFb);
        const double l = fb < 0.001 ? ln1000 : -std::log (std::min (fb, 0.999));
        t += value (P::delayTime) * 6.907755 / l;
    }

    // 60 dB of decay for the reverb's 37 ms comb loop at its feedback.
    if (value (P::reverbOn) > 0.5 && value (P::reverb) > 0.0)
    {
        const double g = value (P::reverbSize) * 0.28 + 0.7;
        t += 0.25558693499999996 / -std::log (std::min (g, 0.999));
    }

    if (value (P::chorusOn) > 0.5 && value (P::chorusMix) > 0.0)
        t += 0.06;

    return t < 0.5 ? 0.5 : (t > 300.0 ? 300.0 : t);
}
} // namespace nolvprocessor
