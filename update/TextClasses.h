#pragma once
#include <juce_core/juce_core.h>

// Character classes for text that comes from the update feed. They are fixed tables, not the
// C library's classification, so the answer never depends on the host's process locale.
namespace nolvupdate
{
// Unicode's White_Space property: the six ASCII blanks (tab, line feed, vertical tab, form feed,
// carriage return, space), NEL, no-break space, the Ogham space mark, the spaces U+2000..U+200A,
// the line and paragraph separators, the narrow no-break space, the medium mathematical space
// and the ideographic space.
constexpr bool isWhiteSpace (juce::juce_wchar c) noexcept
{
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f
        || c == 0x205f || c == 0x3000;
}

// C0 controls, DEL and the C1 controls.
constexpr bool isControl (juce::juce_wchar c) noexcept
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// Marks and controls that change the direction text is shown in: the Arabic letter mark, the
// left-to-right and right-to-left marks, the embeddings and overrides U+202A..U+202E and the
// isolates U+2066..U+2069. Left in a note, they could make it read differently from what it says.
constexpr bool isBidiControl (juce::juce_wchar c) noexcept
{
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e)
        || (c >= 0x2066 && c <= 0x2069);
}
} // namespace nolvupdate
