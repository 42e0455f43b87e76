#pragma once
// The system's fonts as the editor sees them: which families are installed, typefaces made from
// font bytes, and stand-ins for families a system lacks.
//
// On Linux the installed families are JUCE's font list (the fonts FreeType finds in the font
// folders). The editor's small texts ask for the geometric sans-serif "Futura", which Linux does
// not ship; here it maps to the embedded Jost cuts, Medium and Bold, so the two weights stay
// distinct. Message thread only.
#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <optional>

namespace nolvplatform
{
// The installed font families, as the system lists them (case as the fonts spell them).
juce::StringArray installedFontFamilies();

// Replaces the list above for this process (tests); std::nullopt restores the system's list.
void setInstalledFontFamiliesOverride (std::optional<juce::StringArray> families);

// True when the family is installed, compared exactly (letter case counts).
bool isFontFamilyInstalled (const juce::String& family);

// True when the bytes hold a TrueType or OpenType font (or a collection) whose table directory,
// required tables and head record all lie inside the bytes. JUCE 7 hands font bytes to FreeType
// without a check and then uses the face it could not make, so bytes are checked here first.
bool looksLikeFontData (const void* data, size_t numBytes) noexcept;

// A typeface made from font bytes; null when the bytes are not a usable font.
juce::Typeface::Ptr typefaceFromFontData (const void* data, size_t numBytes);

// A face that stands in for a family the system does not have: "Futura" gives Jost Medium for
// the style "Medium" (and any style but a bold one) and Jost Bold for "Bold". Null for any other
// family, and for "Futura" where it is installed.
juce::Typeface::Ptr standInTypeface (const juce::String& family, const juce::String& style);
} // namespace nolvplatform
