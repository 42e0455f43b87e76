#pragma once
// The ladder filter's table look-ups: how a resonance given as Q becomes the feedback factor and
// the cutoff correction of each mode and slope.
#include <algorithm>
#include <cmath>

namespace nolvdsp
{
namespace detail
{
constexpr double kPi = 3.14159265358979323846;

// Linear interpolation in log2 q between neighbouring table points, given the points' log2 q
// values; q must lie inside the table (qs[0] < q <= qs[n-1]).
inline float interpolateLog2Q (const float* qs, const float* log2qs, const float* vs, int n, float q) noexcept
{
    int i = 1;
    while (i < n - 1 && qs[i] < q)
        ++i;
    const float l0 = log2qs[i - 1];
    const float l1 = log2qs[i];
    return vs[i - 1] + (vs[i] - vs[i - 1]) * (std::log2 (q) - l0) / (l1 - l0);
}

constexpr float kLog2Of0707 = -0.50021788f;   // log2 (0.707)
constexpr float kLog2Of12 = 3.5849625f;
constexpr float kLog2Of18 = 4.169925f;
} // namespace detail

// Low-pass cutoff correction: the ladder's resonant peak sits below its nominal corner, more so
// at low Q; this multiplier puts the audible corner where the knob says.
inline float ladderCutoffMult (float q) noexcept
{
    static constexpr float qs[] = { 0.707f, 2.0f, 4.0f, 8.0f, 18.0f };
    static constexpr float ls[] = { detail::kLog2Of0707, 1.0f, 2.0f, 3.0f, detail::kLog2Of18 };
    static constexpr float ms[] = { 1.3f, 1.21f, 1.13f, 1.23f, 1.23f };
    if (q <= 0.707f)
        return 1.3f;
    if (q > 18.0f)
        return 1.23f;
    return detail::interpolateLog2Q (qs, ls, ms, 5, q);
}

inline float ladderHpCutoffMult (float q) noexcept
{
    static constexpr float qs[] = { 2.0f, 4.0f, 8.0f, 18.0f };
    static constexpr float ls[] = { 1.0f, 2.0f, 3.0f, detail::kLog2Of18 };
    static constexpr float ms[] = { 0.71f, 0.916f, 0.961f, 0.99f };
    if (q <= 2.0f)
        return 0.71f;
    if (q > 18.0f)
        return 0.99f;
    return detail::interpolateLog2Q (qs, ls, ms, 4, q);
}

// Feedback factor for a resonance given as Q. The four-pole curve is measured; the two-pole one
// rises in log2 q from 0 at Q 0.707 to 4 at Q 18 (4.6701427 = log2 (18 / 0.707)).
inline float ladderKFromQ (float q, int poles) noexcept
{
    if (poles > 3)
    {
        static constexpr float qs[] = { 1.0f, 2.0f, 4.0f, 8.0f, 12.0f, 18.0f };
        static constexpr float ls[] = { 0.0f, 1.0f, 2.0f, 3.0f, detail::kLog2Of12, detail::kLog2Of18 };
        static constexpr float ks[] = { 0.0f, 1.079f, 2.686f, 3.458f, 3.8f, 3.94f };
        if (q <= 1.0f)
            return 0.0f;
        if (q > 18.0f)
            return 3.94f;
        return detail::interpolateLog2Q (qs, ls, ks, 6, q);
    }

    const float x = std::log2 (std::max (q, 0.707f) / 0.707f) / 4.6701427f;
    return 4.0f * std::clamp (x, 0.0f, 1.0f);
}
} // namespace nolvdsp
