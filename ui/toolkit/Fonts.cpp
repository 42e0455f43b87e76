/*
 * Builds the fonts by passing family, style and height through FontOptions, with the bold or
 * medium sans-serif as fallback. The serif family and the embedded typeface are each looked up on
 * first use and kept in a static, while the font objects are made anew on each call.
 */
#include "ui/toolkit/Fonts.h"

#include <BinaryData.h>

#include "platform/SystemFonts.h"
#include "ui/toolkit/FontOptions.h"

namespace nolvui
{
juce::String chooseSerifFamily (const juce::StringArray& installed)
{
    // The candidates' order decides, not the system's: with Georgia and Baskerville installed,
    // Baskerville wins.
    for (const auto* candidate : kSerifCandidates)
        if (installed.contains (candidate, false))
            return candidate;
    return {};
}

juce::Font serifFont (const juce::String& family, float height)
{
    if (family.isEmpty())
        return nolvFont (height, false);
    return FontOptions (14.0f).withName (family).withHeight (height).toFont();
}

namespace
{
juce::Font embeddedOr (const juce::Typeface::Ptr& face, float height, float kerning)
{
    // The fallback gets the same height and kerning as the embedded face.
    const auto font = face != nullptr
                          ? FontOptions (14.0f).withTypeface (face).withHeight (height).toFont()
                          : nolvFont (height, true);
    return font.withExtraKerningFactor (kerning);
}
} // namespace

juce::Font captionFont (const juce::Typeface::Ptr& face) { return embeddedOr (face, 13.0f, 0.12f); }
juce::Font headerFont (const juce::Typeface::Ptr& face)  { return embeddedOr (face, 14.0f, 0.16f); }

juce::Font nolvFont (float height, bool bold)
{
    return FontOptions (14.0f).withName ("Futura").withHeight (height)
        .withStyle (bold ? "Bold" : "Medium").toFont();
}

juce::Font nolvFontSerif (float height)
{
    // An empty result is kept too, so a serif installed later is not noticed by this process.
    static const juce::String family = chooseSerifFamily (nolvplatform::installedFontFamilies());
    return serifFont (family, height);
}

juce::ReferenceCountedObjectPtr<juce::Typeface> nolvJostSemiBold()
{
    // A null face is kept as well and not tried again.
    static const juce::Typeface::Ptr face =
        nolvplatform::typefaceFromFontData (BinaryData::Jost600Semi_ttf, (size_t) BinaryData::Jost600Semi_ttfSize);
    return face;
}

juce::Font nolvCaptionFont() { return captionFont (nolvJostSemiBold()); }
juce::Font nolvHeaderFont()  { return headerFont (nolvJostSemiBold()); }
} // namespace nolvui
