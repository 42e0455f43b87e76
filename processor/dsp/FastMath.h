#pragma once
// Polynomial and rational stand-ins for the library's transcendental functions on the render
// path. Each is a few multiplies and adds (at most one division), written so the compiler can
// run it over a block in vector registers, and each has a stated bound on its error against the
// exact function (checked by tests/processor/dsp/FastMathTests.cpp over dense sweeps):
//
//   fastTanh (x)      |error| <= 5e-7 for every float x (odd, saturates at exactly +-1 only
//                     beyond |x| = 7.9; NaN stays NaN)
//   sin2Pi (p)        sin (2 pi p) for any finite phase p in cycles, |error| <= 1e-7
//   cos2Pi (p)        cos (2 pi p), the same bound
//   fastExp2 (x)      2^x, relative error <= 3e-7 for |x| <= 126
//   fastLog2 (x)      log2 x for finite x > 0 (normal floats), |error| <= 3e-7 max (1, |log2 x|)
//   tanPi (x)         tan (pi x) for 0 <= x <= 0.49, relative error <= 1e-7
//   fastExpD (x)      e^x in double precision, relative error <= 1e-14 for |x| <= 700
//
// A relative error of 3e-7 in a frequency is a two-millionth of a cent; in a gain, 130 dB below
// the signal. What these feed (cutoffs, LFO and chorus sines, saturating feedback) cannot carry
// such differences anywhere near hearing.
#include <cmath>
#include <cstdint>
#include <cstring>

// For the few steps of a recursion that must be inlined into their loop (so that its state
// stays in registers) where the compiler would otherwise weigh the size against it.
#if defined(__GNUC__) || defined(__clang__)
 #define NOLV_ALWAYS_INLINE inline __attribute__ ((always_inline))
#elif defined(_MSC_VER)
 #define NOLV_ALWAYS_INLINE __forceinline
#else
 #define NOLV_ALWAYS_INLINE inline
#endif

