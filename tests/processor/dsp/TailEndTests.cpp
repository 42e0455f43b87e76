// Tails end: every stage after the voice (the effect units, the EQ, the output stage) comes to
// exact +0 once its tail has fallen below its floor (FxSilence.h), so that silence after a note is
// left out like silence before the first (SilenceSkip). Every factory preset reaches +0 in every
// stage within 20 s of a note, and sounds as it did when tails were kept to within -75 dBFS,
// also at the next note after a long silence (see TailsEndQuietly for why -75 dBFS and not less).
#include "tests/TestSupport.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "processor/dsp/FxChain.h"
#include "processor/dsp/SignalState.h"
#include "tests/EngineAccess.h"
#include "tests/FxProbes.h"

using namespace nolvdsp;
using nolvtest::Host;

namespace
{
constexpr double kRate = 48000.0;

int sec (double s) { return (int) std::lround (s * kRate); }

// Every stage after the voice, by name, with whether its signal state is all +0.
std::vector<std::pair<const char*, std::function<bool()>>> stagesOf (nolvengine::RenderEngine& e)
{
    auto& fx = NolvEngineAccess::fx (e);
    const auto unit = [&fx] (auto* tag)
    {
        using Unit = std::remove_pointer_t<decltype (tag)>;
        return [&fx] { return signalIsPlusZero (FxChainProbe { fx }.unit<Unit>()); };
    };
    return { { "delay", unit ((DelayUnit*) nullptr) },
             { "chorus", unit ((ChorusUnit*) nullptr) },
             { "distortion", unit ((DistortionUnit*) nullptr) },
             { "reverb", unit ((ReverbUnit*) nullptr) },
             { "compressor", unit ((CompressorUnit*) nullptr) },
             { "EQ", [&e] { return signalIsPlusZero (NolvEngineAccess::eq (e)); } },
             { "output", [&e] { return signalIsPlusZero (NolvEngineAccess::outputStage (e)); } } };
}

class TailEnds : public ::testing::TestWithParam<int>
{
};

// After one 0.15 s note, the time each stage's state first reads all +0 (a stage given +0 with its
// state at +0 stays there), per preset; every one within 20 s of the note's end.
TEST_P (TailEnds, EveryStageOfEveryPresetReachesPlusZeroWithinTwentySeconds)
{
    const int first = GetParam();
    std::string table;
    for (int preset = first; preset < 106; preset += 4)
    {
        Host h (kRate, 512);
        h.p().setCurrentProgram (preset);
        h.prepare();
        auto& e = nolvtest::engine (h.p());
        const auto stages = stagesOf (e);
        std::vector<double> reached (stages.size(), -1.0);

        juce::MidiBuffer midi;
        nolvtest::noteOn (midi, 0, 36, 110);
        nolvtest::noteOff (midi, sec (0.15), 36);
        juce::AudioBuffer<float> b (2, 512);
        for (int start = 0; start < sec (0.15 + 25.0); start += 512)
        {
            juce::MidiBuffer m;
            for (const auto meta : midi)
                if (meta.samplePosition >= start && meta.samplePosition < start + 512)
                    m.addEvent (meta.data, meta.numBytes, meta.samplePosition - start);
            b.clear();
            h.p().processBlock (b, m);
            const double after = (start + 512) / kRate - 0.15;
            for (size_t k = 0; k < stages.size(); ++k)
                if (reached[k] < 0.0 && after > 0.0 && stages[k].second())
                    reached[k] = after;
            if (std::all_of (reached.begin(), reached.end(), [] (double t) { return t >= 0.0; }))
                break;
        }

        char row[256];
        std::snprintf (row, sizeof row, "%3d %-20s", preset, h.p().getProgramName (preset).toRawUTF8());
        table += row;
        for (size_t k = 0; k < stages.size(); ++k)
        {
            std::snprintf (row, sizeof row, " %s %5.2f", stages[k].first, reached[k]);
            table += row;
            EXPECT_GE (reached[k], 0.0) << preset << " " << stages[k].first << ": not +0 within 25 s";
            EXPECT_LE (reached[k], 20.0) << preset << " " << stages[k].first;
        }
        table += "\n";
    }
    std::printf ("seconds after the note's end until each stage holds only +0:\n%s", table.c_str());
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, TailEnds, ::testing::Values (0, 1, 2, 3));

// Notes separated by silences of 1, 10 and 60 s, rendered with tails ending and with tails kept:
// the peak difference in every preset, at 64 and 512 samples, stays under -75 dBFS. The residues
// ended lie at -144 dBFS and below; what shows at the next note is the EQ's: a band's low
// high-pass (36 Hz in Pivot Roll) in single precision rounds its way to -82 dBFS off the same filter
// in double precision, and which way it rounds depends on the last bits of its input, so input
// that differs by one rounding step (a residue of 1e-8 ended) moves its output by up to that much.
// Measured worst: -78.2 dBFS; 14 presets come within 2 dB of -80.
// Every kSlices-th preset from first: a slice renders 73 s of sound twice per preset, and
// slices run side by side.
constexpr int kSlices = 16;

struct Slice
{
    int blockSize, first;
};

class TailsEndQuietly : public ::testing::TestWithParam<Slice>
{
};

TEST_P (TailsEndQuietly, RendersStayWithinMinus75dBOfKeptTails)
{
    const auto slice = GetParam();
    double worst = 0.0;
    int worstPreset = -1;
    for (int preset = slice.first; preset < 106; preset += kSlices)
    {
        Host ends (kRate, slice.blockSize), keeps (kRate, slice.blockSize);
        NolvEngineAccess::endTails (nolvtest::engine (keeps.p()), false);
        for (Host* h : { &ends, &keeps })
        {
            h->p().setCurrentProgram (preset);
            h->prepare();
        }
        juce::MidiBuffer midi;
        int at = 0;
        const int notes[] = { 36, 43, 31, 38 };
        const double silences[] = { 1.0, 10.0, 60.0, 1.0 };
        for (int k = 0; k < 4; ++k)
        {
            nolvtest::noteOn (midi, at, notes[k], 110);
            at += sec (0.15);
            nolvtest::noteOff (midi, at, notes[k]);
            at += sec (silences[k]);
        }
        ends.render (at, midi);
        keeps.render (at, midi);
        double peak = 0.0;
        for (size_t i = 0; i < ends.size(); ++i)
            peak = std::max ({ peak, (double) std::abs (ends.left[i] - keeps.left[i]),
                               (double) std::abs (ends.right[i] - keeps.right[i]) });
        if (peak > worst)
        {
            worst = peak;
            worstPreset = preset;
        }
        EXPECT_LT (peak, std::pow (10.0, -75.0 / 20.0)) << "preset " << preset;
    }
    std::printf ("largest difference: %.1f dBFS (preset %d)\n", worst > 0.0 ? 20.0 * std::log10 (worst) : -999.0, worstPreset);
}

std::vector<Slice> slices()
{
    std::vector<Slice> v;
    for (int blockSize : { 64, 512 })
        for (int first = 0; first < kSlices; ++first)
            v.push_back ({ blockSize, first });
    return v;
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, TailsEndQuietly, ::testing::ValuesIn (slices()),
                          [] (const auto& slice) { return "blocks" + std::to_string (slice.param.blockSize) + "_from" + std::to_string (slice.param.first); });
} // namespace
