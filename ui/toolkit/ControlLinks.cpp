/*
 * Ties sliders and buttons to parameters in both directions without sending a change back where it
 * came from. A parameter's change reaches ParamLink, which calls the show function given by its
 * owner; that moves the control while the showing flag is set, and the control's listener callback
 * returns early. A user's change runs the other way, from the listener callback into one of
 * ParamLink's setters.
 */
#include "ui/toolkit/ControlLinks.h"

#include <utility>

namespace nolvui
{
ParamLink::ParamLink (juce::RangedAudioParameter& p, std::function<void (float)> showValue)
    : parameter (p), show (std::move (showValue))
{
    // Registering shows nothing yet; the owner calls showNow() when its control is ready.
    parameter.addListener (this);
}

ParamLink::~ParamLink()
{
    parameter.removeListener (this);
}

// The mark hands the value over: another thread stores the value, then marks (release); the poll
// takes the mark (acquire), then reads the value, and so reads that value or a later one. A
// plain store of false here could clear a mark without taking the value that came with it.
void ParamLink::showNow()
{
    changedElsewhere.exchange (false, std::memory_order_acquire);
    showValue();
}

void ParamLink::showIfChangedElsewhere()
{
    if (changedElsewhere.exchange (false, std::memory_order_acquire))
        showValue();
}

void ParamLink::showValue()
{
    if (show != nullptr)
        show (parameter.convertFrom0to1 (parameter.getValue()));
}

void ParamLink::parameterValueChanged (int, float)
{
    // Showing at once also takes a mark left by another thread, since the value read now covers
    // that change too.
    if (juce::Thread::getCurrentThreadId() == messageThread)
        showNow();
    else
        changedElsewhere.store (true, std::memory_order_release);
}

void ParamLink::beginGesture() { parameter.beginChangeGesture(); }
void ParamLink::endGesture() { parameter.endChangeGesture(); }

void ParamLink::setAsPartOfGesture (float plainValue)
{
    // Compared in normalised form, the form the parameter holds, so a plain value that maps to the
    // current one sends the host nothing. The caller must have opened the gesture.
    const auto normalised = parameter.convertTo0to1 (plainValue);
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost (normalised);
}

void ParamLink::setAsCompleteGesture (float plainValue)
{
    const auto normalised = parameter.convertTo0to1 (plainValue);
    // The gesture opens only when the value differs, so the host never gets an empty one from
    // here.
    if (parameter.getValue() != normalised)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    }
}

//==============================================================================
SliderLink::SliderLink (juce::RangedAudioParameter& param, juce::Slider& s, const nolvprocessor::StateGeneration& g)
    : slider (s),
      generation (g),
      link (param, [this] (float plain)
            {
                // The notification must be synchronous: sliderValueChanged() then runs while
                // showing is still true. An asynchronous one would arrive after the flag was reset
                // and write the value back to the parameter.
                const juce::ScopedValueSetter<bool> moving (showing, true);
                slider.setValue (plain, juce::sendNotificationSync);
            })
{
    // These functions stay in the slider when the link is gone and refer to the parameter, so the
    // parameter must outlive their use.
    slider.valueFromTextFunction = [&param] (const juce::String& text)
    { return (double) param.convertFrom0to1 (param.getValueForText (text)); };
    slider.textFromValueFunction = [&param] (double value) { return param.getText (param.convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, param.convertFrom0to1 (param.getDefaultValue()));

    // The slider maps positions through the parameter's own range (skew and steps included).
    auto range = param.getNormalisableRange();
    // The slider passes its own start and end, so they are written into a copy of the range before
    // each conversion. Each function below holds its own copy, and the parameter's range is not
    // touched.
    auto within = [range] (double start, double end) mutable -> juce::NormalisableRange<float>&
    {
        range.start = (float) start;
        range.end = (float) end;
        return range;
    };
    juce::NormalisableRange<double> sliderRange {
        (double) range.start, (double) range.end,
        [within] (double start, double end, double normalised) mutable
        { return (double) within (start, end).convertFrom0to1 ((float) normalised); },
        [within] (double start, double end, double plain) mutable
        { return (double) within (start, end).convertTo0to1 ((float) plain); },
        [within] (double start, double end, double plain) mutable
        { return (double) within (start, end).snapToLegalValue ((float) plain); }
    };
    // The constructor that takes functions does not take these three, so they are copied
    // separately.
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (sliderRange);

    // The value is shown before the listener is added, so building the link writes nothing to the
    // parameter. setValue() does not notify when the slider already holds the value, hence the
    // explicit valueChanged().
    link.showNow();
    slider.valueChanged();
    slider.addListener (this);
}

SliderLink::~SliderLink()
{
    slider.removeListener (this);
}

void SliderLink::sliderDragStarted (juce::Slider*)
{
    dragging = true;
    overtaken = false;
    dragFrom = generation.now();
    link.beginGesture();
}

void SliderLink::sliderDragEnded (juce::Slider*)
{
    dragging = false;
    // The gesture opened at the drag's start is closed even when the drag was overtaken; only then
    // does the slider go back to the parameter's value.
    link.endGesture();
    if (std::exchange (overtaken, false))
        link.showNow();
}

void SliderLink::sliderValueChanged (juce::Slider*)
{
    if (showing)
        return;
    // dragFrom is not updated during the drag, so one step of the generation, say from 7 to 8,
    // discards every later movement until the mouse is released.
    if (dragging && generation.now() != dragFrom)
    {
        overtaken = true;
        return;
    }
    link.setAsPartOfGesture ((float) slider.getValue());
}

//==============================================================================
ButtonLink::ButtonLink (juce::RangedAudioParameter& param, juce::Button& b)
    : button (b),
      link (param, [this] (float plain)
            {
                // Setting the toggle state with a notification also reports a click; the flag
                // keeps buttonClicked() from answering it with a write.
                const juce::ScopedValueSetter<bool> moving (showing, true);
                button.setToggleState (plain >= 0.5f, juce::sendNotificationSync);
            })
{
    link.showNow();
    button.addListener (this);
}

ButtonLink::~ButtonLink()
{
    button.removeListener (this);
}

void ButtonLink::buttonClicked (juce::Button*)
{
    // A click has no start and end of its own, so it is sent as one whole gesture.
    if (! showing)
        link.setAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}

//==============================================================================
std::unique_ptr<SliderLink> linkSlider (juce::AudioProcessorValueTreeState& state, const juce::String& paramId, juce::Slider& slider,
                                        const nolvprocessor::StateGeneration& generation)
{
    if (auto* param = state.getParameter (paramId))
        return std::make_unique<SliderLink> (*param, slider, generation);
    jassertfalse;
    return nullptr;
}

std::unique_ptr<ButtonLink> linkButton (juce::AudioProcessorValueTreeState& state, const juce::String& paramId, juce::Button& button)
{
    if (auto* param = state.getParameter (paramId))
        return std::make_unique<ButtonLink> (*param, button);
    jassertfalse;
    return nullptr;
}
} // namespace nolvui
