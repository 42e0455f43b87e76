#pragma once
// Runs the message loop until a condition holds, for tests that wait on the message thread.
#include <juce_events/juce_events.h>

#include <functional>

namespace nolvtest
{
// The guard only ends a test that would otherwise hang (a loaded machine may take long); it is
// never what a test checks, so callers assert on the result.
inline bool pumpUntil (const std::function<bool()>& condition, int guardMs = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) guardMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}
} // namespace nolvtest
