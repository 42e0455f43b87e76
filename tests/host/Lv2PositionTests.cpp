// The built LV2 plug-in driven through its C interface by a host that sends a time:Position only
// when its transport changes, as the common LV2 hosts do: the position at the start, then runs
// without one until the transport stops. Compared with a host that sends one in every run, in 4/4
// and in a metre of 7.5 eighths (LV2 counts beats in a bar as a float). And reports no host
// should send, which must leave the plug-in playing.
#include <gtest/gtest.h>

#include "tests/host/Lv2DirectHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

using namespace nolvlv2;

namespace
{
// Where the host's transport is at the start of a run.
struct Transport
{
    bool rolling = false;
    int64_t frame = 0;
    double quarters = 0.0;   // from bar 0 beat 0
    float beatsPerBar = 4.0f;
    int32_t beatUnit = 4;

    void advance (int n)
    {
        if (! rolling)
            return;
        frame += n;
        quarters += n / kSamplesPerQuarter;
    }

    Report report() const
    {
        const double quartersPerBeat = 4.0 / beatUnit, barLength = beatsPerBar * quartersPerBeat;
        const auto bar = (int64_t) std::floor (quarters / barLength);
        Report r;
        r.frame = frame;
        r.speed = rolling ? 1.0f : 0.0f;
        r.bar = bar;
        r.barBeat = (float) ((quarters - (double) bar * barLength) / quartersPerBeat);
        r.beatsPerBar = beatsPerBar;
        r.beatUnit = beatUnit;
        return r;
    }
};

void run (Lv2Host& host, int n, const Transport& transport, bool report, const char* parameter = nullptr, float value = 0.0f)
{
    const auto position = transport.report();
    host.run (n, report ? &position : nullptr, parameter, value);
}

struct Case
{
    int blockSize;
    double startQuarters;   // where the transport starts rolling
    float beatsPerBar = 4.0f;
    int32_t beatUnit = 4;
};

class Lv2Position : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (Lv2Position, TheClipPlaysBetweenReportsAsWithOneEveryRunAndStopsWithTheTransport)
{
    const auto* descriptor = builtDescriptor();
    ASSERT_NE (descriptor, nullptr) << dlerror();
    const auto c = GetParam();

    Lv2Host onChange (*descriptor, c.blockSize), everyRun (*descriptor, c.blockSize);
    ASSERT_TRUE (onChange.valid() && everyRun.valid());

    // Two bars and a half rolling with the clip on, then the transport stops and 1.5 s pass.
    const int rollingSamples = (int) (2.5 * 4.0 * kSamplesPerQuarter);
    const int stoppedSamples = (int) (1.5 * kRate);
    Transport transport { true, (int64_t) std::llround (c.startQuarters * kSamplesPerQuarter), c.startQuarters,
                          c.beatsPerBar, c.beatUnit };
    bool stopReported = false;
    for (int done = 0; done < rollingSamples + stoppedSamples; done += c.blockSize)
    {
        const bool first = done == 0;
        if (done >= rollingSamples && transport.rolling)
            transport.rolling = false;
        const bool changed = first || (! transport.rolling && ! stopReported);
        stopReported = stopReported || ! transport.rolling;

        run (onChange, c.blockSize, transport, changed, first ? "clipOn" : nullptr, 1.0f);
        run (everyRun, c.blockSize, transport, true, first ? "clipOn" : nullptr, 1.0f);
        transport.advance (c.blockSize);
    }

    // Each beat sounds: the clip's notes are the sixteenths after every beat.
    const auto beat = (size_t) kSamplesPerQuarter;
    for (size_t b = 0; b < 10; ++b)
        EXPECT_GT (rms (onChange.rendered, b * beat, (b + 1) * beat), 1.0e-2) << "beat " << b << " is silent";

    // On the same sixteenths as with a report every run: 10 ms windows of equal level.
    const size_t window = 480;
    double loudest = 0.0, worst = 0.0;
    for (size_t w = 0; w + window <= everyRun.rendered.size(); w += window)
    {
        const double a = rms (onChange.rendered, w, w + window), b = rms (everyRun.rendered, w, w + window);
        loudest = std::max (loudest, b);
        worst = std::max (worst, std::abs (a - b));
    }
    EXPECT_LT (worst, 0.02 * loudest) << "loudest window " << loudest;

    // A transport that starts mid-sixteenth on a note catches it at once; one that starts on a
    // beat starts with the rest there (beats counted from the bar's start).
    const double firstSixteenth = rms (onChange.rendered, 0, 2000);
    const double barLength = c.beatsPerBar * 4.0 / c.beatUnit;
    const bool onANote = std::fmod (c.startQuarters - std::floor (c.startQuarters / barLength) * barLength, 1.0) >= 0.25;
    if (onANote)
        EXPECT_GT (firstSixteenth, 1.0e-2);
    else
        EXPECT_LT (firstSixteenth, 1.0e-3);

