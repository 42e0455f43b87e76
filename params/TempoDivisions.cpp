/*
 * Keeps the LFO's tempo divisions in one fixed table and turns an index into a length, a name or
 * parameter text. The row number is the parameter's value, so moving a row changes what a stored
 * index means. Typed text is matched to the names through a normalised key.
 */
#include "params/TempoDivisions.h"
#include "params/ValueText.h"

namespace nolvparams
{
namespace
{
// Each row fills either bars or beats and leaves the other at 0, because bars count only when
// above 0. The order is by length in 4/4.
constexpr LfoDivision kLfoDivs[kNumLfoDivs] = {
    { "8 BARS D", 12.0,       0.0 },
    { "8 BARS",   8.0,        0.0 },
    { "4 BARS D", 6.0,        0.0 },
    { "8 BARS T", 16.0 / 3.0, 0.0 },
    { "4 BARS",   4.0,        0.0 },
    { "2 BARS D", 3.0,        0.0 },
    { "4 BARS T", 8.0 / 3.0,  0.0 },
    { "2 BARS",   2.0,        0.0 },
    { "1 BAR D",  3.0 / 2.0,  0.0 },
    { "2 BARS T", 4.0 / 3.0,  0.0 },
    { "1 BAR",    1.0,        0.0 },
    { "1/2 D",    0.0,        3.0 },        // three beats: longer than a triplet bar in 4/4
    { "1 BAR T",  2.0 / 3.0,  0.0 },
    { "1/2",      0.0,        2.0 },
    { "1/4 D",    0.0,        3.0 / 2.0 },
    { "1/2 T",    0.0,        4.0 / 3.0 },
    { "1/4",      0.0,        1.0 },
    { "1/8 D",    0.0,        3.0 / 4.0 },
    { "1/4 T",    0.0,        2.0 / 3.0 },
    { "1/8",      0.0,        1.0 / 2.0 },
    { "1/16 D",   0.0,        3.0 / 8.0 },
    { "1/8 T",    0.0,        1.0 / 3.0 },
    { "1/16",     0.0,        1.0 / 4.0 },
    { "1/32 D",   0.0,        3.0 / 16.0 },
    { "1/16 T",   0.0,        1.0 / 6.0 },
    { "1/32",     0.0,        1.0 / 8.0 },
    { "1/32 T",   0.0,        1.0 / 12.0 },
};
} // namespace

const LfoDivision& lfoDivision (int index) noexcept
{
    return kLfoDivs[juce::jlimit (0, kNumLfoDivs - 1, index)];
}

juce::StringArray lfoDivNames()
{
    juce::StringArray names;

    for (const auto& d : kLfoDivs)
        names.add (d.name);

    return names;
}

juce::String lfoDivisionKey (const juce::String& text)
{
    // Upper case comes before the replace, which is case-sensitive: "2 bars t" becomes "2BARST",
    // then "2BART".
    return text.removeCharacters (" ").toUpperCase().replace ("BARS", "BAR");
}

juce::AudioParameterIntAttributes lfoDivisionAttributes()
{
    auto toText = [names = lfoDivNames()] (int v) -> juce::String
    {
        if (names.isEmpty())
            return {};

        return names[juce::jlimit (0, names.size() - 1, v)];
    };

    auto fromText = [names = lfoDivNames()] (const juce::String& s) -> int
    {
        const auto k = lfoDivisionKey (s);

        // Exact keys go first: the prefix pass alone would read "1/4" as "1/4 D", which stands
        // earlier in the table.
        for (int i = 0; i < names.size(); ++i)
            if (lfoDivisionKey (names[i]) == k)
                return i;

        // The first fitting row wins, so "8" gives "8 BARS D", not index 8, while "12" fits no
        // name and is read as index 12.
        if (k.isNotEmpty())
            for (int i = 0; i < names.size(); ++i)
                if (lfoDivisionKey (names[i]).startsWith (k))
                    return i;

        // A typed index; "nan", "inf" or "1e999" are no number and give the first division.
        const auto t = s.trim();

        // Without this, leadingInt would stop at the "e" of "1e999" and pick index 1.
        if (readsAsNonFinite (t))
            return 0;

        return juce::jlimit (0, juce::jmax (0, names.size() - 1), leadingInt (t));
    };

    return intText (std::move (toText), std::move (fromText));
}
} // namespace nolvparams
