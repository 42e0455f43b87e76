#pragma once
// The processor's listeners (the format wrappers, a hosting graph), kept where the render thread
// can reach them without a lock. Telling every value through the parameters' own notification
// takes each parameter's listener lock, 155 times per announce, and the message thread holds
// that lock while it tells the host of a control moved on screen; the wrappers listen to the
// processor, not to the parameters, so the announce goes to them straight from here.
//
// Written on the message thread (a wrapper adds itself when it is built and removes itself before
// it goes), read on the render thread: slots of atomic pointers. The framework's own list is read
// by the render thread without a lock too, under the same promise that a wrapper does not go
// while it is rendering. More listeners than slots: `complete` is false and the caller falls
// back to the framework's notification.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace nolvprocessor
{
class WrapperListeners
{
public:
    void add (juce::AudioProcessorListener* l) noexcept
    {
        for (auto& slot : slots)
        {
            juce::AudioProcessorListener* empty = nullptr;
            if (slot.compare_exchange_strong (empty, l, std::memory_order_acq_rel))
                return;
        }
        overflow.fetch_add (1, std::memory_order_acq_rel);
    }

    void remove (juce::AudioProcessorListener* l) noexcept
    {
        for (auto& slot : slots)
        {
            auto* here = l;
            if (slot.compare_exchange_strong (here, nullptr, std::memory_order_acq_rel))
                return;
        }
        if (overflow.load (std::memory_order_acquire) > 0)
            overflow.fetch_sub (1, std::memory_order_acq_rel);
    }

    bool complete() const noexcept { return overflow.load (std::memory_order_acquire) == 0; }

    // Any thread: parameter `index` of `processor` has `value` (0..1), to every listener.
    void tell (juce::AudioProcessor* processor, int index, float value) const
    {
        for (const auto& slot : slots)
            if (auto* l = slot.load (std::memory_order_acquire))
                l->audioProcessorParameterChanged (processor, index, value);
    }

private:
    std::array<std::atomic<juce::AudioProcessorListener*>, 8> slots {};
    std::atomic<int> overflow { 0 };
};
} // namespace nolvprocessor
