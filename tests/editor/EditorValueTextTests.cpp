// The panel's own value texts, rule by rule, at the edges where rounding or a threshold decides.
#include <set>

#include "tests/editor/EditorProbe.h"

using F = nolvui::editor::ControlText::Fmt;

TEST (EditorValueText, KnobTextsAtTheirEdges)
{
    struct Case
    {
        F fmt;
        double value;
        const char* text;
    };
    const Case cases[] = {
        // kHz is chosen on the value; rounding comes after.
        { F::Hz, 999.4, "999 Hz" }, { F::Hz, 999.6, "1000 Hz" }, { F::Hz, 1000.0, "1.0 kHz" },
        { F::Hz, 1550.0, "1.6 kHz" }, { F::Hz, 20000.0, "20.0 kHz" }, { F::Hz, 0.05, "0 Hz" },
        // Milliseconds up to 999 after rounding, then seconds with two digits.
        { F::Time, 0.0004, "0 ms" }, { F::Time, 0.9994, "999 ms" }, { F::Time, 0.9996, "1.00 s" },
        { F::Time, 2.0, "2.00 s" }, { F::Time, 0.0125, "13 ms" },
        // Halves away from zero.
        { F::Percent, 0.005, "1%" }, { F::Percent, -0.005, "-1%" }, { F::Percent, 1.0, "100%" },
        { F::Level, 0.505, "51%" },
        { F::Plain, 2.0, "2.00" }, { F::Plain, -0.126, "-0.13" },
        // Octaves and semitones put "+" by the unrounded value, decibels by the rounded one.
        { F::Octave, 0.0, "0 oct" }, { F::Octave, 1.0, "+1 oct" }, { F::Octave, -2.0, "-2 oct" },
        { F::Octave, 0.3, "+0 oct" }, { F::Semitones, 7.0, "+7 st" }, { F::Semitones, -12.0, "-12 st" },
        { F::Semitones, 0.2, "+0 st" },
        { F::Decibels, 0.3, "0 dB" }, { F::Decibels, 0.6, "+1 dB" }, { F::Decibels, -0.6, "-1 dB" },
        { F::Decibels, -24.0, "-24 dB" },
        { F::Voices, 3.0, "3 V" }, { F::ArpOctaves, 2.0, "2 OCT" },
        { F::Slope, 0.0, "12 dB" }, { F::Slope, 0.4, "12 dB" }, { F::Slope, 0.5, "24 dB" }, { F::Slope, 1.0, "24 dB" },
        { F::Pan, 0.004, "CENTER" }, { F::Pan, -0.006, "L 1" }, { F::Pan, 1.0, "R 100" }, { F::Pan, -1.0, "L 100" },
        { F::Ratio, 4.0, "4.0 : 1" }, { F::Ratio, 1.55, "1.6 : 1" },
        { F::Q, 0.7, "Q 0.7" }, { F::Q, 12.26, "Q 12.3" },
        { F::Cents, 0.25, "25 CT" }, { F::Cents, -0.5, "-50 CT" },
        { F::LowCut, 20.5, "OFF" }, { F::LowCut, 20.6, "21 Hz" }, { F::LowCut, 1200.0, "1.2 kHz" },
        { F::HighCut, 19950.0, "OFF" }, { F::HighCut, 19949.0, "19.9 kHz" }, { F::HighCut, 800.0, "800 Hz" },
        // Lists: an entry by the rounded index, clamped to the list.
        { F::OscWave, -3.0, "SAW" }, { F::OscWave, 1.49, "SQR" }, { F::OscWave, 1.5, "TRI" }, { F::OscWave, 99.0, "PULSE" },
        { F::LfoShape, 4.0, "S&H" }, { F::LfoDest, 3.0, "PAN" }, { F::WheelDest, 1.0, "LFO DEP" },
        { F::SubWave, 2.0, "TRI" }, { F::SatMode, 3.0, "FOLD" }, { F::DelayDiv, 0.0, "1/32" },
        { F::DelayDiv, 12.0, "1/1" }, { F::DelayDiv, 4.0, "1/16D" },
        { F::ArpPattern, 2.0, "UP/DN" }, { F::ArpRate, 7.0, "1/32T" },
        { F::LfoDiv, 0.0, "8 BARS D" }, { F::LfoDiv, 16.0, "1/4" }, { F::LfoDiv, 26.0, "1/32 T" },
        { F::LfoDiv, 400.0, "1/32 T" },
        // Values that cannot come from a slider still print safely.
        { F::Percent, std::numeric_limits<double>::quiet_NaN(), "0%" },
        { (F) 27, 1.5, "1.50" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (nolvui::editor::ControlText::knobText (c.fmt, c.value), c.text) << "format " << (int) c.fmt << " value " << c.value;
}

TEST (EditorValueText, FadersKnowOnlyFiveRulesAndPrintTheRestPlain)
{
    EXPECT_EQ (nolvui::editor::ControlText::faderText (F::Time, 0.25), "250 ms");
    EXPECT_EQ (nolvui::editor::ControlText::faderText (F::Percent, 0.5), "50%");
    EXPECT_EQ (nolvui::editor::ControlText::faderText (F::Hz, 1200.0), "1.2 kHz");
    EXPECT_EQ (nolvui::editor::ControlText::faderText (F::Level, 0.1), "10%");
    EXPECT_EQ (nolvui::editor::ControlText::faderText (F::Pan, 0.0), "CENTER");
    EXPECT_EQ (nolvui::editor::ControlText::faderText (F::Octave, 1.0), "1.00");
    EXPECT_EQ (nolvui::editor::ControlText::faderText (F::OscWave, 2.0), "2.00");
    EXPECT_EQ (nolvui::editor::ControlText::faderText (F::Decibels, -3.0), "-3.00");
}

TEST (EditorValueText, TheControlTableUsesEveryFormatItsControlsNeedAndNoOther)
{
    // The arpeggiator, slope and plain formats belong to no control; every other format to one at least.
    std::set<int> used;
    for (const auto& row : nolvui::editor::ControlTable::kControlTable)
        used.insert ((int) row.fmt);
    for (int f = 0; f <= (int) F::LfoDiv; ++f)
    {
        const bool unused = f == (int) F::Plain || f == (int) F::Slope || f == (int) F::ArpPattern
                            || f == (int) F::ArpRate || f == (int) F::ArpOctaves;
        EXPECT_EQ (used.count (f) == 0, unused) << "format " << f;
    }
}
