// The transport of a host that reports its position only when it changes (an LV2 host): its metre
// in whole numbers, the carry on its own, and the clip of a processor made as an LV2 instance,
// rendered against a host that reports every block.
#include <gtest/gtest.h>

#include "processor/host/HostMetre.h"
#include "processor/host/HostPositionCarry.h"
#include "tests/TestSupport.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace
{
using PositionInfo = juce::AudioPlayHead::PositionInfo;

// Builds a host report at frame 1000 of a 48 kHz song. An empty ppq, tempo or bar start stays
// absent from the report, which is how the rows describe a host that leaves a field out; the metre
// is always there and is 4/4 unless given.
PositionInfo report (bool playing, juce::Optional<double> ppq, juce::Optional<double> bpm,
                     juce::Optional<double> barStart = {}, int numerator = 4, int denominator = 4)
{
    PositionInfo p;
    p.setIsPlaying (playing);
    p.setPpqPosition (ppq);
    p.setBpm (bpm);
    p.setPpqPositionOfLastBarStart (barStart);
    p.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
    // The expected sample counts below build on this 1000: ten further runs of 64 samples give
    // 1640. The seconds are the same place, so both must move together.
    p.setTimeInSamples (1000);
    p.setTimeInSeconds (1000 / 48000.0);
    // A bar count goes only with a bar start. The report without a musical position therefore
    // expects no count after the carry either, while the others start from bar 0.
    p.setBarCount (barStart.hasValue() ? juce::Optional<juce::int64> (0) : juce::nullopt);
    return p;
}
} // namespace

