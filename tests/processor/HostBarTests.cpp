// Where the host's bar is: an LV2 host's bar and beat within it (whichever way it counts a beat's
// fraction), a count sent as a number of any type, and the bar start a VST3 host reports (a bar
// start, or four times Ardour's bar number).
#include <gtest/gtest.h>

#include "processor/host/HostBarBeat.h"
#include "processor/host/HostBarStart.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
constexpr double kRate = 48000.0, kBpm = 120.0;
constexpr double kSamplesPerQuarter = 60.0 / kBpm * kRate;

// time:barBeat for a place in the bar: in beats, or as Ardour 7 writes it (whole beats, then the
// part of a beat in 1920ths of a quarter, as a float).
float barBeatFor (double quartersIntoBar, double quartersPerBeat, bool fractionInQuarters)
{
    const double beats = quartersIntoBar / quartersPerBeat;
    if (! fractionInQuarters)
        return (float) beats;
    const double whole = std::floor (beats + 1.0e-9);
    const double ticks = std::floor ((quartersIntoBar - whole * quartersPerBeat) * 1920.0 + 1.0e-6);
    return (float) (whole + ticks / 1920.0);
}
} // namespace

TEST (HostBarBeat, EveryReportOfAStreamIsReadAsThePlaceTheHostMeant)
{
    // A host rolling from `fromQuarter` of a song in one metre, a report at every run's start.
    // Ardour's reports are read right from the second report in a beat on (the first of a fresh
    // reader cannot show which way the host counts); a standard host's from the first.
    struct Case
    {
        const char* what;
        double beatsPerBar, beatUnit;
        bool ardour;
        int runLength;
        double fromQuarter;
    };
    const Case cases[] = {
        { "Ardour 7/8, 1024-sample runs", 7, 8, true, 1024, 0.0 },
        { "Ardour 7/8, 64-sample runs", 7, 8, true, 64, 0.0 },
        { "Ardour 7/8, 16-sample runs", 7, 8, true, 16, 0.0 },
        { "Ardour 3/8 from the middle of an eighth", 3, 8, true, 1024, 5.3 },
        { "Ardour 12/8", 12, 8, true, 1024, 0.0 },
        { "Ardour 7/16", 7, 16, true, 256, 0.0 },
        { "Ardour 7.5 eighths", 7.5, 8, true, 512, 0.0 },
        { "Ardour 7/4: beats of a quarter read either way", 7, 4, true, 1024, 0.0 },
        { "a standard host in 7/8", 7, 8, false, 1024, 0.0 },
        { "a standard host in 7/8, 64-sample runs from mid-beat", 7, 8, false, 64, 2.3 },
        { "a standard host in 6/8", 6, 8, false, 1024, 0.0 },
        { "a standard host in 2/2", 2, 2, false, 1024, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const double qpb = 4.0 / c.beatUnit, barLength = c.beatsPerBar * qpb;
        nolvhost::BarBeatReader reader;
        double worst = 0.0;
        for (int run = 0; run * c.runLength < 4 * (int) kSamplesPerQuarter * 3; ++run)
        {
            const auto frame = (int64_t) std::llround (c.fromQuarter * kSamplesPerQuarter) + (int64_t) run * c.runLength;
            const double quarters = frame / kSamplesPerQuarter;
            const double bar = std::floor (quarters / barLength + 1.0e-12);
            const double intoBar = quarters - bar * barLength;

            nolvhost::BarBeatReader::Report r;
            r.frame = frame;
            r.rolling = true;
            r.bar = (int64_t) bar;
            r.barBeat = barBeatFor (intoBar, qpb, c.ardour);
            r.quartersPerBeat = qpb;
            r.bpm = kBpm;
            const double read = reader.quartersIntoBar (r, kRate);

            if (run > 0 || ! c.ardour)
                worst = std::max (worst, std::abs (read - intoBar));
        }
        // Ardour's part of a beat comes in 1920ths of a quarter; a float holds the rest.
        EXPECT_LT (worst, 1.0 / 1920.0 + 1.0e-5);
        EXPECT_EQ (reader.countsFractionsInQuarters(), c.ardour && qpb < 1.0);
    }
}

TEST (HostBarBeat, WhatTheHostShowedHoldsAcrossJumpsAndANonsenseFractionIsReadAsBeats)
{
    nolvhost::BarBeatReader reader;
    const auto report = [] (int64_t frame, int64_t bar, float barBeat, bool rolling = true)
    {
        nolvhost::BarBeatReader::Report r;
        r.frame = frame;
        r.rolling = rolling;
        r.bar = bar;
        r.barBeat = barBeat;
        r.quartersPerBeat = 0.5;
        r.bpm = kBpm;
        return r;
    };

    // Ardour in 7/8, two reports in its first eighth: it counts the fraction in quarters.
    reader.quartersIntoBar (report (0, 0, 0.0f), kRate);
    reader.quartersIntoBar (report (2400, 0, 0.1f), kRate);
    ASSERT_TRUE (reader.countsFractionsInQuarters());

    // A locate into bar 5, a quarter and a sixteenth into the eighth of beat 3: read at once.
    EXPECT_NEAR (reader.quartersIntoBar (report (500000, 5, 3.25f), kRate), 1.75, 1.0e-9);
    // Stopped there: still read the host's way.
    EXPECT_NEAR (reader.quartersIntoBar (report (500000, 5, 3.25f, false), kRate), 1.75, 1.0e-9);
    // Half a beat or more of fraction is no quarter count of an eighth: beats.
    EXPECT_NEAR (reader.quartersIntoBar (report (500000, 5, 3.75f, false), kRate), 1.875, 1.0e-9);

    // Reports that cannot show anything leave it as it was: a stopped transport, no frame, no
    // tempo, frames going back, more frames than the beat holds.
    auto noFrame = report (0, 6, 1.0f);
    noFrame.frame.reset();
    auto noTempo = report (700000, 6, 2.3f);
    noTempo.bpm = 0.0;
    for (const auto& r : { report (600000, 6, 1.0f, false), report (600100, 6, 1.49f, false), noFrame, noTempo,
                           report (700100, 6, 2.4f), report (600000, 6, 2.45f), report (600000, 6, 2.0f), report (900000, 6, 2.45f) })
        reader.quartersIntoBar (r, kRate);
    EXPECT_TRUE (reader.countsFractionsInQuarters());

    // The host now counts in beats (the value grows twice as fast as in quarters): beats again.
    reader.quartersIntoBar (report (1000000, 9, 1.0f), kRate);
    reader.quartersIntoBar (report (1002400, 9, 1.2f), kRate);
    EXPECT_FALSE (reader.countsFractionsInQuarters());
    EXPECT_NEAR (reader.quartersIntoBar (report (1004800, 9, 1.4f), kRate), 0.7, 1.0e-6);
}

TEST (HostBarBeat, ACountIsKeptOnlyWhenItIsWholeWithin64Bits)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    constexpr auto maxCount = std::numeric_limits<int64_t>::max(), minCount = std::numeric_limits<int64_t>::min();
    struct Case
    {
        double value;
        std::optional<int64_t> count;
    };
    const Case cases[] = {
        { 0.0, 0 }, { 12.0, 12 }, { -3.0, -3 }, { 2.75, 2 }, { -0.5, -1 },
        { nan, std::nullopt }, { inf, std::nullopt }, { -inf, std::nullopt }, { 1.0e300, std::nullopt },
        { -1.0e300, std::nullopt }, { 9.3e18, std::nullopt }, { -9.3e18, std::nullopt },
        { 9223372036854775808.0, std::nullopt },                         // 2^63: one past the last count
        { -9223372036854775808.0, minCount },                            // -2^63 is a count
        { 9223372036854774784.0, (int64_t) 9223372036854774784LL },      // the largest double below 2^63
        { (double) maxCount, std::nullopt },                             // rounds up to 2^63 as a double
    };
    for (const auto& c : cases)
        EXPECT_EQ (nolvhost::wholeNumber (c.value), c.count) << c.value;
}