namespace nolvdsp
{
// tanh as an odd rational function of degree 13 over 6 (in x^2), the input held to +-7.9
// (where tanh is 1 within 3e-7). Below 4e-4 the identity is closer than the rational form.
inline float fastTanh (float x) noexcept
{
    constexpr float clampAt = 7.90531110763549805f;
    const float c = x < -clampAt ? -clampAt : (x > clampAt ? clampAt : x);
    const float x2 = c * c;
    float p = -2.76076847742355e-16f;
    p = p * x2 + 2.00018790482477e-13f;
    p = p * x2 - 8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;
    float q = 1.19825839466702e-06f;
    q = q * x2 + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;
    const float r = c * p / q;
    return std::abs (x) < 4.0e-4f ? x : r;
}

namespace detail
{
constexpr double kTwoPi = 6.283185307179586476925;

// sin x on [-pi/2, pi/2]: Taylor series to x^11 (truncation below 6e-8).
inline double sinQuarter (double x) noexcept
{
    const double x2 = x * x;
    double p = -1.0 / 39916800.0;
    p = p * x2 + 1.0 / 362880.0;
    p = p * x2 - 1.0 / 5040.0;
    p = p * x2 + 1.0 / 120.0;
    p = p * x2 - 1.0 / 6.0;
    p = p * x2 + 1.0;
    return p * x;
}

// cos x on [-pi/2, pi/2]: Taylor series to x^12 (truncation below 7e-9).
inline double cosQuarter (double x) noexcept
{
    const double x2 = x * x;
    double p = 1.0 / 479001600.0;
    p = p * x2 - 1.0 / 3628800.0;
    p = p * x2 + 1.0 / 40320.0;
    p = p * x2 - 1.0 / 720.0;
    p = p * x2 + 1.0 / 24.0;
    p = p * x2 - 0.5;
    return p * x2 + 1.0;
}

// The nearest integer to x (|x| < 2^62), without the library call that floor and nearbyint
// need on processors before SSE4.1: truncation, corrected on the negative side.
inline double roundToInt (double x) noexcept
{
    const double r = x + 0.5;
    double i = (double) (int64_t) r;
    if (i > r)
        i -= 1.0;
    return i;
}
} // namespace detail

// floor x for |x| < 2^62, without the library call floor needs before SSE4.1 (the same value).
inline double floorOf (double x) noexcept
{
    double i = (double) (int64_t) x;
    if (i > x)
        i -= 1.0;
    return i;
}

// sin (2 pi p) for a phase in cycles: reduced to a quarter cycle around 0, then a polynomial.
inline float sin2Pi (double p) noexcept
{
    double q = p - detail::roundToInt (p);   // -0.5 .. 0.5
    if (q > 0.25)
        q = 0.5 - q;
    else if (q < -0.25)
        q = -0.5 - q;
    return (float) detail::sinQuarter (detail::kTwoPi * q);
}

// sin2Pi for a phase within one cycle, 0 <= p < 1: the same values, with the rounding to the
// nearest whole cycle reduced to a comparison (it is 0 or 1 there, taken as sin2Pi takes it,
// from p + 0.5), so that a loop over many phases runs in vector registers.
inline float sin2PiOfCycle (double p) noexcept
{
    double q = p + 0.5 >= 1.0 ? p - 1.0 : p;   // -0.5 .. 0.5
    q = q > 0.25 ? 0.5 - q : (q < -0.25 ? -0.5 - q : q);
    return (float) detail::sinQuarter (detail::kTwoPi * q);
}

inline float cos2Pi (double p) noexcept
{
    return sin2Pi (p + 0.25);
}

// 2^x: 2^n from the exponent bits, 2^f for f in [-0.5, 0.5] from the Taylor series of e^(f ln 2)
// to the seventh power (truncation below 1e-8).
inline float fastExp2 (float x) noexcept
{
    x = x < -126.0f ? -126.0f : (x > 126.0f ? 126.0f : x);
    // Adding and taking away 1.5 * 2^23 rounds to the nearest integer (|x| < 2^22).
    const float n = (x + 12582912.0f) - 12582912.0f;
    const float f = x - n;
    float p = 1.5252733804059841e-05f;
    p = p * f + 1.5403530393381608e-04f;
    p = p * f + 1.3333558146428443e-03f;
    p = p * f + 9.6181291076284772e-03f;
    p = p * f + 5.5504108664821580e-02f;
    p = p * f + 2.4022650695910071e-01f;
    p = p * f + 6.9314718055994531e-01f;
    p = p * f + 1.0f;
    const int32_t bits = ((int32_t) n + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof scale);
    return p * scale;
}

// log2 x: the exponent from the bits, the mantissa m in [sqrt 0.5, sqrt 2) through
// 2 atanh ((m - 1) / (m + 1)) / ln 2 to the ninth power (truncation below 2e-9).
inline float fastLog2 (float x) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    int e = (int) ((bits >> 23) & 0xffu) - 127;
    bits = (bits & 0x007fffffu) | 0x3f800000u;   // m in [1, 2)
    // A bit cast, not a copy into a float: GCC 12 reports a float filled by memcpy as used
    // uninitialised where this inlines into a loop.
    float m = __builtin_bit_cast (float, bits);
    if (m > 1.41421356f)
    {
        m *= 0.5f;
        ++e;
    }
    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    float p = 1.0f / 9.0f;
    p = p * s2 + 1.0f / 7.0f;
    p = p * s2 + 1.0f / 5.0f;
    p = p * s2 + 1.0f / 3.0f;
    p = p * s2 + 1.0f;
    return (float) e + 2.8853900817779268f * s * p;   // 2 / ln 2
}

// tan (pi x) for 0 <= x <= 0.49, as sin over cos in double; above pi/4 as cos over sin of the
// distance to pi/2, so that the small side keeps its relative accuracy.
// Without a branch (both sides picked by selections), so that a loop over many values runs in
// vector registers.
inline float tanPi (float x) noexcept
{
    const double t = 3.14159265358979323846 * (double) x;   // 0 .. 0.49 pi
    const bool low = t <= 0.78539816339744830962;
    const double u = low ? t : 1.57079632679489661923 - t;   // tan t = cot u, u small where tan is steep
    const double s = detail::sinQuarter (u);
    const double c = detail::cosQuarter (u);
    return (float) ((low ? s : c) / (low ? c : s));
}
// e^x in double precision: x = n ln 2 + r with |r| <= ln 2 / 2 (ln 2 in two parts, so r is
// exact), e^r from its Taylor series to the 13th power (truncation below 3e-17), 2^n from the
// exponent bits. For the envelope curves, whose e^x - 1 must keep its digits near x = 0.
inline double fastExpD (double x) noexcept
{
    x = x < -700.0 ? -700.0 : (x > 700.0 ? 700.0 : x);
    const double n = detail::roundToInt (x * 1.4426950408889634074);
    const double r = (x - n * 6.93147180369123816490e-01) - n * 1.90821492927058770002e-10;
    double p = 1.0 / 6227020800.0;
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    const int64_t bits = ((int64_t) n + 1023) << 52;
    double scale;
    std::memcpy (&scale, &bits, sizeof scale);
    return p * scale;
}
} // namespace nolvdsp
