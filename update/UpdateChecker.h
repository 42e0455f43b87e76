#pragma once
#include <juce_events/juce_events.h>

// The process-wide update service, shared by every plug-in instance through
// juce::SharedResourcePointer. Constructing it starts nothing: no timer, no thread, no network.
class UpdateChecker : public juce::ChangeBroadcaster,
                      private juce::Timer
{
public:
    UpdateChecker() = default;
    ~UpdateChecker() override { stopTimer(); }

private:
    void timerCallback() override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};
