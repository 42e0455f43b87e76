#pragma once
// An eighth-order low-pass (four second-order sections in series) run at four times the host
// rate, four sub-samples per host sample, in polyphase form: the saturator's interpolation and
// decimation filters.
//
// The sections in series have the same response as four second-order sections side by side
// whose outputs are added (the partial fractions of the whole filter, one section per pair of
// poles). Four sub-sample steps of one such section are one step of 2 x 2 matrices: its state
// after four sub-samples is A^4 z plus the inputs' contributions A^(3-m) B u_m, and sub-sample
// i's output is C A^i z plus the contributions of the inputs up to i. For interpolation only the
// first input is not zero (the zero-stuffed host sample); for decimation only the first output
// is kept. So the sixteen section steps in series become a few multiply-adds with the four
// sections side by side in one vector register, and no chain of sixteen dependent steps runs
// from one host sample to the next.
//
// Everything is derived once, in double precision, from the sections' own coefficients and kept
// in single precision; the outputs agree with the sections stepped one by one to rounding (more
// than 110 dB down, tests/processor/dsp/RearrangedDspTests.cpp).
#include <algorithm>
#include <complex>
#include <iterator>

#include "processor/dsp/Biquad.h"

#include "processor/dsp/Simd.h"

namespace nolvdsp
{
class Polyphase4
{
public:
    // The four sections in series (coefficients only; the states are cleared). Each section
    // must have two complex poles, as every low-pass section with Q above 0.5 has.
    void setSections (const BiquadFilter (&sections)[4]) noexcept
    {
        using C = std::complex<double>;

        // Poles: the roots of z^2 + a1 z + a2 of each section.
        C poles[8];
        for (int s = 0; s < 4; ++s)
        {
            const BiquadFilter::Coefficients c = sections[s].coefficients();
            const double a1 = c.a1, a2 = c.a2;
            const C root = std::sqrt (C (a1 * a1 - 4.0 * a2, 0.0));
            poles[2 * s] = (-a1 + root) * 0.5;
            poles[2 * s + 1] = (-a1 - root) * 0.5;
        }

        // H (w) with w = 1 / z: the product of (b0 + b1 w + b2 w^2) / (1 + a1 w + a2 w^2).
        auto numerator = [&sections] (C w)
        {
            C n (1.0, 0.0);
            for (const auto& section : sections)
            {
                const BiquadFilter::Coefficients f = section.coefficients();
                n *= (double) f.b0 + w * ((double) f.b1 + w * (double) f.b2);
            }
            return n;
        };

        // Residue of the pole p: H = c + sum of R_p / (1 - p w), R_p = B (1/p) / prod (1 - q/p).
        // A conjugate pair adds up to (2 Re R - 2 Re (R conj p) w) / (1 - 2 Re p w + |p|^2 w^2).
        double parallelFirstInput[4][4] {};   // output i from the first input, per section
        double direct = 1.0;
        for (const auto& f : sections)
            direct *= (double) f.coefficients().b0;   // h[0]
        for (int s = 0; s < 4; ++s)
        {
            const C p = poles[2 * s];
            C denominator (1.0, 0.0);
            for (int q = 0; q < 8; ++q)
                if (q != 2 * s)
                    denominator *= 1.0 - poles[q] / p;
            const C residue = numerator (1.0 / p) / denominator;

            const double beta0 = 2.0 * residue.real();
            const double beta1 = -2.0 * (residue * std::conj (p)).real();
            const double alpha1 = -2.0 * p.real(), alpha2 = std::norm (p);
            direct -= beta0;

            // The parallel section as z' = A z + B u, y = C z + D u (transposed direct form II,
            // y = z1 + beta0 u); its four-step matrices.
            const double A[2][2] = { { -alpha1, 1.0 }, { -alpha2, 0.0 } };
            const double B[2] = { beta1 - alpha1 * beta0, -alpha2 * beta0 };
            double An[5][2][2];   // A^0 .. A^4
            An[0][0][0] = An[0][1][1] = 1.0;
            An[0][0][1] = An[0][1][0] = 0.0;
            for (int m = 1; m <= 4; ++m)
                for (int r = 0; r < 2; ++r)
                    for (int c = 0; c < 2; ++c)
                        An[m][r][c] = A[r][0] * An[m - 1][0][c] + A[r][1] * An[m - 1][1][c];

            const auto lane = (size_t) s;
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 2; ++c)
                    stateFromState[r][c][lane] = (float) An[4][r][c];
            for (int m = 0; m < 4; ++m)
                for (int r = 0; r < 2; ++r)
                    stateFromInput[m][r][lane] = (float) (An[3 - m][r][0] * B[0] + An[3 - m][r][1] * B[1]);
            // Output i from the state: C A^i = the first row of A^i; from the first input: D for
            // i = 0, C A^(i-1) B after.
            for (int i = 0; i < 4; ++i)
            {
                outFromState[i][0][lane] = (float) An[i][0][0];
                outFromState[i][1][lane] = (float) An[i][0][1];
                parallelFirstInput[i][s] = i == 0 ? beta0 : An[i - 1][0][0] * B[0] + An[i - 1][0][1] * B[1];
            }
        }

        // The direct path (what the parallel sections leave of h[0]) joins sub-sample 0 only.
        for (int i = 0; i < 4; ++i)
        {
            double sum = i == 0 ? direct : 0.0;
            for (int s = 0; s < 4; ++s)
                sum += parallelFirstInput[i][s];
            outFromFirstInput[i] = (float) sum;
        }
        firstOutFromFirstInput = outFromFirstInput[0];
        reset();
    }

    void reset() noexcept
    {
        std::fill (std::begin (z1), std::end (z1), 0.0f);
        std::fill (std::begin (z2), std::end (z2), 0.0f);
    }

