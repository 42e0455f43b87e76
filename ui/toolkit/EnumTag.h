#pragma once
// A label bound to a slider that shows the slider's value text on a dark pill; used under list
// knobs. It follows the slider as a listener and through refresh(). Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

struct EnumTagProbe;

namespace nolvui
{
class EnumTag : public juce::Label, private juce::Slider::Listener
{
public:
    EnumTag (juce::Slider& slider, float fontSize);
    ~EnumTag() override;

    // Shows the slider's value text (its getTextFromValue at its value) when it changed. Does
    // nothing once the slider is gone: a tag that outlives its slider never touches it.
    void refresh();
    // The slider this tag shows; null once the slider is gone.
    juce::Slider* getSlider() const noexcept { return slider.getComponent(); }

    void paint (juce::Graphics&) override;

protected:
    juce::Component::SafePointer<juce::Slider> slider;
    const float fontSize;
    bool fullWidth = false;   // the pill spans the whole width (value windows)

private:
    friend struct ::EnumTagProbe;   // tests read the pill's width

    void sliderValueChanged (juce::Slider*) override;

    float pillWidth = 0.0f;   // worked out by the last paint; kept while the text is empty

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnumTag)
};
} // namespace nolvui
