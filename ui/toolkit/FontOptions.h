#pragma once
// JUCE 7 has no juce::FontOptions; this is the small part of it the editor uses, in one place.
// A family the system lacks is resolved through the platform layer's stand-ins (so "Futura" draws
// in the embedded Jost cuts on Linux instead of in an empty face).
#include <juce_graphics/juce_graphics.h>

namespace nolvui
{
class FontOptions
{
public:
    explicit FontOptions (float fontHeight = 14.0f, int styleFlags = juce::Font::plain)
        : height (fontHeight), flags (styleFlags) {}

    FontOptions withName (const juce::String& n) const    { auto o = *this; o.name = n; return o; }
    FontOptions withStyle (const juce::String& s) const   { auto o = *this; o.style = s; return o; }
    FontOptions withHeight (float h) const                { auto o = *this; o.height = h; return o; }
    FontOptions withTypeface (juce::Typeface::Ptr t) const { auto o = *this; o.typeface = std::move (t); return o; }

    const juce::String& getName() const noexcept  { return name; }
    const juce::String& getStyle() const noexcept { return style; }
    float getHeight() const noexcept              { return height; }

    // The font these options describe (what juce::Font (FontOptions) builds in later JUCE).
    juce::Font toFont() const;

private:
    juce::String name, style;
    float height;
    int flags;
    juce::Typeface::Ptr typeface;
};
} // namespace nolvui
