#pragma once
// MIDI learn: which controller moves which parameter. The table is written whole-value by the
// message thread (arming, loading a state) and by the render thread (a controller that arrives
// while a parameter is armed); the render thread applies learned controllers.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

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
    // its parameter to value / 127.
    void learnOrApplyController (int cc, int value);

    // Controllers 1, 64, 120, 121 and 123 belong to the synth and are never learned.
    static bool isRefusedController (int cc) noexcept;

    std::vector<juce::String> learnableIds;              // message thread, set once
    std::array<std::atomic<int>, 128> ccMap {};          // controller -> learn index, -1 none
    std::atomic<int> learnArmed { -1 };                  // learn index waiting for a controller

private:
    std::vector<juce::RangedAudioParameter*> learnableParams;   // parallel to learnableIds
};
