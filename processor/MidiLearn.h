#pragma once
// MIDI learn: which controller moves which parameter. The table is written whole-value by the
// message thread (arming, loading a state) and by the render thread (a controller that arrives
// while a parameter is armed); the render thread applies learned controllers.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

#include "processor/LearnedValues.h"

struct MidiLearnProbe;

namespace nolvprocessor
{
class MidiLearn
{
public:
    // Message thread, once: every parameter in host order is learnable; a learn index is a
    // position in learnableIds.
    void bind (const juce::Array<juce::AudioProcessorParameter*>& parameters);

    // The binding table as text ("cutoff:74,resonance:71", ascending controller order), and back.
    // Reading replaces the whole table; unknown IDs, refused controllers and bad numbers bind nothing.
    juce::String serialiseMidiLearn() const;
    void deserialiseMidiLearn (const juce::String& text);

    // Render thread: a controller message other than the ones the synth itself uses. While a
    // parameter is armed it binds to it (and sets nothing); otherwise a learned controller sets
    // its parameter to value / 127: the parameter and the render thread have it at once, the
    // host, the parameter state and the editor when publishLearnedValues next runs.
    void learnOrApplyController (int cc, int value);

    // Message thread (the poll below, every 20 ms) or a host thread about to save the state.
    void publishLearnedValues() { learned.publish (learnableParams); }

    // Controllers 1, 64, 120, 121 and 123 belong to the synth and are never learned.
    static bool isRefusedController (int cc) noexcept;

    // The learn index of a parameter ID (exact, case-sensitive), -1 when it is not learnable; and
    // how many parameters are learnable. The IDs are set once by bind, before any other thread runs.
    int learnIndexOf (const juce::String& paramID) const noexcept;
    int numLearnable() const noexcept { return (int) learnableIds.size(); }

    // Any thread: the learn index controller cc (0..127) moves, -1 none.
    int boundTo (int cc) const noexcept { return ccMap[(size_t) cc].load(); }

    // The learn index waiting for a controller, -1 none; whether it is the one of paramID.
    int armedIndex() const noexcept { return learnArmed.load(); }
    bool isArmedFor (const juce::String& paramID) const noexcept
    {
        const int armed = learnArmed.load();
        return armed >= 0 && armed < (int) learnableIds.size() && learnableIds[(size_t) armed] == paramID;
    }

    // Message thread: the learn index that binds to the next controller, replacing one waiting
    // (-1, or an index that is not learnable, cancels it). One whole-value store each.
    void arm (int index) noexcept { learnArmed.store (index); }
    // Message thread: every controller bound to the learn index is unbound, and a learn armed for
    // it cancelled (one armed for another parameter meanwhile is left alone).
    void forget (int index) noexcept;

    // Render thread, around reading a block's values: the learned values the framework was told
    // of are let go (true when the values must be read again), and those still on their way stand
    // in for the parameter state's (see LearnedValues).
    bool forgetPublishedValues() noexcept { return learned.forgetPublished(); }
    void holdOverLearnedValues (float* plainValues) const noexcept { learned.holdOver (plainValues); }

    // Message thread, once: where a learned value tells the format wrappers (the processor's slots).
    void tellWrappersThrough (const WrapperListeners& listeners, juce::AudioProcessor& processor)
    {
        learned.tellWrappersThrough (listeners, processor);
    }

private:
    friend struct ::MidiLearnProbe;   // tests ask whether learned values are still held

    std::vector<juce::String> learnableIds;              // message thread, set once
    std::array<std::atomic<int>, 128> ccMap {};          // controller -> learn index, -1 none
    std::atomic<int> learnArmed { -1 };                  // learn index waiting for a controller

    // Learned values on their way to the framework (a learn index is the parameter's index in
    // the host's list, and so in the parameter table, which checks that order at start).
    LearnedValues learned;

    std::vector<juce::RangedAudioParameter*> learnableParams;   // parallel to learnableIds
};

// Runs MIDI learn's publish on the message thread while the processor lives.
class LearnedValuesPoll final : private juce::Timer
{
public:
    explicit LearnedValuesPoll (MidiLearn& m) : learn (m) {}
    ~LearnedValuesPoll() override { stopTimer(); }
    void start() { startTimer (20); }

private:
    void timerCallback() override { learn.publishLearnedValues(); }
    MidiLearn& learn;
};
} // namespace nolvprocessor