    // Interpolation: the four sub-samples for the input (u, 0, 0, 0).
    inline void upsample (float u, float (&out)[4]) noexcept
    {
#if NOLV_SSE2
        const __m128 Z1 = _mm_load_ps (z1), Z2 = _mm_load_ps (z2), U = _mm_set1_ps (u);
        // Per section (lane): the four outputs' terms, then their sums across the sections.
        __m128 t0 = _mm_add_ps (_mm_mul_ps (load (outFromState[0][0]), Z1), _mm_mul_ps (load (outFromState[0][1]), Z2));
        __m128 t1 = _mm_add_ps (_mm_mul_ps (load (outFromState[1][0]), Z1), _mm_mul_ps (load (outFromState[1][1]), Z2));
        __m128 t2 = _mm_add_ps (_mm_mul_ps (load (outFromState[2][0]), Z1), _mm_mul_ps (load (outFromState[2][1]), Z2));
        __m128 t3 = _mm_add_ps (_mm_mul_ps (load (outFromState[3][0]), Z1), _mm_mul_ps (load (outFromState[3][1]), Z2));
        _MM_TRANSPOSE4_PS (t0, t1, t2, t3);
        const __m128 sums = _mm_add_ps (_mm_add_ps (t0, t1), _mm_add_ps (t2, t3));
        _mm_storeu_ps (out, _mm_add_ps (sums, _mm_mul_ps (load (outFromFirstInput), U)));

        const __m128 n1 = _mm_add_ps (_mm_add_ps (_mm_mul_ps (load (stateFromState[0][0]), Z1), _mm_mul_ps (load (stateFromState[0][1]), Z2)),
                                      _mm_mul_ps (load (stateFromInput[0][0]), U));
        const __m128 n2 = _mm_add_ps (_mm_add_ps (_mm_mul_ps (load (stateFromState[1][0]), Z1), _mm_mul_ps (load (stateFromState[1][1]), Z2)),
                                      _mm_mul_ps (load (stateFromInput[0][1]), U));
        _mm_store_ps (z1, n1);
        _mm_store_ps (z2, n2);
#else
        for (int i = 0; i < 4; ++i)
        {
            float sum = 0.0f;
            for (int s = 0; s < 4; ++s)
                sum += outFromState[i][0][s] * z1[s] + outFromState[i][1][s] * z2[s];
            out[i] = sum + outFromFirstInput[i] * u;
        }
        stepState (u, 0.0f, 0.0f, 0.0f);
#endif
    }

    // Decimation: the first output for the inputs (u0, u1, u2, u3); the state moves on by four.
    inline float downsample (const float (&u)[4]) noexcept
    {
#if NOLV_SSE2
        const __m128 Z1 = _mm_load_ps (z1), Z2 = _mm_load_ps (z2);
        // The first output: the sections' first states summed, plus the direct path.
        __m128 s = _mm_add_ps (Z1, _mm_movehl_ps (Z1, Z1));
        s = _mm_add_ss (s, _mm_shuffle_ps (s, s, _MM_SHUFFLE (1, 1, 1, 1)));
        const float y = _mm_cvtss_f32 (s) + firstOutFromFirstInput * u[0];

        const __m128 U0 = _mm_set1_ps (u[0]), U1 = _mm_set1_ps (u[1]), U2 = _mm_set1_ps (u[2]), U3 = _mm_set1_ps (u[3]);
        auto next = [&] (int r)
        {
            const __m128 fromState = _mm_add_ps (_mm_mul_ps (load (stateFromState[r][0]), Z1), _mm_mul_ps (load (stateFromState[r][1]), Z2));
            const __m128 fromInput = _mm_add_ps (_mm_add_ps (_mm_mul_ps (load (stateFromInput[0][r]), U0), _mm_mul_ps (load (stateFromInput[1][r]), U1)),
                                                 _mm_add_ps (_mm_mul_ps (load (stateFromInput[2][r]), U2), _mm_mul_ps (load (stateFromInput[3][r]), U3)));
            return _mm_add_ps (fromState, fromInput);
        };
        const __m128 n1 = next (0), n2 = next (1);
        _mm_store_ps (z1, n1);
        _mm_store_ps (z2, n2);
        return y;
#else
        const float y = (z1[0] + z1[2]) + (z1[1] + z1[3]) + firstOutFromFirstInput * u[0];
        stepState (u[0], u[1], u[2], u[3]);
        return y;
#endif
    }

private:
#if NOLV_SSE2
    static __m128 load (const float* p) noexcept { return _mm_load_ps (p); }
#else
    void stepState (float u0, float u1, float u2, float u3) noexcept
    {
        const float in[4] = { u0, u1, u2, u3 };
        float n[2][4];
        for (int r = 0; r < 2; ++r)
            for (int s = 0; s < 4; ++s)
            {
                float v = stateFromState[r][0][s] * z1[s] + stateFromState[r][1][s] * z2[s];
                for (int m = 0; m < 4; ++m)
                    v += stateFromInput[m][r][s] * in[m];
                n[r][s] = v;
            }
        std::copy (n[0], n[0] + 4, z1);
        std::copy (n[1], n[1] + 4, z2);
    }
#endif

    // Section s of the parallel form in lane s.
    alignas (16) float z1[4] {}, z2[4] {};
    alignas (16) float stateFromState[2][2][4] {};   // A^4, entry [r][c]
    alignas (16) float stateFromInput[4][2][4] {};   // A^(3-m) B for input m, state entry r
    alignas (16) float outFromState[4][2][4] {};     // C A^i, state entry c, for output i
    alignas (16) float outFromFirstInput[4] {};      // output i from the first input, all sections and the direct path
    float firstOutFromFirstInput = 0.0f;
};
} // namespace nolvdsp