TEST (HostBarStart, ABarStartIsKeptAndFourTimesArdoursBarNumberBecomesItsBarsStart)
{
    // A host rolling through three bars of one metre from `fromQuarter`, reporting at every block
    // start (positions at 120 BPM, 48 kHz). Ardour's VST3 reports 4 * (bar counted from 1) and
    // rounds its positions down to 1920ths of a quarter.
    struct Case
    {
        const char* what;
        double barLength;
        bool ardour;
        int blockLength;
        double fromQuarter;
    };
    const Case cases[] = {
        { "Ardour 3/8", 1.5, true, 1024, 0.0 },   { "Ardour 5/8", 2.5, true, 64, 0.0 },
        { "Ardour 6/8", 3.0, true, 1024, 0.0 },   { "Ardour 7/8", 3.5, true, 64, 0.0 },
        { "Ardour 9/8", 4.5, true, 1024, 0.0 },   { "Ardour 12/8", 6.0, true, 64, 0.0 },
        { "Ardour 7/4", 7.0, true, 1024, 0.0 },   { "Ardour 4/4", 4.0, true, 1024, 0.0 },
        { "Ardour 7/8 from bar 9", 3.5, true, 1024, 28.0 },
        { "Ardour 5/4 from mid bar 2", 5.0, true, 1024, 7.3 },
        { "a host's bar starts in 7/8", 3.5, false, 1024, 0.0 },
        { "a host's bar starts in 7/4 from bar 2", 7.0, false, 64, 7.0 },
        { "a host's bar starts in 12/8", 6.0, false, 1024, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        nolvhost::HostBarStart reader;
        int wrong = 0;
        for (int block = 0; block * c.blockLength < 3 * c.barLength * kSamplesPerQuarter; ++block)
        {
            const double exact = c.fromQuarter + block * c.blockLength / kSamplesPerQuarter;
            const double ppq = c.ardour ? std::floor (exact * 1920.0) / 1920.0 : exact;
            const double bar = std::floor (exact / c.barLength + 1.0e-12);
            const double reported = c.ardour ? 4.0 * (bar + 1.0) : bar * c.barLength;
            if (std::abs (reader.barStart (ppq, reported, c.barLength) - bar * c.barLength) > 1.0e-9)
                ++wrong;
        }
        EXPECT_EQ (wrong, 0);
        EXPECT_EQ (reader.barsCountedInFours(), c.ardour);
    }
}

TEST (HostBarStart, AHostsBarStartsAcrossAMetreChangeAreKept)
{
    // Two bars of 4/4, then 7/4 from quarter 8: bar starts 0, 4, 8, 15, 22. The value 8 fits as
    // four times bar 2 of a song in 7/4 throughout, the way Ardour's would, and must still stand.
    nolvhost::HostBarStart reader;
    const double starts[] = { 0.0, 4.0, 8.0, 15.0, 22.0, 29.0 };
    for (double ppq = 0.0; ppq < 29.0; ppq += 0.125)
    {
        double start = 0.0, length = 4.0;
        for (size_t i = 0; i + 1 < std::size (starts); ++i)
            if (ppq >= starts[i])
            {
                start = starts[i];
                length = starts[i + 1] - starts[i];
            }
        ASSERT_EQ (reader.barStart (ppq, start, length), start) << "at quarter " << ppq;
    }
    EXPECT_FALSE (reader.barsCountedInFours());
}

TEST (HostBarStart, ArdoursBarLinesAreCarriedAcrossAMetreChangeAndJumpsWithinIt)
{
    // Two bars of 4/4, then another metre from quarter 8. In 7/4 the values 12, 16, ... also fit
    // as bar starts for much of each bar: the carried bar line must still win.
    for (const double later : { 3.5, 7.0 })
    {
        SCOPED_TRACE ("then bars of " + std::to_string (later) + " quarters");
        const auto barAt = [later] (double q)
        {
            struct Bar { double index, start, length; };
            if (q < 8.0)
                return Bar { std::floor (q / 4.0), std::floor (q / 4.0) * 4.0, 4.0 };
            const double n = std::floor ((q - 8.0) / later);
            return Bar { 2.0 + n, 8.0 + n * later, later };
        };
        nolvhost::HostBarStart reader;
        const auto play = [&] (double from, double to)
        {
            int wrong = 0;
            for (double exact = from; exact < to; exact += 1024 / kSamplesPerQuarter)
            {
                const auto bar = barAt (exact);
                const double ppq = std::floor (exact * 1920.0) / 1920.0;
                if (std::abs (reader.barStart (ppq, 4.0 * (bar.index + 1.0), bar.length) - bar.start) > 1.0e-9)
                    ++wrong;
            }
            return wrong;
        };

        EXPECT_EQ (play (0.0, 40.0), 0) << "rolling from the start through the change";
        EXPECT_EQ (play (57.3, 70.0), 0) << "a jump within the later metre";
        EXPECT_EQ (play (1.0, 30.0), 0) << "a loop back into 4/4 and through the change again";
        EXPECT_TRUE (reader.barsCountedInFours());
    }
}
