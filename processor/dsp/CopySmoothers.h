#pragma once
// The unison copies' gain, spread and drift smoothers. Each is a linear ramp with exactly the
// arithmetic of the framework's linear smoother (juce::SmoothedValue<float>): the same step, the
// same value sample by sample, the target at the ramp's end. Keeping the state in plain fields
// lets a segment step four copies side by side in the lanes of one register (nextValuesSideBySide,
// the smoother's friend), where stepping each smoother on its own is a chain of dependent
// additions, one per sample. Render thread only (set up at prepare on the same thread).
#include <cmath>

#include "processor/dsp/Simd.h"

namespace nolvdsp
{
class LinearSmoother;
void nextValuesSideBySide (LinearSmoother* s, int count, float* out, int n) noexcept;

class LinearSmoother
{
public:
    void reset (double sampleRate, double rampSeconds) noexcept
    {
        stepsToTarget = (int) std::floor (rampSeconds * sampleRate);
        setCurrentAndTargetValue (target);
    }

    void setCurrentAndTargetValue (float v) noexcept
    {
        target = current = v;
        countdown = 0;
    }

    void setTargetValue (float v) noexcept
    {
        if (v != target)
            retarget (v);
    }

    // What any run of setTargetValue calls leaves once at least one of them moved the target,
    // with no step between them (current stays; the last target's whole ramp ahead): the same as
    // setTargetValue (v) after a different target, without the comparison.
    void retarget (float v) noexcept
    {
        if (stepsToTarget <= 0)
        {
            setCurrentAndTargetValue (v);
            return;
        }
        target = v;
        countdown = stepsToTarget;
        step = (target - current) / (float) countdown;
    }

    float getNextValue() noexcept
    {
        if (countdown <= 0)
            return target;
        --countdown;
        if (countdown > 0)
            current += step;
        else
            current = target;
        return current;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }
    float getCurrentValue() const noexcept { return current; }
    float getTargetValue() const noexcept { return target; }

private:
    friend void nextValuesSideBySide (LinearSmoother*, int, float*, int) noexcept;   // steps four at once
    friend struct SmootherProbe;   // tests read the ramp's step and countdown

    float current = 0.0f, target = 0.0f, step = 0.0f;
    int countdown = 0;        // samples left in the ramp; 0: resting on the target
    int stepsToTarget = 0;    // the ramp's length in samples
};

// The next n values of the first `count` of eight smoothers, sample after sample into
// out[i * 8 + k] (what n calls of getNextValue on each return). The other smoothers do not move;
// their entries hold their current values. Four smoothers step side by side: a lane adds its
// step while its ramp runs and gives its target from the ramp's last sample on.
inline void nextValuesSideBySide (LinearSmoother* s, int count, float* out, int n) noexcept
{
    for (int g = 0; g < 8; g += 4)
    {
        bool moving = false;
        for (int k = g; k < g + 4; ++k)
            moving = moving || (k < count && s[k].isSmoothing());
        if (! moving)
        {
            float v[4];
            for (int l = 0; l < 4; ++l)
                v[l] = g + l < count ? s[g + l].target : s[g + l].current;
#if NOLV_SSE2
            const __m128 four = _mm_loadu_ps (v);
            for (int i = 0; i < n; ++i)
                _mm_storeu_ps (out + i * 8 + g, four);
#else
            for (int i = 0; i < n; ++i)
                for (int l = 0; l < 4; ++l)
                    out[i * 8 + g + l] = v[l];
#endif
            continue;
        }
#if NOLV_SSE2
        // A lane's countdown c: samples j with j + 1 < c take the running sum, later ones the
        // target. Lanes not stepped rest (countdown 0) on their current value.
        alignas (16) float cur[4], step[4], target[4];
        alignas (16) int countdown[4];
        for (int l = 0; l < 4; ++l)
        {
            const auto& sm = s[g + l];
            const bool stepped = g + l < count;
            cur[l] = sm.current;
            step[l] = sm.step;
            target[l] = stepped ? sm.target : sm.current;
            countdown[l] = stepped ? sm.countdown : 0;
        }
        __m128 v = _mm_load_ps (cur);
        const __m128 st = _mm_load_ps (step), tg = _mm_load_ps (target);
        const __m128i c = _mm_load_si128 ((const __m128i*) countdown);
        __m128i next = _mm_set1_epi32 (1);
        const __m128i one = _mm_set1_epi32 (1);
        for (int i = 0; i < n; ++i)
        {
            v = _mm_add_ps (v, st);
            const __m128 running = _mm_castsi128_ps (_mm_cmplt_epi32 (next, c));
            _mm_storeu_ps (out + i * 8 + g, _mm_or_ps (_mm_and_ps (running, v), _mm_andnot_ps (running, tg)));
            next = _mm_add_epi32 (next, one);
        }
        alignas (16) float last[4];
        _mm_store_ps (last, v);
        for (int l = 0; l < 4 && g + l < count; ++l)
        {
            auto& sm = s[g + l];
            if (sm.countdown > n)
            {
                sm.current = last[l];
                sm.countdown -= n;
            }
            else
            {
                sm.current = sm.target;
                sm.countdown = 0;
            }
        }
#else
        for (int k = g; k < g + 4; ++k)
            for (int i = 0; i < n; ++i)
                out[i * 8 + k] = k < count ? s[k].getNextValue() : s[k].current;
#endif
    }
}
} // namespace nolvdsp
