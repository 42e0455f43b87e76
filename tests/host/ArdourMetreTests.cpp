// The built bundles fed the transport as Ardour 7.3 gives it, in metres of eighths and of
// quarters, at runs of 64 and 1024 samples, rolling from the first bar at 120 BPM. The clip is a
// bar whose four quarters each rest on another sixteenth (the first, the second, the third and the
// fourth of the quarter), so every bar heard sixteenth by sixteenth shows where the plug-in put
// the bar line, to the sixteenth and to the whole quarter: a bar shorter than four quarters cuts
// the clip, a longer one starts it again.
//
// What Ardour 7.3 sends, as logged from it (one metre set at bar 1, 48 kHz):
// - LV2: a time:Position at the start of every run while rolling, not only on a change: frame
//   (Long), speed (Float), bar counted from 0 (Long), barBeat (Float) as whole beats of the metre
//   plus the part of a beat in quarter notes in 1920ths (in 7/8: 0.3411 at frame 8192, 1.0120 at
//   12288, 2.0240 at 24576), beatUnit (Int), beatsPerBar and beatsPerMinute (Float).
// - VST3: the position in quarter notes rounded down to 1920ths, the metre, the tempo, and as
//   the last bar start four times the bar number counted from 1 (4.0 all through the first bar,
//   8.0 through the second, in any metre).
#include <gtest/gtest.h>

#include "tests/host/HostLoading.h"
#include "tests/host/Lv2DirectHost.h"
#include "tests/host/PluginStateEdit.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace nolvlv2;

namespace
{
struct Metre
{
    int numerator, denominator;
    double barLength() const { return numerator * 4.0 / denominator; }
};

struct Case
{
    Metre metre;
    int runLength;
};
std::ostream& operator<< (std::ostream& os, const Case& c)
{
    return os << c.metre.numerator << "/" << c.metre.denominator << " in runs of " << c.runLength;
}

std::string caseName (const ::testing::TestParamInfo<Case>& info)
{
    const auto& c = info.param;
    return std::to_string (c.metre.numerator) + "_" + std::to_string (c.metre.denominator) + "_Runs"
           + std::to_string (c.runLength);
}

const auto kCases = ::testing::Values (Case { { 3, 8 }, 64 }, Case { { 3, 8 }, 1024 }, Case { { 5, 8 }, 64 },
                                       Case { { 5, 8 }, 1024 }, Case { { 6, 8 }, 64 }, Case { { 6, 8 }, 1024 },
                                       Case { { 7, 8 }, 64 }, Case { { 7, 8 }, 1024 }, Case { { 9, 8 }, 64 },
                                       Case { { 9, 8 }, 1024 }, Case { { 12, 8 }, 64 }, Case { { 12, 8 }, 1024 },
                                       Case { { 7, 4 }, 64 }, Case { { 7, 4 }, 1024 }, Case { { 4, 4 }, 1024 });

// Sixteenth notes of A1 on every step but one in each quarter: the first step of the first
// quarter, the second of the second, the third of the third, the fourth of the fourth.
constexpr int kRestSteps[] = { 0, 5, 10, 15 };

juce::String restEachQuarterElsewhere()
{
    juce::StringArray notes;
    for (int step = 0; step < 16; ++step)
        if (std::find (std::begin (kRestSteps), std::end (kRestSteps), step) == std::end (kRestSteps))
            notes.add (juce::String (step * 24) + ".24.33.90.0");
    return "v3|1|0|" + notes.joinIntoString (";");
}

// That clip, Clip On and the shortest release in the plug-in's own state: a rest is silence.
void clipAndClipOn (juce::XmlElement& state)
{
    state.setAttribute ("clipData", restEachQuarterElsewhere());
    if (auto* clipOn = state.getChildByAttribute ("id", "clipOn"))
        clipOn->setAttribute ("value", 1.0);
    if (auto* release = state.getChildByAttribute ("id", "release"))
        release->setAttribute ("value", 0.001);
}

// Where Ardour's transport is at a frame, with one metre from the start.
struct ArdourPosition
{
    int64_t bar;          // counted from 0
    double quarters;      // from the start
    double intoBar;       // quarters from the bar line
};

ArdourPosition ardourAt (int64_t frame, const Metre& metre)
{
    const double quarters = (double) frame / kSamplesPerQuarter;
    const auto bar = (int64_t) std::floor (quarters / metre.barLength() + 1.0e-12);
    return { bar, quarters, quarters - (double) bar * metre.barLength() };
}

// Ardour's time:Position for its LV2.
Report ardourLv2Report (int64_t frame, const Metre& metre)
{
    const auto p = ardourAt (frame, metre);
    const double quartersPerBeat = 4.0 / metre.denominator;
    const double beats = std::floor (p.intoBar / quartersPerBeat + 1.0e-12);
    const double ticks = std::floor ((p.intoBar - beats * quartersPerBeat) * 1920.0 + 1.0e-6);
    Report r;
    r.frame = frame;
    r.speed = 1.0f;
    r.bar = p.bar;
    r.barBeat = (float) (beats + ticks / 1920.0);
    r.beatsPerBar = (float) metre.numerator;
    r.beatUnit = metre.denominator;
    return r;
}

// Ardour's process context for its VST3.
class ArdourVst3PlayHead final : public juce::AudioPlayHead
{
public:
    explicit ArdourVst3PlayHead (Metre m) : metre (m) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        const auto p = ardourAt (frame, metre);
        PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (frame);
        info.setTimeInSeconds ((double) frame / kRate);
        info.setBpm (kBpm);
        info.setTimeSignature (TimeSignature { metre.numerator, metre.denominator });
        info.setPpqPosition (std::floor (p.quarters * 1920.0) / 1920.0);
        info.setPpqPositionOfLastBarStart (4.0 * (double) (p.bar + 1));
        return info;
    }

