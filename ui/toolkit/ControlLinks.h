#pragma once
// A slider or a button tied to a parameter, as the framework's parameter attachments tie them
// (range, text, double-click default, gestures), except for how the control hears of a change:
// a change made on the message thread shows at once; one made on any other thread only marks the
// link, and the editor's poll shows it (showChangesFromOtherThreads). The render thread moves
// parameters (a learned controller) and tells the host every value after a preset or a restore:
// the framework's attachments would answer each by posting a message from that thread, which is
// a lock, an allocation and a write() to wake the message loop. Here it is one atomic store.
//
// Threads: built, polled and destroyed on the message thread; the parameter's notifications may
// come from any thread.
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "processor/StateGeneration.h"

namespace nolvui
{
class ParamLink final : private juce::AudioProcessorParameter::Listener
{
public:
    // show receives the plain (denormalised) value, on the message thread.
    ParamLink (juce::RangedAudioParameter& parameter, std::function<void (float)> show);
    ~ParamLink() override;

    void showNow();
    void showIfChangedElsewhere();

    void beginGesture();
    void setAsPartOfGesture (float plainValue);
    void endGesture();
    void setAsCompleteGesture (float plainValue);

private:
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void showValue();

    juce::RangedAudioParameter& parameter;
    std::function<void (float)> show;
    // The message thread, which builds the link. Compared by id: asking the framework whether
    // this is the message thread takes a mutex the message thread holds now and then.
    const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId();
    std::atomic<bool> changedElsewhere { false };   // set (release) after the value, taken (acquire) before it
};

// A slider's drag (a knob's, from the value it had at mouse-down plus the mouse's travel) writes
// nothing more once the whole sound was replaced since it began (a host's restore or program
// change: the state generation moved): it would set the old value plus the drag over the new one.
// At mouse-up the slider shows the parameter again.
class SliderLink final : private juce::Slider::Listener
{
public:
    SliderLink (juce::RangedAudioParameter&, juce::Slider&, const nolvprocessor::StateGeneration&);
    ~SliderLink() override;
    void showChangesFromOtherThreads() { link.showIfChangedElsewhere(); }

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& slider;
    const nolvprocessor::StateGeneration& generation;
    bool showing = false;        // true while the link itself moves the slider
    bool dragging = false;       // between the slider's drag start and end
    bool overtaken = false;      // the drag met a replaced sound and wrote nothing since
    std::uint64_t dragFrom = 0;  // the state generation when the drag began
    ParamLink link;
};

class ButtonLink final : private juce::Button::Listener
{
public:
    ButtonLink (juce::RangedAudioParameter&, juce::Button&);
    ~ButtonLink() override;
    void showChangesFromOtherThreads() { link.showIfChangedElsewhere(); }

private:
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    bool showing = false;
    ParamLink link;
};

// The links for a parameter of the state by its ID; null (and an assertion) when there is none.
std::unique_ptr<SliderLink> linkSlider (juce::AudioProcessorValueTreeState&, const juce::String& paramId, juce::Slider&,
                                        const nolvprocessor::StateGeneration&);
std::unique_ptr<ButtonLink> linkButton (juce::AudioProcessorValueTreeState&, const juce::String& paramId, juce::Button&);
} // namespace nolvui
