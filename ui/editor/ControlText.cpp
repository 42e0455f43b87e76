// The editor's own value texts: what a knob's bubble and value tag say, in the panel's words
// (the host shows the parameter's own text instead). Values arrive in the parameter's plain units.
#include <cmath>
#include <cstdio>

#include "params/TempoDivisions.h"
#include "ui/editor/ControlText.h"

namespace nolvui::editor
{
namespace
{
// Nearest integer, halves away from zero; a value that is not finite or beyond any knob's range
// is held to a printable integer instead of overflowing the conversion.
long long roundHalfAway (double x)
{
    if (std::isnan (x))
        return 0;
    return (long long) std::round (juce::jlimit (-1.0e15, 1.0e15, x));
}

juce::String integer (double x) { return juce::String ((juce::int64) roundHalfAway (x)); }

// Exactly n digits after the point, rounded from the stored binary value.
juce::String fixed (double x, int n)
{
    if (std::isnan (x))
        x = 0.0;
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.*f", n, juce::jlimit (-1.0e15, 1.0e15, x));
    return buffer;
}

template <size_t N>
juce::String pick (const char* const (&list)[N], double v)
{
    return list[juce::jlimit ((long long) 0, (long long) N - 1, roundHalfAway (v))];
}

juce::String hertz (double v)
{
    return v >= 1000.0 ? fixed (v / 1000.0, 1) + " kHz" : integer (v) + " Hz";
}

juce::String percent (double v) { return integer (100.0 * v) + "%"; }

juce::String seconds (double v)
{
    const auto ms = roundHalfAway (1000.0 * v);
    return ms < 1000 ? juce::String ((juce::int64) ms) + " ms" : fixed (v, 2) + " s";
}

juce::String pan (double v)
{
    const auto p = roundHalfAway (100.0 * v);
    if (p == 0)
        return "CENTER";
    return p < 0 ? "L " + juce::String ((juce::int64) -p) : "R " + juce::String ((juce::int64) p);
}

// "+" by the unrounded value: 0.3 octaves reads "+0 oct".
juce::String signedUnrounded (double v, const char* unit)
{
    return (v > 0.0 ? "+" : "") + integer (v) + unit;
}

const char* const kOscWaves[] = { "SAW", "SQR", "TRI", "SINE", "PULSE" };
const char* const kLfoShapes[] = { "SINE", "TRI", "SAW", "SQR", "S&H" };
const char* const kLfoDests[] = { "FILTER", "PITCH", "AMP", "PAN" };
const char* const kWheelDests[] = { "OFF", "LFO DEP", "CUTOFF", "VIBRATO", "SUB" };
const char* const kArpPatterns[] = { "UP", "DOWN", "UP/DN", "DN/UP", "RAND", "PLAY" };
const char* const kArpRates[] = { "1/2", "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32", "1/32T" };
const char* const kSubWaves[] = { "SINE", "SQR", "TRI" };
const char* const kSatModes[] = { "SOFT", "HARD", "TUBE", "FOLD" };
const char* const kDelayDivs[] = { "1/32", "1/16T", "1/16", "1/8T", "1/16D", "1/8", "1/4T",
                                   "1/8D", "1/4",   "1/2T", "1/4D", "1/2",   "1/1" };
} // namespace

juce::String ControlText::knobText (Fmt fmt, double v)
{
    switch (fmt)
    {
        case Fmt::Hz:         return hertz (v);
        case Fmt::Percent:    return percent (v);
        case Fmt::Plain:      return fixed (v, 2);
        case Fmt::Time:       return seconds (v);
        case Fmt::Level:      return percent (v);
        case Fmt::OscWave:    return pick (kOscWaves, v);
        case Fmt::Octave:     return signedUnrounded (v, " oct");
        case Fmt::Semitones:  return signedUnrounded (v, " st");
        case Fmt::LfoShape:   return pick (kLfoShapes, v);
        case Fmt::LfoDest:    return pick (kLfoDests, v);
        case Fmt::WheelDest:  return pick (kWheelDests, v);
        case Fmt::Decibels:
        {
            // "+" by the rounded value: 0.3 dB reads "0 dB".
            const auto r = roundHalfAway (v);
            return (r > 0 ? "+" : "") + juce::String ((juce::int64) r) + " dB";
        }
        case Fmt::Voices:     return integer (v) + " V";
        case Fmt::Slope:      return roundHalfAway (v) < 1 ? "12 dB" : "24 dB";
        case Fmt::ArpPattern: return pick (kArpPatterns, v);
        case Fmt::ArpRate:    return pick (kArpRates, v);
        case Fmt::ArpOctaves: return integer (v) + " OCT";
        case Fmt::Pan:        return pan (v);
        case Fmt::Ratio:      return fixed (v, 1) + " : 1";
        case Fmt::Q:          return "Q " + fixed (v, 1);
        case Fmt::Cents:      return integer (100.0 * v) + " CT";
        case Fmt::SubWave:    return pick (kSubWaves, v);
        case Fmt::SatMode:    return pick (kSatModes, v);
        case Fmt::LowCut:     return v <= 20.5 ? juce::String ("OFF") : hertz (v);
        case Fmt::HighCut:    return v >= 19950.0 ? juce::String ("OFF") : hertz (v);
        case Fmt::DelayDiv:   return pick (kDelayDivs, v);
        case Fmt::LfoDiv:
        {
            const auto names = nolvparams::lfoDivNames();
            if (names.isEmpty())
                return {};
            return names[(int) juce::jlimit ((long long) 0, (long long) names.size() - 1, roundHalfAway (v))];
        }
    }
    return fixed (v, 2);
}

juce::String ControlText::faderText (Fmt fmt, double v)
{
    // The formats a fader shares with the knobs; every other one shows two decimals.
    if (fmt == Fmt::Hz || fmt == Fmt::Percent || fmt == Fmt::Time || fmt == Fmt::Level || fmt == Fmt::Pan)
        return knobText (fmt, v);
    return fixed (v, 2);
}
} // namespace nolvui::editor
