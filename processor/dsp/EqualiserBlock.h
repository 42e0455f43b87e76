#pragma once
// The EQ's resting-block path (Eq8::processBlockWith), kept in a header so that a caller can run
// its own step on each sample the bands hand on, in the same loop: the output stage's side filter
// then runs beside the bands' recursions instead of after them. Render thread.
#include <algorithm>

#include "processor/dsp/Equaliser.h"

#include "processor/dsp/Simd.h"

namespace nolvdsp
{
namespace detail
{
// What a band's on/off amount makes of it: 0 left out (off: its input passes untouched, although
// its filters keep running), 1 its filtered output, 2 a mix of the two.
inline int mixModeOf (float amount) noexcept
{
    return amount <= 0.00001f ? 0 : (amount >= 1.0f ? 1 : 2);
}

// A band's on/off amount between its input and its filtered output.
inline void mixBand (float amount, float yL, float yR, float& xL, float& xR) noexcept
{
    const int mode = mixModeOf (amount);
    if (mode == 0)
        return;
    if (mode == 1)
    {
        xL = yL;
        xR = yR;
    }
    else
    {
        xL = xL + amount * (yL - xL);
        xR = xR + amount * (yR - xR);
    }
}

// y = b0 x + z1 with b0 = 1 and z1 = 0 is x; the new states b1 x - a1 y + z2 and b2 x - a2 y are
// then exactly zero.
inline bool passesUnchangedAtRest (const BiquadFilter& f) noexcept
{
    const BiquadFilter::Coefficients c = f.coefficients();
    return c.b0 == 1.0f && c.b1 == c.a1 && c.b2 == c.a2;
}

inline bool passesUnchanged (const BiquadFilter& f) noexcept
{
    const BiquadFilter::States z = f.states();
    return passesUnchangedAtRest (f) && z.z1 == 0.0f && z.z2 == 0.0f;
}
} // namespace detail

template <typename Tail>
void Eq8::processBlockWith (const float* left, const float* right, int numSamples, Tail&& tail) noexcept
{
#if NOLV_SSE2
    if (! plan.valid)
    {
        // What process() stores and reads on every sample of a band whose smoothers rest.
        float amount[kNumBands];
        for (size_t k = 0; k < bands.size(); ++k)
        {
            auto& b = bands[k];
            b.lastFreq = b.freq.getTargetValue();
            b.lastGain = b.gain.getTargetValue();
            b.lastQ = b.q.getTargetValue();
            amount[k] = b.onAmount.getTargetValue();
        }

        // A band whose filters pass their input unchanged and rest at zero (a bell or shelf at
        // 0 dB: b = a, b0 = 1) gives y = x and keeps its zero states, whatever it is fed: it is
        // left out, and what it would have mixed in is what was there. Such a band left out
        // stays so while its coefficients stay; one that runs only for its states (which can
        // come to rest) is worked out again each block: no plan is kept.
        size_t running[kNumBands];
        size_t count = 0;
        bool keep = true;
        for (size_t k = 0; k < bands.size(); ++k)
            if (! detail::passesUnchanged (bands[k].left) || ! detail::passesUnchanged (bands[k].right))
            {
                running[count++] = k;
                keep = keep && ! (detail::passesUnchangedAtRest (bands[k].left)
                                  && detail::passesUnchangedAtRest (bands[k].right));
            }

        // The left and the right filter of a band side by side in one vector register: each lane
        // takes the same steps as the scalar section, so the values are the same. A band left out
        // of the mix (switched off: its filters run on, its output goes nowhere) hands the next
        // band what it was given, so the two take the same input: such a band shares its register
        // with the band after it (lanes 0, 1 the band left out, lanes 2, 3 the next), which halves
        // the steps of the switched-off bands' recursions.
        plan.count = 0;
        for (size_t c = 0; c < count;)
        {
            const size_t k = running[c];
            const bool pair = detail::mixModeOf (amount[k]) == 0 && c + 1 < count;
            const size_t j = pair ? running[c + 1] : k;
            const BiquadFilter::Coefficients L = bands[k].left.coefficients(), R = bands[k].right.coefficients();
            const BiquadFilter::Coefficients L2 = bands[j].left.coefficients(), R2 = bands[j].right.coefficients();
            auto& u = plan.units[plan.count++];
            auto lanesOf = [] (float* to, float a, float b, float c2, float d) { to[0] = a; to[1] = b; to[2] = c2; to[3] = d; };
            lanesOf (u.b0, L.b0, R.b0, L2.b0, R2.b0);
            lanesOf (u.b1, L.b1, R.b1, L2.b1, R2.b1);
            lanesOf (u.b2, L.b2, R.b2, L2.b2, R2.b2);
            lanesOf (u.a1, L.a1, R.a1, L2.a1, R2.a1);
            lanesOf (u.a2, L.a2, R.a2, L2.a2, R2.a2);
            lanesOf (u.amount, amount[j], amount[j], amount[j], amount[j]);
            u.mixMode = detail::mixModeOf (amount[j]);
            u.paired = pair;
            u.first = k;
            u.second = j;
            c += pair ? 2 : 1;
        }
        plan.valid = keep && resting();
        ++plansMade;
    }

    // Sample after sample, so that the filter recursions overlap instead of one band's
    // recursion running the length of the block on its own.
    struct Lanes
    {
        __m128 b0, b1, b2, a1, a2, z1, z2;
        int mixMode;   // detail::mixModeOf the band in lanes 2, 3 when paired, else of lanes 0, 1
        bool paired;
        __m128 amount;
        size_t first, second;   // bands in lanes 0, 1 and (paired) 2, 3
    };
    Lanes lanes[kNumBands];
    const size_t units = plan.count;
    for (size_t c = 0; c < units; ++c)
    {
        const auto& u = plan.units[c];
        const BiquadFilter::States L = bands[u.first].left.states(), R = bands[u.first].right.states();
        const BiquadFilter::States L2 = bands[u.second].left.states(), R2 = bands[u.second].right.states();
        lanes[c] = { _mm_load_ps (u.b0), _mm_load_ps (u.b1), _mm_load_ps (u.b2), _mm_load_ps (u.a1), _mm_load_ps (u.a2),
                     _mm_setr_ps (L.z1, R.z1, L2.z1, R2.z1), _mm_setr_ps (L.z2, R.z2, L2.z2, R2.z2),
                     u.mixMode, u.paired, _mm_load_ps (u.amount), u.first, u.second };
    }
    for (int i = 0; i < numSamples; ++i)
    {
        __m128 x = _mm_setr_ps (left[i], right[i], left[i], right[i]);
        for (size_t c = 0; c < units; ++c)
        {
            auto& f = lanes[c];
            const __m128 y = _mm_add_ps (_mm_mul_ps (f.b0, x), f.z1);
            f.z1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (f.b1, x), _mm_mul_ps (f.a1, y)), f.z2);
            f.z2 = _mm_sub_ps (_mm_mul_ps (f.b2, x), _mm_mul_ps (f.a2, y));
            // The band whose output goes on, in lanes 0, 1 and (for the next register) 2, 3: a
            // band on its own has its filters in both halves, so y holds it there already.
            const __m128 out = f.paired ? _mm_movehl_ps (y, y) : y;
            if (f.mixMode == 1)
                x = out;
            else if (f.mixMode == 2)
                x = _mm_add_ps (x, _mm_mul_ps (f.amount, _mm_sub_ps (out, x)));
        }
        alignas (16) float out[4];
        _mm_store_ps (out, x);
        tail (i, out[0], out[1]);
    }
    for (size_t c = 0; c < units; ++c)
    {
        alignas (16) float z1[4], z2[4];
        _mm_store_ps (z1, lanes[c].z1);
        _mm_store_ps (z2, lanes[c].z2);
        auto& a = bands[lanes[c].first];
        a.left.setStates ({ z1[0], z2[0] });
        a.right.setStates ({ z1[1], z2[1] });
        if (lanes[c].paired)
        {
            auto& b = bands[lanes[c].second];
            b.left.setStates ({ z1[2], z2[2] });
            b.right.setStates ({ z1[3], z2[3] });
        }
    }
#else
    float amount[kNumBands];
    for (size_t k = 0; k < bands.size(); ++k)
    {
        auto& b = bands[k];
        b.lastFreq = b.freq.getTargetValue();
        b.lastGain = b.gain.getTargetValue();
        b.lastQ = b.q.getTargetValue();
        amount[k] = b.onAmount.getTargetValue();
    }
    size_t running[kNumBands];
    size_t count = 0;
    for (size_t k = 0; k < bands.size(); ++k)
        if (! detail::passesUnchanged (bands[k].left) || ! detail::passesUnchanged (bands[k].right))
            running[count++] = k;
    for (int i = 0; i < numSamples; ++i)
    {
        float xL = left[i], xR = right[i];
        for (size_t c = 0; c < count; ++c)
        {
            const size_t k = running[c];
            auto& b = bands[k];
            const float yL = b.left.process (xL);
            const float yR = b.right.process (xR);
            detail::mixBand (amount[k], yL, yR, xL, xR);
        }
        tail (i, xL, xR);
    }
#endif
}
} // namespace nolvdsp
