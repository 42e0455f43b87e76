/*
 * Paints buttons, lamp captions and labels, choosing the form of each from the component's
 * properties every time it is painted. A text button is painted in two steps, background and then
 * text. Both steps test the same lamp property, so a button is treated as a lamp in both or in
 * neither. Labels take a separate path that leaves the base drawing in charge unless the engraved
 * style is asked for.
 */
#include "ui/toolkit/NolvLookAndFeel.h"

#include "processor/fx/FxUnits.h"
#include "ui/toolkit/ButtonPainters.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PropertyNames.h"

namespace nolvui
{
NolvLookAndFeel::NolvLookAndFeel()
{
    // Labels that set no text colour of their own are dark red.
    setColour (juce::Label::textColourId, kText);
}

NolvLookAndFeel::~NolvLookAndFeel() = default;

void NolvLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool highlighted, bool down)
{
    const auto& p = button.getProperties();
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    if (! p.contains (props::fxLamp))
    {
        nolvPaintButton (g, { 0.0f, 0.0f, w, h }, button.getToggleState(), highlighted, down,
                         p.contains (props::amberButton));
        return;
    }
    // The property's value is the unit number, which picks the lamp's look. Hover and press are
    // merged, so a lamp looks the same in both.
    drawUnitLamp (g, lampArea (p, w, h), nolvfx::descriptionOf ((int) p[props::fxLamp]).look,
                  button.getToggleState(), highlighted || down);
}

void NolvLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto& p = button.getProperties();
    const auto w = button.getWidth(), h = button.getHeight();
    if (! p.contains (props::fxLamp))
    {
        const auto on = button.getToggleState();
        // Text height follows the button's height within limits: 20 high gives 10.4, while 12 high
        // stays at 8.5 and 30 high at 11.5.
        g.setFont (nolvFont (juce::jlimit (8.5f, 11.5f, (float) h * 0.52f), true));
        if (on)
            g.setColour (p.contains (props::amberButton) ? juce::Colour (0xff1a0e04) : juce::Colours::white);
        else
            g.setColour (p.contains (props::panelButton) ? kPanelCaptionInk : kBtnTextOff);
        g.drawText (button.getButtonText(), juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h),
                    juce::Justification::centred, false);
        return;
    }
    if (! p.contains (props::fxCaption))
        return;

    // Lettered like the knob captions of the lamp's unit.
    const auto& style = nolvfx::descriptionOf ((int) p[props::fxLamp]).lettering;
    auto font = style.serif ? nolvFontSerif (10.0f) : nolvFont (10.0f, true);
    const auto* captionH = p.getVarPointer (props::fxCaptionH);
    // This height replaces the 10 the font was made with; without the property it is 9.
    font.setHeight (captionH != nullptr ? (float) (double) *captionH : 9.0f);
    g.setFont (font.withExtraKerningFactor (style.kerning));
    g.setColour (juce::Colour (style.ink));
    // One line only; a long caption is squeezed to at most 80 % of its width before it is
    // shortened.
    g.drawFittedText (p[props::fxCaption].toString(), captionBox (p, w, h), juce::Justification::centred,
                      1, 0.8f);
}

void NolvLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // While a label is being edited its text editor shows the text, so engraving it here as well
    // would show it twice.
    if (label.isBeingEdited() || ! label.getProperties().contains (props::engraved))
    {
        juce::LookAndFeel_V2::drawLabel (g, label);
        return;
    }
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()).toFloat();
    auto colour = label.findColour (juce::Label::textColourId);
    // A disabled label gets half its alpha, 200 becoming 100. The limit of 255 keeps the narrowing
    // to one byte from wrapping round.
    const auto alpha = juce::jmin (255, juce::roundToInt ((float) colour.getAlpha() * (label.isEnabled() ? 1.0f : 0.5f)));
    colour = colour.withAlpha ((juce::uint8) alpha);
    nolvEngraveText (g, label.getText(), getLabelFont (label), area, label.getJustificationType(), colour, 1.0f);
}
} // namespace nolvui
