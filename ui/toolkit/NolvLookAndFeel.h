#pragma once
// The one look-and-feel of the editor. A component asks for a drawing style by carrying names in
// its property set (ui/toolkit/PropertyNames.h); the look-and-feel reads them at paint time and
// keeps no state of its own. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nolvui
{
class NolvLookAndFeel : public juce::LookAndFeel_V4
{
public:
    NolvLookAndFeel();
    ~NolvLookAndFeel() override;

    // Button faces, or round lamps for buttons with "fxLamp"; the background colour is not used.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // Button face texts, and lamp captions ("fxCaption"); a lamp never shows its own button text.
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    // Labels with "engraved" draw their text engraved; all others (and labels being edited) as
    // the base look draws them.
    void drawLabel (juce::Graphics&, juce::Label&) override;

    // Seven knob looks chosen by "fxArt", "panelRole" and "waveIcons" (NolvLookAndFeelSliders.cpp).
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    // The cream panel fader for vertical sliders with "panelSlider"; the base look otherwise.
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;

    // Tooltips beside the hovered control, clear of its siblings (NolvLookAndFeelTooltips.cpp).
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> mousePos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
};
} // namespace nolvui