    int64_t frame = 0;

private:
    Metre metre;
};

// Rolling long enough for three bars and twelve quarters.
int rollingSamples (const Metre& metre)
{
    return (int) (std::max (3.0 * metre.barLength(), 12.0) * kSamplesPerQuarter);
}

// Each whole bar as its sixteenths, R where one is a rest (more than 10 dB below the loudest
// sixteenth: the echoes of the sound a new instance plays fill a rest to about 17 dB below) and
// n where it sounds (within about 1 dB of the loudest).
std::vector<std::string> barsHeard (const std::vector<float>& out, const Metre& metre)
{
    const auto sixteenth = (size_t) (kSamplesPerQuarter / 4.0);
    const auto perBar = (size_t) std::llround (metre.barLength() * 4.0);
    std::vector<double> levels;
    for (size_t from = 0; from + sixteenth <= out.size(); from += sixteenth)
        levels.push_back (rms (out, from, from + sixteenth));
    const double loudest = *std::max_element (levels.begin(), levels.end());

    std::vector<std::string> bars;
    for (size_t b = 0; (b + 1) * perBar <= levels.size(); ++b)
    {
        std::string heard;
        for (size_t s = b * perBar; s < (b + 1) * perBar; ++s)
            heard += levels[s] < loudest * 0.316 ? 'R' : 'n';
        bars.push_back (heard);
    }
    return bars;
}

// What every bar must sound like: the clip from its start, cut or started again at 16 sixteenths.
std::string barExpected (const Metre& metre)
{
    std::string expected;
    for (int s = 0; s < (int) std::llround (metre.barLength() * 4.0); ++s)
        expected += std::find (std::begin (kRestSteps), std::end (kRestSteps), s % 16) != std::end (kRestSteps) ? 'R' : 'n';
    return expected;
}

void expectEveryBarOnItsBarLine (const std::vector<float>& out, const Metre& metre)
{
    const auto bars = barsHeard (out, metre);
    ASSERT_GE (bars.size(), 3u);
    const auto expected = barExpected (metre);
    std::string all;
    int wrong = 0;
    for (const auto& bar : bars)
    {
        all += (all.empty() ? "" : " / ") + bar;
        wrong += bar != expected ? 1 : 0;
    }
    EXPECT_EQ (wrong, 0) << "every bar should be " << expected << ", heard " << all;
}

class ArdourMetre : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (ArdourMetre, TheLv2ClipStartsOnEveryBarLineAndEndsWithTheBar)
{
    const auto* descriptor = builtDescriptor();
    ASSERT_NE (descriptor, nullptr);
    const auto c = GetParam();

    Lv2Host host (*descriptor, c.runLength);
    ASSERT_TRUE (host.valid());
    ASSERT_TRUE (host.editState (clipAndClipOn));

    const int total = rollingSamples (c.metre);
    for (int frame = 0; frame < total; frame += c.runLength)
    {
        const auto report = ardourLv2Report (frame, c.metre);
        host.run (c.runLength, &report);
    }
    expectEveryBarOnItsBarLine (host.rendered, c.metre);
}

TEST_P (ArdourMetre, TheVst3ClipStartsOnEveryBarLineAndEndsWithTheBar)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    const auto c = GetParam();

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    const auto edited = withPluginState (state, true, clipAndClipOn);
    ASSERT_FALSE (edited.isEmpty());
    plugin->setStateInformation (edited.getData(), (int) edited.getSize());

    ArdourVst3PlayHead head (c.metre);
    plugin->setPlayHead (&head);
    plugin->prepareToPlay (kRate, c.runLength);
    juce::AudioBuffer<float> buffer (2, c.runLength);
    juce::MidiBuffer midi;
    std::vector<float> out;
    const int total = rollingSamples (c.metre);
    for (int frame = 0; frame < total; frame += c.runLength)
    {
        head.frame = frame;
        buffer.clear();
        plugin->processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + c.runLength);
    }
    plugin->releaseResources();
    plugin->setPlayHead (nullptr);
    expectEveryBarOnItsBarLine (out, c.metre);
}

INSTANTIATE_TEST_SUITE_P (Metres, ArdourMetre, kCases, caseName);