    // Stopped: after a second only the echoes' tail is left, more than 30 dB below the playing
    // clip (the clip going on would keep its level).
    const auto end = onChange.rendered.size();
    EXPECT_LT (rms (onChange.rendered, end - (size_t) (kRate / 2), end),
               rms (onChange.rendered, 0, (size_t) rollingSamples) / 31.6);
}

INSTANTIATE_TEST_SUITE_P (Bundles, Lv2Position,
                          ::testing::Values (Case { 64, 0.0 }, Case { 512, 0.0 }, Case { 96, 0.0 }, Case { 64, 14.5 },
                                             Case { 64, 3.75, 7.5f, 8 }, Case { 512, 0.0, 7.5f, 8 }),
                          [] (const auto& info)
                          {
                              const auto& c = info.param;
                              return "Block" + std::to_string (c.blockSize)
                                     + (c.startQuarters == 14.5 ? "FromBar4Beat3AndAHalf" : c.startQuarters > 0.0 ? "FromBar2" : "FromTheStart")
                                     + (c.beatsPerBar == 4.0f ? "" : "InSevenAndAHalfEighths");
                          });

// Reports no host should send, each once while the transport rolls, then runs without news:
// nothing overflows (the sanitizer build stops at a float-to-integer cast or a signed sum that
// does: a bar or frame sent as a Float or Double of NaN, an infinity or beyond 64 bits among
// them), the output stays finite, and a sane report afterwards has the clip following the host
// again.
TEST (Lv2PositionReports, WildOnesLeaveTheOutputFiniteAndTheNextSaneOneIsFollowed)
{
    const auto* descriptor = builtDescriptor();
    ASSERT_NE (descriptor, nullptr) << dlerror();
    constexpr auto lastBar = std::numeric_limits<int64_t>::max();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    // A bar or a frame sent as a Float or Double atom of any value.
    const auto bar = [] (Number type, double value)
    {
        Report r { 0, 1.0f, 0, 0.5f, 4.0f, 4 };
        r.barType = type;
        r.barValue = value;
        return r;
    };
    const auto frame = [] (Number type, double value)
    {
        Report r { 0, 1.0f, 3, 0.5f, 4.0f, 4 };
        r.frameType = type;
        r.frameValue = value;
        return r;
    };

    struct Wild { const char* what; Report report; };
    const Wild cases[] = {
        { "beats per bar beyond int", { 0, 1.0f, 0, 0.0f, 1.0e30f, 4 } },
        { "beats per bar NaN", { 0, 1.0f, 0, 0.0f, nan, 4 } },
        { "beats per bar infinite", { 0, 1.0f, 0, 0.0f, inf, 4 } },
        { "no beats per bar", { 0, 1.0f, 0, 0.0f, 0.0f, 4 } },
        { "negative beats per bar", { 0, 1.0f, 0, 0.0f, -7.5f, 8 } },
        { "no beat unit", { 0, 1.0f, 0, 0.0f, 4.0f, 0 } },
        { "negative beat unit", { 0, 1.0f, 0, 0.0f, 4.0f, -8 } },
        { "the last bar, far into it", { 0, 1.0f, lastBar, 1.0e5f, 7.5f, 8 } },
        { "the first bar there is", { 0, 1.0f, std::numeric_limits<int64_t>::min(), 0.5f, 4.0f, 4 } },
        { "beat in the bar NaN", { 0, 1.0f, 3, nan, 4.0f, 4 } },
        { "the last frame", { std::numeric_limits<int64_t>::max() - 100, 1.0f, 3, 0.5f, 4.0f, 4 } },
        { "bar a Float NaN", bar (Number::Float, std::nan ("")) },
        { "bar a Float infinity", bar (Number::Float, HUGE_VAL) },
        { "bar a Float minus infinity", bar (Number::Float, -HUGE_VAL) },
        { "bar a Double 1e300", bar (Number::Double, 1.0e300) },
        { "bar a Double -1e300", bar (Number::Double, -1.0e300) },
        { "bar a Double 9.3e18", bar (Number::Double, 9.3e18) },
        { "bar a Double -9.3e18", bar (Number::Double, -9.3e18) },
        { "bar a Double 2^63", bar (Number::Double, 9223372036854775808.0) },
        { "frame a Double NaN", frame (Number::Double, std::nan ("")) },
        { "frame a Float infinity", frame (Number::Float, HUGE_VAL) },
        { "frame a Double -1e300", frame (Number::Double, -1.0e300) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Lv2Host host (*descriptor, 256);
        ASSERT_TRUE (host.valid());
        host.run (256, &c.report, "clipOn", 1.0f);
        for (int i = 0; i < 40; ++i)
            host.run (256, nullptr);

        EXPECT_TRUE (std::all_of (host.rendered.begin(), host.rendered.end(), [] (float x) { return std::isfinite (x); }));

        // The host starts again from its first bar: the clip's second sixteenth sounds on time.
        host.rendered.clear();
        const Report sane = Transport { true, 0, 0.0 }.report();
        host.run (256, &sane);
        for (int i = 1; i < 47; ++i)
            host.run (256, nullptr);
        EXPECT_TRUE (std::all_of (host.rendered.begin(), host.rendered.end(), [] (float x) { return std::isfinite (x); }));
        EXPECT_GT (rms (host.rendered, 6000, 12000), 1.0e-2) << "the bar's second sixteenth";
    }
}
