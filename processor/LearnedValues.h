#pragma once
// A learned controller's value on its way from the render thread to the host, the parameter state
// and the editor. The framework's parameter notification takes each parameter's listener lock
// (and, for the VST3 wrapper on the message thread, calls into the host under it): the render
// thread must not wait on that. So the render thread stores the value in the parameter (an
// atomic), tells the format wrappers itself through their lock-free slots (the host has the value
// with this block, as a VST3 host must, or it echoes the value it had back over a newer one), and
// keeps playing the value itself; the parameter state and the editor hear it on the message
// thread from publish (), which tells the wrappers the same value once more. After that the
// parameter state holds the value and the render thread lets go of its own copy.
//
// Threads: move, forgetPublished and holdOver on the render thread only (the held copies are its
// own); publish on the message thread or a host thread. The sequence numbers are the hand-over:
// one a move raises, one a publish copies once the framework has been told.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "params/ParamIds.h"
#include "processor/WrapperListeners.h"

namespace nolvprocessor
{
class LearnedValues
{
public:
    static constexpr size_t kSlots = (size_t) nolvparams::kNumParameters;

    // Render thread: a learned controller set parameter `index` (its position in the host's list,
    // the same as the parameter table's) to `normalised`.
    void move (size_t index, juce::RangedAudioParameter& param, float normalised);

    // Message thread, once: where move tells the wrappers (the processor's listener slots).
    void tellWrappersThrough (const WrapperListeners& listeners, juce::AudioProcessor& processor)
    {
        wrappers = &listeners;
        owner = &processor;
    }

    // Render thread, before a block's values are read: drops each held value the framework has
    // been told of since (the parameter state now gives it, or what a host set after it). True
    // when a value was dropped or moved since the last call: the block's values must be read
    // again.
    bool forgetPublished() noexcept;

    // Render thread, after a block's values are read: the values still on their way stand in for
    // what the parameter state gives (the same bits it will give once told).
    void holdOver (float* plainValues) const noexcept;

    // Message thread (or a host thread): tells the framework of every value moved since the last
    // call: the parameter state, the editor's controls and the format wrapper hear it as from a
    // control moved on screen.
    void publish (const std::vector<juce::RangedAudioParameter*>& params);

    bool holding() const noexcept { return heldCount > 0; }

private:
    const WrapperListeners* wrappers = nullptr;
    juce::AudioProcessor* owner = nullptr;

    // Hand-over.
    std::array<std::atomic<uint32_t>, kSlots> movedSeq {};       // written by move only
    std::array<std::atomic<uint32_t>, kSlots> publishedSeq {};   // written by publish only
    std::atomic<bool> anyMoved { false };

    // Render thread's own: the values it plays until they are published.
    std::array<float, kSlots> heldPlain {};
    std::array<uint32_t, kSlots> heldSeq {};
    std::array<uint16_t, kSlots> heldList {};
    std::array<bool, kSlots> isHeld {};
    size_t heldCount = 0;
    bool heldChanged = false;             // a move since the last forgetPublished
};
} // namespace nolvprocessor
