// The processor's listeners, told nothing while messageStateLock is held (see HostNotices.h).
#include "processor/HostNotices.h"

namespace nolvprocessor
{
namespace
{
// The display changes kept, as bits of one atomic.
enum ChangeBits
{
    // Each constant is its own power of two, so changes kept one after another combine with OR:
    // latency and then program give 1 | 4 = 5.
    latencyBit = 1,
    parameterInfoBit = 2,
    programBit = 4,
    nonParameterStateBit = 8
};

int bitsOf (const juce::AudioProcessorListener::ChangeDetails& d)
{
    return (d.latencyChanged ? latencyBit : 0) | (d.parameterInfoChanged ? parameterInfoBit : 0)
           | (d.programChanged ? programBit : 0) | (d.nonParameterStateChanged ? nonParameterStateBit : 0);
}

// Undoes bitsOf: 5 comes back as latency and program changed, with the other two false.
juce::AudioProcessorListener::ChangeDetails detailsOf (int bits)
{
    return juce::AudioProcessorListener::ChangeDetails {}
        .withLatencyChanged ((bits & latencyBit) != 0)
        .withParameterInfoChanged ((bits & parameterInfoBit) != 0)
        .withProgramChanged ((bits & programBit) != 0)
        .withNonParameterStateChanged ((bits & nonParameterStateBit) != 0);
}
} // namespace

// Under the lock only the fact of a change is kept, not the value: tellKept reads the parameter
// when it tells, so several changes in between become one call with the latest value.
void HostNotices::audioProcessorParameterChanged (juce::AudioProcessor* processor, int index, float value)
{
    // The test concerns the calling thread alone; while another thread holds the lock, this one
    // still tells at once.
    if (! lock.isHeldByCurrentThread())
    {
        tellEach ([&] (juce::AudioProcessorListener& l) { l.audioProcessorParameterChanged (processor, index, value); });
        return;
    }
    // An index without a flag of its own, negative ones included, makes the next tellKept report
    // every parameter.
    if (index >= 0 && index < (int) keptValues.size())
        keptValues[(size_t) index].store (true, std::memory_order_relaxed);
    else
        keptEveryValue.store (true, std::memory_order_relaxed);
    // Stored last and with release, so that the acquiring exchange in tellKept also sees the flag
    // set before it.
    anyKept.store (true, std::memory_order_release);
}

void HostNotices::audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details)
{
    if (! lock.isHeldByCurrentThread())
    {
        tellEach ([&] (juce::AudioProcessorListener& l) { l.audioProcessorChanged (processor, details); });
        return;
    }
    keptChanges.fetch_or (bitsOf (details), std::memory_order_relaxed);
    anyKept.store (true, std::memory_order_release);
}

void HostNotices::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* processor, int index)
{
    // Gestures have no kept form, so the caller must not hold the lock; jassert checks this in
    // debug builds only.
    jassert (! lock.isHeldByCurrentThread());
    tellEach ([&] (juce::AudioProcessorListener& l) { l.audioProcessorParameterChangeGestureBegin (processor, index); });
}

void HostNotices::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* processor, int index)
{
    jassert (! lock.isHeldByCurrentThread());
    tellEach ([&] (juce::AudioProcessorListener& l) { l.audioProcessorParameterChangeGestureEnd (processor, index); });
}

void HostNotices::tellKept (juce::AudioProcessor& processor)
{
    // Taken flag by flag: a thread that keeps a value meanwhile raises anyKept again after it,
    // and is told by its own release if not here.
    if (! anyKept.exchange (false, std::memory_order_acquire))
        return;
    const auto& params = processor.getParameters();
    const bool every = keptEveryValue.exchange (false, std::memory_order_relaxed);
    for (int i = 0; i < params.size(); ++i)
    {
        // Exchanged before every is looked at, so a parameter told because of every does not keep
        // its flag and get told again next time.
        const bool kept = i < (int) keptValues.size() && keptValues[(size_t) i].exchange (false, std::memory_order_relaxed);
        if (! (kept || every))
            continue;
        const float value = params.getUnchecked (i)->getValue();
        tellEach ([&] (juce::AudioProcessorListener& l) { l.audioProcessorParameterChanged (&processor, i, value); });
    }
    // Told after the values, as one call however many changes were merged.
    if (const int bits = keptChanges.exchange (0, std::memory_order_relaxed); bits != 0)
    {
        const auto details = detailsOf (bits);
        tellEach ([&] (juce::AudioProcessorListener& l) { l.audioProcessorChanged (&processor, details); });
    }
}
} // namespace nolvprocessor