TEST (HostPositionCarry, MovesTheLastReportOnByEachRunUntilTheNext)
{
    struct Case
    {
        const char* what;
        PositionInfo first;
        int runsAfter, runLength;
        // The tempo for reports that have none. Rows with a tempo of 120 and a fallback of 90
        // would show the wrong one in use: 640 samples are 640/24000 of a quarter at 120 BPM, but
        // 640/32000 at 90.
        double fallbackBpm;
        juce::Optional<double> ppq, barStart;   // expected in the run after runsAfter runs
        juce::int64 samples;
        // Moves up by one for each bar line crossed. In the 4/4 row 150 runs of 512 samples are
        // 3.2 quarters, so 3.5 becomes 6.7: past the line at 4, in bar 1. In the 7/8 row 36000
        // samples are 1.5 quarters, so 3.0 becomes 4.5, past the line at 3.5.
        juce::Optional<juce::int64> barCount;
    };
    // 48 kHz: 120 BPM moves 1/400 quarter per sample.
    const Case cases[] = {
        { "playing at 120 BPM", report (true, 1.0, 120.0, 0.0), 10, 64, 90.0, 1.0 + 640 / 24000.0, 0.0, 1640, 0 },
        { "across two bars of 4/4", report (true, 3.5, 120.0, 0.0), 150, 512, 90.0, 3.5 + 76800 / 24000.0, 4.0, 77800, 1 },
        { "bars of 7/8", report (true, 3.0, 120.0, 0.0, 7, 8), 9, 4000, 90.0, 4.5, 3.5, 37000, 1 },
        { "no tempo in the report: the last known", report (true, 2.0, {}, 0.0), 4, 1200, 60.0, 2.1, 0.0, 5800, 0 },
        { "no musical position: samples alone", report (true, {}, 120.0), 3, 100, 120.0, {}, {}, 1300, {} },
        { "stopped: held still", report (false, 5.0, 120.0, 4.0), 20, 512, 120.0, 5.0, 4.0, 1000, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        nolvhost::HostPositionCarry carry;
        // The run that brings a report starts at the reported place, so nothing is added yet. Its
        // length counts from the next run on.
        auto pos = carry.positionForRun (c.first, c.runLength, 48000.0, c.fallbackBpm);
        ASSERT_TRUE (pos.hasValue());
        EXPECT_EQ (pos->getPpqPosition(), c.first.getPpqPosition()) << "the reporting run sees the report as sent";

        // An empty argument is a run without news. The loop makes all but one of the runsAfter
        // calls and the call after it makes the last, so the position checked lies runsAfter *
        // runLength samples past the report.
        for (int i = 1; i < c.runsAfter; ++i)
            ASSERT_TRUE (carry.positionForRun ({}, c.runLength, 48000.0, c.fallbackBpm).hasValue());
        pos = carry.positionForRun ({}, c.runLength, 48000.0, c.fallbackBpm);

        ASSERT_TRUE (pos.hasValue());
        EXPECT_EQ (pos->getIsPlaying(), c.first.getIsPlaying());
        EXPECT_EQ (pos->getPpqPosition().hasValue(), c.ppq.hasValue());
        // The tolerance check reads both values, so it runs only where a position is expected. The
        // line above has already compared whether each is there.
        if (c.ppq.hasValue())
        {
            EXPECT_NEAR (*pos->getPpqPosition(), *c.ppq, 1.0e-9);
        }
        // Compared exactly: the bar starts expected here, such as 3.5 and 4.0, are exact as
        // doubles, unlike the position, which is given a tolerance.
        EXPECT_EQ (pos->getPpqPositionOfLastBarStart(), c.barStart);
        EXPECT_EQ (pos->getTimeInSamples(), juce::Optional<juce::int64> (c.samples));
        EXPECT_NEAR (*pos->getTimeInSeconds(), c.samples / 48000.0, 1.0e-9);
        EXPECT_EQ (pos->getBarCount(), c.barCount);
    }
}

TEST (HostPositionCarry, ANewReportReplacesTheCarriedOneAndResetForgetsIt)
{
    nolvhost::HostPositionCarry carry;
    EXPECT_FALSE (carry.positionForRun ({}, 64, 48000.0, 120.0).hasValue()) << "no report yet: no position";

    carry.positionForRun (report (true, 0.0, 120.0, 0.0), 512, 48000.0, 120.0);
    carry.positionForRun ({}, 512, 48000.0, 120.0);

    // The host jumps and stops: the report wins, and the stop holds over the runs without news.
    carry.positionForRun (report (false, 16.0, 140.0, 16.0), 512, 48000.0, 120.0);
    // Had the earlier playing report still counted, this run would be playing and past quarter 16.
    const auto after = carry.positionForRun ({}, 512, 48000.0, 120.0);
    ASSERT_TRUE (after.hasValue());
    EXPECT_FALSE (after->getIsPlaying());
    EXPECT_EQ (after->getPpqPosition(), juce::Optional<double> (16.0));
    // 140 is the report's own tempo; the fallback passed with each run is 120, so the two cannot
    // be confused.
    EXPECT_EQ (after->getBpm(), juce::Optional<double> (140.0));

    // After a reset the carry answers as a new one does: no position until the next report.
    carry.reset();
    EXPECT_FALSE (carry.positionForRun ({}, 64, 48000.0, 120.0).hasValue());
}

TEST (HostPositionCarry, WildReportsStayFiniteAndLeaveTheBarCountAlone)
{
    // A host's garbage must not reach an overflowing integer conversion or turn into NaN. A bar
    // count that cannot move on within 64 bits is left out of the carried position rather than
    // wrapped round to a negative one.
    constexpr auto lastFrame = std::numeric_limits<juce::int64>::max();
    constexpr auto lastBar = std::numeric_limits<juce::int64>::max();
    struct Case
    {
        const char* what;
        double ppq, barStart, bpm;
        // frameAfter is the frame expected one run of 512 samples later: 1512 from 1000. The frame
        // row starts 100 below the largest count, where adding 512 would overflow, so its count is
        // held where it was.
        juce::int64 frame, frameAfter, bars;
        juce::Optional<juce::int64> barsAfter;
    };
    // At 120 BPM the run adds 512/24000, about 0.021 quarters. From 3.999 that crosses the line at
    // 4, so lastBar - 1 becomes lastBar, and lastBar itself has no successor and gives no count. A
    // position of 1.0e6 is 250000 bars past its bar start, far more than the 3 left. Rows with
    // unusable positions or tempos keep bar 0, yet their frames still move on.
    const Case cases[] = {
        { "far ahead of its bar start", 1.0e300, 0.0, 120.0, 1000, 1512, 0, 0 },
        { "bar start ahead of the position", 0.0, 1.0e12, 120.0, 1000, 1512, 0, 0 },
        { "infinite tempo", 1.0, 0.0, HUGE_VAL, 1000, 1512, 0, 0 },
        { "negative tempo", 1.0, 0.0, -120.0, 1000, 1512, 0, 0 },
        { "NaN position", std::nan (""), 0.0, 120.0, 1000, 1512, 0, 0 },
        { "the last frame count", 1.0, 0.0, 120.0, lastFrame - 100, lastFrame - 100, 0, 0 },
        { "a bar into the last bar count", 3.999, 0.0, 120.0, 1000, 1512, lastBar - 1, lastBar },
        { "a bar past the last bar count", 3.999, 0.0, 120.0, 1000, 1512, lastBar, {} },
        { "many bars past it", 1.0e6, 0.0, 120.0, 1000, 1512, lastBar - 3, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        nolvhost::HostPositionCarry carry;
        // The row lists the bar start before the tempo, while report takes the tempo first.
        // Swapping these two doubles would still compile.
        auto first = report (true, c.ppq, c.bpm, c.barStart);
        first.setTimeInSamples (c.frame);
        first.setBarCount (c.bars);
        carry.positionForRun (first, 512, 48000.0, 120.0);
        const auto pos = carry.positionForRun ({}, 512, 48000.0, 120.0);
        ASSERT_TRUE (pos.hasValue());
        EXPECT_EQ (pos->getBarCount(), c.barsAfter);
        EXPECT_EQ (pos->getTimeInSamples(), juce::Optional<juce::int64> (c.frameAfter));
    }
}

TEST (HostMetre, AnLv2HostsMetreIsTheSameBarInWholeNumbersOrNone)
{
    // beatsPerBar is a float in a time:Position, the beat unit an integer; the play head carries
    // two integers. The bar must stay exactly as long as the host's.
    struct Case
    {
        const char* what;
        double beatsPerBar, beatUnit;
        // Empty where the bar has no exact form in two positive ints.
        std::optional<nolvhost::WholeMetre> metre;
    };
    // A fractional count is made whole by doubling both numbers, which leaves the bar's length
    // alone: 7.5/8 becomes 15/16. The float nearest 7.3 is 7654605 / 2^20, so the beat unit 8
    // grows to 8 * 2^20 = 8388608. A count of 1.0e-30 would need a beat unit far beyond an int
    // before it became whole.
    const Case cases[] = {
        { "4/4", 4.0, 4.0, nolvhost::WholeMetre { 4, 4 } },
        { "7/8", 7.0, 8.0, nolvhost::WholeMetre { 7, 8 } },
        { "7.5 eighths", 7.5, 8.0, nolvhost::WholeMetre { 15, 16 } },
        { "half a quarter", 0.5, 4.0, nolvhost::WholeMetre { 1, 8 } },
        { "a float count (7.3)", (double) 7.3f, 8.0, nolvhost::WholeMetre { 7654605, 8388608 } },
        { "no beats", 0.0, 4.0, std::nullopt },
        { "negative beats", -3.0, 4.0, std::nullopt },
        { "NaN beats", std::nan (""), 4.0, std::nullopt },
        { "infinite beats", HUGE_VAL, 4.0, std::nullopt },
        { "more beats than an int holds", 1.0e30, 4.0, std::nullopt },
        { "too small a count to make whole", 1.0e-30, 4.0, std::nullopt },
        { "no beat unit", 3.0, 0.0, std::nullopt },
        { "a negative beat unit", 3.0, -4.0, std::nullopt },
        { "a fractional beat unit", 3.0, 4.5, std::nullopt },
        { "a beat unit beyond int", 3.0, 1.0e30, std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto metre = nolvhost::wholeMetre (c.beatsPerBar, c.beatUnit);
        // An assertion that ends the test, since the lines below read both metres.
        ASSERT_EQ (metre.has_value(), c.metre.has_value());
        if (! metre.has_value())
            continue;
        EXPECT_EQ (metre->numerator, c.metre->numerator);
        EXPECT_EQ (metre->denominator, c.metre->denominator);
        // Exact equality on purpose: a rounded bar length would add up over a song. For 7.5
        // eighths both sides are 3.75 quarters.
        EXPECT_EQ (metre->quartersPerBar(), c.beatsPerBar * 4.0 / c.beatUnit);
    }
}

//==============================================================================
namespace
{
// A processor made as the given plug-in format would make it.
std::unique_ptr<nolvtest::Host> hostAs (juce::AudioProcessor::WrapperType type, int blockSize)
{
    // JUCE hands this type to the next processor constructed, so it must be set before the Host
    // makes its processor. It is put back afterwards so that processors made later do not take on
    // this format.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto host = std::make_unique<nolvtest::Host> (48000.0, blockSize);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    host->set ("clipOn", 1.0f);
    return host;
}

struct Transport
{
    double bpm, ppq;
    int numerator, denominator;
};

// Puts the transport on the test's play head. Call it before rendering, and with the same values
// for hosts whose output is to be compared.
void start (nolvtest::Host& h, const Transport& t)
{
    h.playHead.playing = true;
    h.playHead.bpm = t.bpm;
    h.playHead.ppq = t.ppq;
    h.playHead.numerator = t.numerator;
    h.playHead.denominator = t.denominator;
}
} // namespace

// Two equal LV2 instances play the same transport, one told its position once and the other in
// every block. The second is the reference, so any drift in the carried position shows as a
// difference between the two.
TEST (Lv2Transport, TheClipFollowsTheHostBetweenItsReportsAsWithAReportEveryBlock)
{
    // bypassed: the host bypasses the plug-in for the second half of the first bar (bypassed runs
    // are runs of the host's transport too).
    struct Case { int blockSize; Transport transport; bool bypassed; };
    // At 93 BPM a quarter is about 30967.74 samples, so beats fall between samples, and quarter
    // 5.5 lies 2 quarters into the second bar of 7/8. Blocks of 512 do not divide the 24000
    // samples of a quarter at 120 BPM, so beats fall inside blocks.
    const Case cases[] = {
        { 64, { 120.0, 0.0, 4, 4 }, false },
        { 96, { 120.0, 0.0, 4, 4 }, false },
        { 512, { 120.0, 0.0, 4, 4 }, false },
        { 64, { 93.0, 5.5, 7, 8 }, false },
        { 512, { 120.0, 0.0, 4, 4 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("block " + std::to_string (c.blockSize) + ", " + std::to_string (c.transport.bpm) + " BPM from quarter "
                      + std::to_string (c.transport.ppq) + (c.bypassed ? ", bypassed for half a bar" : ""));
        auto lv2 = hostAs (juce::AudioProcessor::wrapperType_LV2, c.blockSize);
        auto everyBlock = hostAs (juce::AudioProcessor::wrapperType_LV2, c.blockSize);
        start (*lv2, c.transport);
        start (*everyBlock, c.transport);

        // Four quarters in samples, 96000 at 120 BPM, whatever the metre. It is used only to place
        // the bypass, and the bypassed row is in 4/4.
        const int bar = lv2->samples (4.0 * 60.0 / c.transport.bpm);
        bool bypass = false;
        // Both hosts read the one bypass flag by reference, so setting it before a block switches
        // whichever is rendering. The host pointer is captured by value because the loop variable
        // is gone by the time the call is made.
        for (auto* h : { lv2.get(), everyBlock.get() })
            h->blockCall = [&bypass, h] (juce::AudioBuffer<float>& b, juce::MidiBuffer& m)
            {
                if (bypass)
                    h->p().processBlockBypassed (b, m);
                else
                    h->p().processBlock (b, m);
            };
        // Decided by where a block starts: with 512-sample blocks and a bar of 96000, the blocks
        // starting from 48128 to 95744 are bypassed.
        const auto bypassAt = [&] (int blockStart) { bypass = c.bypassed && blockStart >= bar / 2 && blockStart < bar; };

        // Two and a half bars rolling: the LV2 host reports in the first block only.
        const int rolling = lv2->samples (2.5 * 4.0 * 60.0 / c.transport.bpm);
        lv2->render (rolling, {}, [&] (int blockStart)
        {
            lv2->playHead.hasPosition = blockStart == 0;
            bypassAt (blockStart);
        });
        everyBlock->render (rolling, {}, bypassAt);
        // The renders after the stop do not call bypassAt, so a flag left set would bypass them as
        // well.
        bypass = false;

        EXPECT_EQ (lv2->p().shared().clipPlayState.load(), 2) << "following the host";
        EXPECT_EQ (lv2->p().shared().clipTick.load(), everyBlock->p().shared().clipTick.load());
        // Guards the comparison below, which two silent outputs would also pass. Only the second
        // half is measured, so the clip must still sound long after the single report.
        EXPECT_GT (nolvtest::rms (lv2->left, (size_t) rolling / 2, (size_t) rolling), 1.0e-3) << "the clip sounds";
        // No tolerance: a note one sample early or late fails.
        ASSERT_EQ (lv2->left, everyBlock->left) << "the same notes at the same samples";

        // The host stops: one report, then none. The clip stays stopped like the other's.
        lv2->playHead.playing = everyBlock->playHead.playing = false;
        const int stopped = lv2->samples (1.0);
        // The blocks after the first have no report, so they must carry the stop and not go back
        // to rolling.
        lv2->render (stopped, {}, [&] (int blockStart) { lv2->playHead.hasPosition = blockStart == 0; });
        everyBlock->render (stopped);
        EXPECT_EQ (lv2->p().shared().clipPlayState.load(), 0);
        EXPECT_EQ (lv2->p().shared().clipTick.load(), -1);
        EXPECT_EQ (lv2->left, everyBlock->left);
    }
}

TEST (Lv2Transport, OtherFormatsTakeABlockWithoutAPositionAsStopped)
{
    // A VST3 host reports every block: one without a position is a stopped transport.
    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone })
    {
        auto h = hostAs (type, 64);
        start (*h, { 120.0, 0.0, 4, 4 });
        // Half a second is 375 blocks of 64. The first reports a playing transport and the other
        // 374 have no position, so a carry like the LV2 one would leave the clip playing at the
        // end.
        h->render (h->samples (0.5), {}, [&] (int blockStart) { h->playHead.hasPosition = blockStart == 0; });
        EXPECT_EQ (h->p().shared().clipPlayState.load(), 0);
    }
}
