#include "platform/SystemFonts.h"

#include <NolvPlatformFonts.h>

#include <cstdint>

namespace nolvplatform
{
namespace
{
// An empty optional means no override; one holding an empty list means that no family is
// installed.
std::optional<juce::StringArray>& familiesOverride()
{
    static std::optional<juce::StringArray> families;
    return families;
}

// The system's list, read once: a font installed while the host runs is not seen.
const juce::StringArray& systemFamilies()
{
    static const juce::StringArray families = juce::Font::findAllTypefaceNames();
    return families;
}

constexpr uint32_t tag (char a, char b, char c, char d) noexcept
{
    return ((uint32_t) (uint8_t) a << 24) | ((uint32_t) (uint8_t) b << 16) | ((uint32_t) (uint8_t) c << 8) | (uint8_t) d;
}

// Fonts store numbers high byte first. Reading byte by byte needs no alignment, but the caller
// must have checked that four bytes are there.
uint32_t be32 (const uint8_t* p) noexcept
{
    return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | p[3];
}

uint16_t be16 (const uint8_t* p) noexcept
{
    return (uint16_t) ((p[0] << 8) | p[1]);
}

// One font (sfnt) starting at offset: its header, table directory and the tables a renderer
// reads before any glyph must all lie inside the bytes.
bool isSfntAt (const uint8_t* bytes, size_t numBytes, size_t offset) noexcept
{
    if (offset > numBytes || numBytes - offset < 12)
        return false;
    const auto* p = bytes + offset;
    const auto version = be32 (p);
    if (version != 0x00010000u && version != tag ('t', 'r', 'u', 'e') && version != tag ('O', 'T', 'T', 'O'))
        return false;
    const size_t numTables = be16 (p + 4);
    // The first test left at least 12 bytes, so this subtraction cannot wrap. Ten tables need 12 +
    // 160 = 172 bytes from offset.
    if (numTables == 0 || numTables > 256 || numBytes - offset - 12 < numTables * 16)
        return false;

    bool head = false, cmap = false, hhea = false, hmtx = false, maxp = false, name = false;
    bool glyf = false, loca = false, cff = false;
    for (size_t i = 0; i < numTables; ++i)
    {
        const auto* rec = p + 12 + i * 16;
        const auto t = be32 (rec);
        // Sums are 64-bit because 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass. Table
        // offsets count from the start of the data, not from this font, even inside a collection.
        const uint64_t start = be32 (rec + 8), length = be32 (rec + 12);
        if (start + length > numBytes)
            return false;
        if (t == tag ('h', 'e', 'a', 'd'))
        {
            // The head record carries a fixed magic number; FreeType reads it before anything else.
            if (length < 54 || be32 (bytes + start + 12) != 0x5f0f3cf5u)
                return false;
            head = true;
        }
        cmap |= t == tag ('c', 'm', 'a', 'p');
        hhea |= t == tag ('h', 'h', 'e', 'a');
        hmtx |= t == tag ('h', 'm', 't', 'x');
        maxp |= t == tag ('m', 'a', 'x', 'p');
        name |= t == tag ('n', 'a', 'm', 'e');
        glyf |= t == tag ('g', 'l', 'y', 'f');
        loca |= t == tag ('l', 'o', 'c', 'a');
        cff |= t == tag ('C', 'F', 'F', ' ') || t == tag ('C', 'F', 'F', '2');
    }
    // Outlines may come as glyf, which needs loca to find each glyph, or as one CFF table.
    return head && cmap && hhea && hmtx && maxp && name && ((glyf && loca) || cff);
}

juce::Typeface::Ptr standIn (const char* data, int size)
{
    // A negative size becomes 0, which the length check refuses, rather than a huge size_t.
    return typefaceFromFontData (data, (size_t) juce::jmax (0, size));
}
} // namespace

juce::StringArray installedFontFamilies()
{
    if (const auto& o = familiesOverride())
        return *o;
    return systemFamilies();
}

void setInstalledFontFamiliesOverride (std::optional<juce::StringArray> families)
{
    familiesOverride() = std::move (families);
}

bool isFontFamilyInstalled (const juce::String& family)
{
    if (const auto& o = familiesOverride())
        return o->contains (family, false);
    return systemFamilies().contains (family, false);
}

bool looksLikeFontData (const void* data, size_t numBytes) noexcept
{
    if (data == nullptr || numBytes < 12)
        return false;
    const auto* bytes = static_cast<const uint8_t*> (data);
    if (be32 (bytes) != tag ('t', 't', 'c', 'f'))
        return isSfntAt (bytes, numBytes, 0);

    // A collection: every member it lists must be a whole font.
    const uint64_t numFonts = be32 (bytes + 8);
    // The offset list must fit before it is read: three fonts need 12 + 12 = 24 bytes.
    if (numFonts == 0 || numFonts > 64 || 12 + numFonts * 4 > numBytes)
        return false;
    for (uint64_t i = 0; i < numFonts; ++i)
        if (! isSfntAt (bytes, numBytes, be32 (bytes + 12 + i * 4)))
            return false;
    return true;
}

juce::Typeface::Ptr typefaceFromFontData (const void* data, size_t numBytes)
{
    if (! looksLikeFontData (data, numBytes))
        return nullptr;
    auto face = juce::Typeface::createSystemTypefaceFor (data, numBytes);
    // A face FreeType could not open carries no family name.
    if (face == nullptr || face->getName().isEmpty())
        return nullptr;
    return face;
}

juce::Typeface::Ptr standInTypeface (const juce::String& family, const juce::String& style)
{
    // Tested on every call, ahead of the cached faces, so a changed override takes effect even
    // after they were made.
    if (family != "Futura" || isFontFamilyInstalled (family))
        return nullptr;
    // Both faces are built on the first request that gets here and shared afterwards; a null
    // result would be kept too.
    static const auto medium = standIn (NolvPlatformFonts::Jost_500Medium_ttf, NolvPlatformFonts::Jost_500Medium_ttfSize);
    static const auto bold = standIn (NolvPlatformFonts::Jost_700Bold_ttf, NolvPlatformFonts::Jost_700Bold_ttfSize);
    return style.containsIgnoreCase ("Bold") ? bold : medium;
}
} // namespace nolvplatform
