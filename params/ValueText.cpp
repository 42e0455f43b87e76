/*
 * Converts parameter values to display text and typed text back to values, then packs such pairs
 * of functions into JUCE parameter attributes. Typed numbers pass through readNumber and number,
 * which turn unusable input into 0; the unit parsers then scale the result and narrow it with
 * toFloat. Whole-number indices go through leadingInt instead, which saturates. The parsers do not
 * clamp to a parameter's own range, so a result may lie outside it.
 */
#include "params/ValueText.h"
#include "platform/NumberText.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace nolvparams
{
namespace
{
// The first number in the text; NaN for one that is no usable number ("nan", "inf", beyond a
// double's range), which callers treat as no number. Typed text is outside input: it is read by
// the reader that cannot overflow, never by the framework's.
double readNumber (const juce::String& s)
{
    // The trimmed copy must outlive the loop, since p points into its characters.
    const auto t = s.trim();
    auto p = t.getCharPointer();

    while (! p.isEmpty())
    {
        const auto c = *p;

        // Anything before the number is skipped, so "L 30" reads as 30. A plus sign is skipped
        // too, which leaves "+25%" as 25.
        if ((c >= '0' && c <= '9') || c == '-' || c == '.')
        {
            const auto r = nolvplatform::readLeadingNumber (p);
            return r.isOutOfRange() ? std::numeric_limits<double>::quiet_NaN() : r.value;
        }

        ++p;
    }

    return 0.0;
}

// Narrows to float without overflowing: a huge but finite number stays huge, and the
// parameter's range then clamps it like any other out-of-range value.
float toFloat (double d)
{
    // Converting a double beyond float's range is undefined in C++, so the limit is applied before
    // the cast. It also catches an infinity made by scaling, such as 1e306 times 1000 in hzFrom.
    constexpr auto maxFloat = (double) std::numeric_limits<float>::max();
    return (float) juce::jlimit (-maxFloat, maxFloat, d);
}

juce::String withDecimals (double v, int decimals)
{
    return juce::String (v, decimals);
}

juce::String signPrefix (int n)
{
    return n > 0 ? juce::String ("+") : juce::String();
}
} // namespace

//==================================================================================================
juce::String percent (float v)
{
    return juce::String (juce::roundToInt (v * 100.0f)) + "%";
}

juce::String signedPercent (float v)
{
    // The sign is chosen from the rounded number, so 0.004 shows as "0%" and not "+0%".
    const auto p = juce::roundToInt (v * 100.0f);
    return signPrefix (p) + juce::String (p) + "%";
}

juce::String cents (float v)
{
    return juce::String (juce::roundToInt (v * 100.0f)) + " ct";
}

juce::String octaves (int n)
{
    return signPrefix (n) + juce::String (n) + " oct";
}

juce::String semitones (int n)
{
    return signPrefix (n) + juce::String (n) + " st";
}

juce::String voices (int n)
{
    return n == 1 ? juce::String ("1 voice") : juce::String (n) + " voices";
}

juce::String hz (float v)
{
    // The unit is chosen after rounding: 999.6 becomes 1000 and shows as "1.0 kHz", never as "1000
    // Hz".
    const auto r = juce::roundToInt (v);

    if (r >= 1000)
        return withDecimals ((double) (v / 1000.0f), 1) + " kHz";

    return juce::String (r) + " Hz";
}

juce::String rateHz (float v)
{
    return withDecimals ((double) v, 1) + " Hz";
}

juce::String q (float v)
{
    return "Q " + withDecimals ((double) v, 1);
}

juce::String ratio (float v)
{
    return withDecimals ((double) v, 1) + ":1";
}

juce::String seconds (float v)
{
    // Rounded before the unit is chosen, as in hz: 0.9996 gives 1000 ms and so shows as "1.00 s".
    const auto ms = juce::roundToInt (1000.0f * v);

    if (ms >= 1000)
        return withDecimals ((double) v, 2) + " s";

    return juce::String (ms) + " ms";
}

juce::String pan (float v)
{
    // Values that round to 0 count as the centre, so 0.004 shows no side.
    const auto p = juce::roundToInt (v * 100.0f);

    if (p == 0)
        return "CENTER";

    if (p < 0)
        return "L " + juce::String (-p);

    return "R " + juce::String (p);
}

//==================================================================================================
double number (const juce::String& s)
{
    const auto n = readNumber (s);
    return std::isfinite (n) ? n : 0.0;
}

bool readsAsNonFinite (const juce::String& s)
{
    return ! std::isfinite (readNumber (s));
}

int leadingInt (const juce::String& s)
{
    // Unlike readNumber, this does not search ahead: text that starts with a letter gives 0.
    auto p = s.getCharPointer();

    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    // Accumulate one past INT_MAX so that INT_MIN is still reachable, then stop growing.
    constexpr std::int64_t limit = (std::int64_t) std::numeric_limits<int>::max() + 1;
    std::int64_t v = 0;

    while (*p >= '0' && *p <= '9')
    {
        // v never exceeds 2147483648, so v * 10 plus a digit fits easily in 64 bits however many
        // digits follow.
        v = std::min (limit, v * 10 + (std::int64_t) (*p - '0'));
        ++p;
    }

    if (negative)
        v = -v;

    // The positive side loses the extra one here: "2147483648" gives INT_MAX, while "-2147483648"
    // stays INT_MIN.
    return (int) juce::jlimit ((std::int64_t) std::numeric_limits<int>::min(),
                               (std::int64_t) std::numeric_limits<int>::max(), v);
}

int integer (const juce::String& s)
{
    // Clamped while still a double, because std::lround and the cast to int have no defined result
    // for values that do not fit.
    const auto n = juce::jlimit ((double) std::numeric_limits<int>::min(),
                                 (double) std::numeric_limits<int>::max(), number (s));
    return (int) std::lround (n);
}

float percentFrom (const juce::String& s)
{
    const auto n = number (s);

    // Without a percent sign, magnitudes up to 1 are fractions: "1" is 1.0 but "1%" is 0.01, and
    // "2" is 0.02.
    if (s.contains ("%") || std::abs (n) > 1.0)
        return toFloat (n / 100.0);

    return toFloat (n);
}

float centsFrom (const juce::String& s)
{
    return toFloat (number (s) / 100.0);
}

float hzFrom (const juce::String& s)
{
    const auto t = s.toLowerCase();
    const auto n = number (t);
    // Lower-casing first lets "K" count as well. The display text reads back, but with its
    // rounding: 1234 shows as "1.2 kHz", which parses to 1200.
    return toFloat (t.contains ("k") ? n * 1000.0 : n);
}

float secondsFrom (const juce::String& s)
{
    const auto t = s.toLowerCase();
    const auto n = number (t);

    // This must be tested before "s", which "ms" also contains.
    if (t.contains ("ms"))
        return toFloat (n / 1000.0);

    if (t.contains ("s"))
        return toFloat (n);

    // A bare number up to 2.5 is taken as seconds and a larger one as milliseconds: "2" gives 2 s,
    // "3" gives 0.003 s.
    if (n > 2.5)
        return toFloat (n / 1000.0);

    return toFloat (n);
}

float panFrom (const juce::String& s)
{
    const auto t = s.trim().toUpperCase();

    if (t.startsWith ("C"))
        return 0.0f;

    const auto n = number (t);
    // With a side letter the sign is dropped and the letter decides, so "L 30" and "L -30" both
    // give -0.3.
    const auto m = std::abs (n) > 1.0 ? std::abs (n) / 100.0 : std::abs (n);

    if (t.startsWith ("L"))
        return toFloat (-m);

    if (t.startsWith ("R"))
        return toFloat (m);

    // No side letter: the number's own sign picks the side.
    return toFloat (std::abs (n) > 1.0 ? n / 100.0 : n);
}

//==================================================================================================
juce::AudioParameterFloatAttributes floatText (std::function<juce::String (float)> toText,
                                               std::function<float (const juce::String&)> fromText)
{
    // The second argument is JUCE's maximum text length. It is ignored, so a text may come out
    // longer than the host asked for.
    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction ([toText = std::move (toText)] (float v, int) { return toText (v); })
        .withValueFromStringFunction (std::move (fromText));
}

juce::AudioParameterIntAttributes intText (std::function<juce::String (int)> toText,
                                           std::function<int (const juce::String&)> fromText)
{
    return juce::AudioParameterIntAttributes()
        .withStringFromValueFunction ([toText = std::move (toText)] (int v, int) { return toText (v); })
        .withValueFromStringFunction (std::move (fromText));
}

juce::AudioParameterIntAttributes enumText (juce::StringArray names)
{
    auto toText = [names] (int v) -> juce::String
    {
        if (names.isEmpty())
            return {};

        return names[juce::jlimit (0, names.size() - 1, v)];
    };

    auto fromText = [names] (const juce::String& s) -> int
    {
        const auto t = s.trim();

        // Full names are tried before prefixes, so a name that begins another one can still be
        // reached.
        for (int i = 0; i < names.size(); ++i)
            if (names[i].equalsIgnoreCase (t))
                return i;

        // An empty text is a prefix of every name, so it is settled here as index 0.
        if (t.isEmpty())
            return 0;

        for (int i = 0; i < names.size(); ++i)
            if (names[i].startsWithIgnoreCase (t))
                return i;

        // An index typed as digits; digits too many for a double are no number at all.
        if (t.containsOnly ("0123456789") && ! readsAsNonFinite (t))
            return juce::jlimit (0, juce::jmax (0, names.size() - 1), leadingInt (t));

        return 0;
    };

    return intText (std::move (toText), std::move (fromText));
}

juce::AudioParameterFloatAttributes dbAttr (bool showPlus)
{
    return floatText (
        [showPlus] (float v)
        {
            // Values that would round to zero are made exactly 0, otherwise -0.04 would show as
            // "-0.0 dB" and 0.04 could get a plus sign.
            const auto x = std::abs (v) < 0.05f ? 0.0f : v;
            return juce::String (showPlus && x > 0.0f ? "+" : "") + withDecimals ((double) x, 1) + " dB";
        },
        [] (const juce::String& s) { return toFloat (number (s)); });
}

// The lowest value means off. The half hertz of slack absorbs small float errors: with a minimum
// of 20, 20.4 still shows "OFF". Typing "off" gives exactly minHz.
juce::AudioParameterFloatAttributes hzOffAtMinAttr (float minHz)
{
    return floatText (
        [minHz] (float v) { return v <= minHz + 0.5f ? juce::String ("OFF") : hz (v); },
        [minHz] (const juce::String& s) { return s.trim().startsWithIgnoreCase ("off") ? minHz : hzFrom (s); });
}

// The counterpart for the top end, with slack to suit the one-decimal kHz text: with a maximum of
// 18000, "OFF" starts at 17950, and 17949 shows as "17.9 kHz".
juce::AudioParameterFloatAttributes hzOffAtMaxAttr (float maxHz)
{
    return floatText (
        [maxHz] (float v) { return v >= maxHz - 50.0f ? juce::String ("OFF") : hz (v); },
        [maxHz] (const juce::String& s) { return s.trim().startsWithIgnoreCase ("off") ? maxHz : hzFrom (s); });
}

juce::AudioParameterFloatAttributes qAttr()
{
    return floatText (q, [] (const juce::String& s) { return toFloat (number (s)); });
}

juce::AudioParameterFloatAttributes ratioAttr()
{
    return floatText (ratio, [] (const juce::String& s) { return toFloat (number (s)); });
}

// The unit is copied into a juce::String, so the caller's pointer need not outlive the call. Typed
// fractions are rounded by integer: "3.6" gives 4.
juce::AudioParameterIntAttributes countAttr (const char* unit)
{
    return intText ([u = juce::String (unit)] (int n) { return juce::String (n) + " " + u; }, integer);
}
} // namespace nolvparams
