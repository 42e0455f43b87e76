#pragma once
// The editor's own value texts: what a knob's bubble and value tag say, in the panel's words (the
// host shows the parameter's own text instead). Values arrive in the parameter's plain units. Pure.
#include <juce_core/juce_core.h>

namespace nolvui::editor
{
struct ControlText
{
    // How a knob or fader writes its value (the numbers are fixed: the formatters switch on them).
    enum class Fmt
    {
        Hz = 0, Percent, Plain, Time, Level, OscWave, Octave, Semitones, LfoShape, LfoDest, WheelDest,
        Decibels, Voices, Slope, ArpPattern, ArpRate, ArpOctaves, Pan, Ratio, Q, Cents, SubWave, SatMode,
        LowCut, HighCut, DelayDiv, LfoDiv
    };

    static juce::String knobText (Fmt, double value);
    static juce::String faderText (Fmt, double value);   // the formats it shares with the knobs, else two decimals
};
} // namespace nolvui::editor
