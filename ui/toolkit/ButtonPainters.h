#pragma once
// Painters for button faces, round unit lamps and engraved text. Stateless: each draws from its
// arguments alone. Called by the look-and-feel and directly by tabs, chain slots and the editor.
#include <juce_graphics/juce_graphics.h>

namespace nolvui
{
// A button face filling area: red (or amber) when on, dark when off, with gloss, outline and rim.
void nolvPaintButton (juce::Graphics& g, juce::Rectangle<float> area, bool on, bool highlighted, bool down,
                      bool amber);

// A round lamp in the largest circle centred in area; style (a look, clamped to styles)
// picks bezel and lens.
void drawUnitLamp (juce::Graphics& g, juce::Rectangle<float> area, int style, bool on, bool highlighted);

// Text with a dark double shadow up and to the left of it: looks pressed into the panel. alpha
// scales the ink only; the two dark passes always draw. The passes are 1.5 px apart at scale 1
// and at most 1.5 device pixels apart when drawn scaled up.
void nolvEngraveText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Rectangle<float> area, juce::Justification justification, juce::Colour colour,
                      float alpha);

// Where a lamp button (a button with the "fxLamp" property) puts its lamp and its caption box, from its
// properties and its size.
juce::Rectangle<float> lampArea (const juce::NamedValueSet& properties, float width, float height);
juce::Rectangle<int> captionBox (const juce::NamedValueSet& properties, int width, int height);

// The lamp looks, one per effect unit's look (its description names it): bezel top, bezel
// bottom, lit lens, dark lens.
struct Style
{
    juce::uint32 bezelTop, bezelBottom, lit, dark;
};
inline constexpr Style styles[] = {
    { 0xffd9d9d6, 0xff3c3c3c, 0xffffd391, 0xff3a2b16 },
    { 0xfff4f4f4, 0xff7c7c80, 0xffd2e9ff, 0xff1d2733 },
    { 0xff6e5c50, 0xff1c1612, 0xffff7b2c, 0xff3a1909 },
    { 0xffe3c27e, 0xff5a3f17, 0xff8ef2c4, 0xff12392b },
    { 0xffc4c4c4, 0xff242424, 0xffff3a3a, 0xff3c0b0b },
};
} // namespace nolvui
