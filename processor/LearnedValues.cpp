#include "processor/LearnedValues.h"

#include <algorithm>
#include <utility>

namespace nolvprocessor
{
void LearnedValues::move (size_t index, juce::RangedAudioParameter& param, float normalised)
{
    if (index >= kSlots)
        return;
    // The parameter's own store is an atomic; it snaps the value as the parameter type does, and
    // the plain value below is worked out from it exactly as the parameter state will.
    param.setValue (normalised);
    heldPlain[index] = param.convertFrom0to1 (param.getValue());
    heldChanged = true;
    const uint32_t seq = heldSeq[index] = movedSeq[index].load (std::memory_order_relaxed) + 1;
    movedSeq[index].store (seq, std::memory_order_release);
    anyMoved.store (true, std::memory_order_release);
    if (! isHeld[index])
    {
        isHeld[index] = true;
        heldList[heldCount++] = (uint16_t) index;
    }
    if (wrappers != nullptr && owner != nullptr)
    {
        if (wrappers->complete())
            wrappers->tell (owner, (int) index, param.getValue());
        else
            param.sendValueChangedMessageToListeners (param.getValue());   // more listeners than slots
    }
}

bool LearnedValues::forgetPublished() noexcept
{
    bool changed = std::exchange (heldChanged, false);
    for (size_t k = 0; k < heldCount;)
    {
        const size_t index = heldList[k];
        if (publishedSeq[index].load (std::memory_order_acquire) == heldSeq[index])
        {
            isHeld[index] = false;
            heldList[k] = heldList[--heldCount];
            changed = true;
        }
        else
        {
            ++k;
        }
    }
    return changed;
}

void LearnedValues::holdOver (float* plainValues) const noexcept
{
    for (size_t k = 0; k < heldCount; ++k)
        plainValues[heldList[k]] = heldPlain[heldList[k]];
}

void LearnedValues::publish (const std::vector<juce::RangedAudioParameter*>& params)
{
    if (! anyMoved.exchange (false, std::memory_order_acq_rel))
        return;
    const size_t n = std::min (kSlots, params.size());
    for (size_t index = 0; index < n; ++index)
    {
        const uint32_t seq = movedSeq[index].load (std::memory_order_acquire);
        if (seq == publishedSeq[index].load (std::memory_order_relaxed))
            continue;
        // The value the parameter has now: the controller's, or what a host or a restore set
        // after it (which the framework has heard of already; telling it again changes nothing).
        auto* param = params[index];
        param->sendValueChangedMessageToListeners (param->getValue());
        publishedSeq[index].store (seq, std::memory_order_release);
    }
}
} // namespace nolvprocessor
