// The render path's stand-ins for tanh, sin, cos, exp2, log2 and tan keep the error bounds
// processor/dsp/FastMath.h states, over dense sweeps of the ranges the engine uses and beyond.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "processor/dsp/FastMath.h"

using namespace nolvdsp;

namespace
{
struct Sweep
{
    const char* name;
    double from, to;
    int steps;
    std::function<double (double)> fast, exact;
    bool relative;
    double bound;
    double relativeFloor = 1.0e-30;   // relative errors are taken against at least this magnitude
};

double worstError (const Sweep& s, double& worstAt)
{
    double worst = 0.0;
    for (int i = 0; i <= s.steps; ++i)
    {
        const double x = s.from + (s.to - s.from) * i / s.steps;
        const double want = s.exact (x);
        const double got = s.fast (x);
        double e = std::abs (got - want);
        if (s.relative)
            e /= std::max (std::abs (want), s.relativeFloor);
        if (! (e <= worst))
        {
            worst = e;
            worstAt = x;
        }
    }
    return worst;
}
} // namespace

TEST (FastMath, StaysWithinItsStatedBounds)
{
    const Sweep sweeps[] = {
        { "tanh", -20.0, 20.0, 400000, [] (double x) { return fastTanh ((float) x); },
          [] (double x) { return std::tanh ((double) (float) x); }, false, 5.0e-7 },
        { "tanh near 0", -0.01, 0.01, 100000, [] (double x) { return fastTanh ((float) x); },
          [] (double x) { return std::tanh ((double) (float) x); }, true, 5.0e-7 },
        { "sin2Pi", -3.0, 1000.0, 1000003, [] (double p) { return sin2Pi (p); },
          [] (double p) { return std::sin (6.283185307179586 * p); }, false, 1.0e-7 },
        { "cos2Pi", -3.0, 50.0, 100003, [] (double p) { return cos2Pi (p); },
          [] (double p) { return std::cos (6.283185307179586 * p); }, false, 1.0e-7 },
        { "exp2", -126.0, 126.0, 400000, [] (double x) { return fastExp2 ((float) x); },
          [] (double x) { return std::exp2 ((double) (float) x); }, true, 3.0e-7 },
        { "exp2 small", -1.0, 1.0, 200000, [] (double x) { return fastExp2 ((float) x); },
          [] (double x) { return std::exp2 ((double) (float) x); }, true, 3.0e-7 },
        { "log2", 1.0e-30, 1.0e-28, 100000, [] (double x) { return fastLog2 ((float) x); },
          [] (double x) { return std::log2 ((double) (float) x); }, true, 3.0e-7, 1.0 },
        { "log2 audio range", 0.001, 50000.0, 1000000, [] (double x) { return fastLog2 ((float) x); },
          [] (double x) { return std::log2 ((double) (float) x); }, true, 3.0e-7, 1.0 },
        { "expD", -700.0, 700.0, 1400001, [] (double x) { return fastExpD (x); },
          [] (double x) { return std::exp (x); }, true, 1.0e-14 },
        { "expD - 1 near 0", -0.01, 0.01, 200001, [] (double x) { return fastExpD (x) - 1.0; },
          [] (double x) { return std::expm1 (x); }, false, 5.0e-16 },
        { "tanPi", 0.0, 0.49, 490000, [] (double x) { return tanPi ((float) x); },
          [] (double x) { return std::tan (3.141592653589793 * (double) (float) x); }, true, 1.0e-7 },
    };

    for (const auto& s : sweeps)
    {
        double at = 0.0;
        const double worst = worstError (s, at);
        EXPECT_LE (worst, s.bound) << s.name << ": error " << worst << " at " << at;
    }
}

TEST (FastMath, EdgesBehave)
{
    // tanh is odd, saturates without passing 1, and lets NaN through rather than inventing a value.
    EXPECT_EQ (fastTanh (0.0f), 0.0f);
    EXPECT_EQ (fastTanh (-3.0f), -fastTanh (3.0f));
    EXPECT_LE (fastTanh (1.0e30f), 1.0f);
    EXPECT_GE (fastTanh (-1.0e30f), -1.0f);
    EXPECT_GT (fastTanh (1.0e30f), 0.9999995f);
    EXPECT_TRUE (std::isnan (fastTanh (std::numeric_limits<float>::quiet_NaN())));

    // Whole numbers give exact powers of two; the ends of the range stay finite.
    for (int n = -126; n <= 126; ++n)
        EXPECT_EQ (fastExp2 ((float) n), std::ldexp (1.0f, n)) << n;
    EXPECT_TRUE (std::isfinite (fastExp2 (1000.0f)));
    EXPECT_GT (fastExp2 (-1000.0f), 0.0f);

    EXPECT_EQ (fastLog2 (1.0f), 0.0f);
    EXPECT_EQ (fastLog2 (1024.0f), 10.0f);
    EXPECT_EQ (sin2Pi (0.0), 0.0f);
    EXPECT_NEAR (sin2Pi (0.25), 1.0f, 1.0e-7f);
    EXPECT_NEAR (cos2Pi (0.5), -1.0f, 1.0e-7f);
}

TEST (FastMath, SineOfACycleIsTheGeneralSine)
{
    // The within-one-cycle form skips the rounding to a whole cycle; it must give the very same
    // values, the quarter and half points and the top of the cycle included.
    for (int i = 0; i < 200000; ++i)
    {
        const double p = (double) i / 200000.0;
        ASSERT_EQ (sin2PiOfCycle (p), sin2Pi (p)) << p;
    }
    for (double p : { 0.25, 0.5, 0.75, std::nextafter (0.5, 0.0), std::nextafter (1.0, 0.0) })
        EXPECT_EQ (sin2PiOfCycle (p), sin2Pi (p)) << p;
}
