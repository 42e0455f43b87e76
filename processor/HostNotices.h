#pragma once
// The processor's listeners (the format wrappers, a hosting graph: the host) as the framework
// reaches them. Nothing tells the host while messageStateLock is held: a host may take a lock of
// its own when it hears of a value (the VST3 wrapper calls the host's performEdit on the message
// thread) while another of its threads holds that lock and waits for ours in get- or
// setStateInformation. So a value changed, or a display change announced, by a thread that holds
// the lock is kept here and told by that thread once it has let go of the lock (StateLock's
// afterRelease): each parameter once, with the value it has then. Everything else is told at once.
//
// Only this object is in the framework's listener list; the processor's addListener and
// removeListener keep the real listeners here. Called from any thread: the message thread, host
// threads, and the render thread when the lock-free slots (WrapperListeners) overflow; the list
// is read as the framework reads its own, one entry at a time under its lock, which is never held
// while a listener runs.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

#include "params/ParamIds.h"
#include "processor/StateLock.h"

namespace nolvprocessor
{
class HostNotices final : public juce::AudioProcessorListener
{
public:
    explicit HostNotices (const StateLock& messageStateLock) : lock (messageStateLock) {}

    void add (juce::AudioProcessorListener* l) { listeners.addIfNotAlreadyThere (l); }
    void remove (juce::AudioProcessorListener* l) { listeners.removeFirstMatchingValue (l); }

    // Tells what was kept while the lock was held; called by the thread that let go of it.
    void tellKept (juce::AudioProcessor& processor);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    // Nothing done under the lock begins or ends a gesture: told at once.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

private:
    const StateLock& lock;
    juce::Array<juce::AudioProcessorListener*, juce::CriticalSection> listeners;

    std::atomic<bool> anyKept { false };
    std::array<std::atomic<bool>, (size_t) nolvparams::kNumParameters> keptValues {};
    std::atomic<bool> keptEveryValue { false };   // an index beyond the table: all are told
    std::atomic<int> keptChanges { 0 };           // ChangeDetails as bits, see HostNotices.cpp

    template <typename Call>
    void tellEach (Call&& call)
    {
        for (int i = listeners.size(); --i >= 0;)
            if (auto* l = listeners[i])
                call (*l);
    }

    JUCE_DECLARE_NON_COPYABLE (HostNotices)
};
} // namespace nolvprocessor
