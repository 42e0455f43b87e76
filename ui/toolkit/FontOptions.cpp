#include "ui/toolkit/FontOptions.h"

#include "platform/SystemFonts.h"

namespace nolvui
{
namespace
{
juce::Font fromTypeface (const juce::Typeface::Ptr& face, float height)
{
    juce::Font f (face);
    f.setHeight (height);
    return f;
}
} // namespace

juce::Font FontOptions::toFont() const
{
    if (typeface != nullptr)
        return fromTypeface (typeface, height);
    if (name.isEmpty())
        return juce::Font (height, flags);
    if (auto standIn = nolvplatform::standInTypeface (name, style))
        return fromTypeface (standIn, height);
    if (style.isEmpty())
        return juce::Font (name, height, flags); // the family's default face
    // A named style takes the place of the flags here.
    return juce::Font (name, style, height);
}
} // namespace nolvui
