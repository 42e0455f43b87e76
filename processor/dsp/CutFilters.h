#pragma once
// Switchable low/high cut and the side-signal high-pass used on the wet signals of the delay,
// chorus and reverb. Both are trapezoidal state-variable filters with Butterworth damping that
// bring themselves into circuit (and out again) with a 10 ms fade when their control crosses the
// "off" end of its range, so an untouched control costs one comparison per sample.
#include <algorithm>
#include <cmath>

#include "processor/dsp/FxCommon.h"
#include "processor/dsp/SignalState.h"
#include "processor/dsp/SvfCore.h"

#include "processor/dsp/Simd.h"

namespace nolvdsp
{
// The 10 ms fade that brings a filter into circuit when its control leaves the "off" end and takes
// it out again once it is back there and faded.
class SelfSwitch
{
public:
    void prepare (float rate) noexcept
    {
        fadeStep = 1.0f / std::max (1.0f, 0.01f * rate);
        on = false;
        fade = 0.0f;
    }

    // True when the filter comes into circuit at this sample: its state must start clean.
    bool switchesOn (bool want) noexcept
    {
        if (on || ! want)
            return false;
        on = true;
        fade = 0.0f;
        return true;
    }

    // Moves the fade one sample; false once an unwanted filter has faded out and left the circuit.
    bool step (bool want) noexcept
    {
        if (want)
        {
            fade = std::min (1.0f, fade + fadeStep);
            return true;
        }
        fade -= fadeStep;
        if (fade > 0.0f)
            return true;
        fade = 0.0f;
        on = false;
        return false;
    }

    // Whether the filter is in circuit, and how far it has faded in (0..1).
    bool active() const noexcept { return on; }
    float level() const noexcept { return fade; }
    bool fadedIn() const noexcept { return fade >= 1.0f; }

private:
    bool on = false;
    float fade = 0.0f;
    float fadeStep = 1.0f;
};

// Low cut (high-pass, in circuit above 20.5 Hz) or high cut (low-pass, in circuit below 19950 Hz).
class CutFilter
{
public:
    void prepare (double sampleRate, bool isHighPass) noexcept
    {
        rate = (float) sampleRate;
        highPass = isHighPass;
        clearSignal (*this);
        inCircuit.prepare (rate);
        lastFreq = -1.0f;
    }

    bool active() const noexcept { return inCircuit.active(); }
    float fade() const noexcept { return inCircuit.level(); }
    bool isHighPass() const noexcept { return highPass; }

    // Whether chunks at control f would change nothing of it but its states (which +0 in keeps
    // at +0): out of circuit and not wanted there, or in circuit, faded in, at f.
    bool restsAt (float f) const noexcept
    {
        return inCircuit.active() ? inCircuit.fadedIn() && f == lastFreq && wanted (f) : ! wanted (f);
    }

    bool wanted (float f) const noexcept { return highPass ? f > 20.5f : f < 19950.0f; }

    void process (float f, float& left, float& right) noexcept
    {
        const bool want = wanted (f);
        if (inCircuit.switchesOn (want))
        {
            clearSignal (*this);
            lastFreq = -1.0f;
        }
        if (! inCircuit.active())
            return;

        if (f != lastFreq)
        {
            leftCore.setFrequency (f, rate);
            rightCore.copyCoefficientsFrom (leftCore);
            lastFreq = f;
        }

        const float yl = highPass ? leftCore.highPass (left) : leftCore.lowPass (left);
        const float yr = highPass ? rightCore.highPass (right) : rightCore.lowPass (right);

        if (! inCircuit.step (want))
        {
            // Out of circuit its states are not heard, and are cleared again before they are:
            // cleared now, they hold nothing while it rests.
            clearSignal (*this);
            return;
        }
        const float fade = inCircuit.level();

        if (fade >= 1.0f)
        {
            left = yl;
            right = yr;
        }
        else
        {
            left += fade * (yl - left);
            right += fade * (yr - right);
        }
    }

    // process over a chunk: control f[i] for samples l[i], r[i]. Out of circuit, the samples
    // whose control stays at the "off" end change nothing and are passed over.
    void processChunk (const float* f, float* l, float* r, int m) noexcept
    {
        int i = 0;
        if (! inCircuit.active())
        {
            if (! wantedAnywhere (f, m))
                return;
            while (i < m && ! wanted (f[i]))
                ++i;
        }
        else if (inCircuit.fadedIn() && steadyAt (f, m))
        {
            // In circuit, faded in, at a resting frequency it wants: nothing but the two
            // sections, side by side (the fade stays at 1, the coefficients as they are).
            runSteady (l, r, m);
            return;
        }
        for (; i < m; ++i)
            process (f[i], l[i], r[i]);
    }

    // Whether the control leaves the "off" end anywhere in the chunk (a whole chunk looked at side
    // by side, where looking for the first such sample goes one at a time).
    bool wantedAnywhere (const float* f, int m) const noexcept
    {
        return highPass ? anyAbove (f, m, 20.5f) : anyBelow (f, m, 19950.0f);
    }

    // In circuit, faded in, at a resting frequency it wants throughout the chunk: processChunk
    // only steps the two sections.
    bool steadyFor (const float* f, int m) const noexcept
    {
        return inCircuit.active() && inCircuit.fadedIn() && steadyAt (f, m);
    }

#if NOLV_SSE2
    // Its two sections in the lanes of one register, for a steady run beside other filters
    // (wetFilters), and the states such a run left, taken back.
    SvfLanes lanes() const noexcept { return SvfLanes::of (leftCore, rightCore); }
    void carryOn (const SvfLanes& run) noexcept { run.store (leftCore, rightCore); }
#endif

private:
    friend struct CutFilterProbe;   // tests compare the sections' states after two runs
    friend struct SignalAccess;

    SvfCore leftCore, rightCore;
    bool highPass = true;
    SelfSwitch inCircuit;
    float lastFreq = -1.0f;
    float rate = 44100.0f;

    template <typename Self>
    static auto signalState (Self& self) noexcept { return std::tie (self.leftCore, self.rightCore); }

    bool steadyAt (const float* f, int m) const noexcept
    {
        if (! (f[0] == lastFreq && wanted (f[0])))
            return false;
        bool same = true;
        for (int i = 1; i < m; ++i)
            same = same && f[i] == f[0];
        return same;
    }

    // The left and the right section in the two lanes of a vector register: each lane takes
    // SvfCore's steps, so the values are the same.
    void runSteady (float* l, float* r, int m) noexcept
    {
#if NOLV_SSE2
        const SvfCore::Coefficients cl = leftCore.coefficients(), cr = rightCore.coefficients();
        const SvfCore::States zl = leftCore.states(), zr = rightCore.states();
        const __m128 a1 = _mm_setr_ps (cl.a1, cr.a1, 0, 0), a2 = _mm_setr_ps (cl.a2, cr.a2, 0, 0);
        const __m128 a3 = _mm_setr_ps (cl.a3, cr.a3, 0, 0), k = _mm_setr_ps (cl.k, cr.k, 0, 0);
        const __m128 two = _mm_set1_ps (2.0f);
        __m128 ic1 = _mm_setr_ps (zl.ic1eq, zr.ic1eq, 0, 0), ic2 = _mm_setr_ps (zl.ic2eq, zr.ic2eq, 0, 0);
        for (int i = 0; i < m; ++i)
        {
            const __m128 x = _mm_setr_ps (l[i], r[i], 0, 0);
            const __m128 u = _mm_sub_ps (x, ic2);
            const __m128 band = _mm_add_ps (_mm_mul_ps (a1, ic1), _mm_mul_ps (a2, u));
            const __m128 low = _mm_add_ps (_mm_add_ps (ic2, _mm_mul_ps (a2, ic1)), _mm_mul_ps (a3, u));
            ic1 = _mm_sub_ps (_mm_mul_ps (two, band), ic1);
            ic2 = _mm_sub_ps (_mm_mul_ps (two, low), ic2);
            const __m128 y = highPass ? _mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (k, band)), low) : low;
            alignas (16) float out[4];
            _mm_store_ps (out, y);
            l[i] = out[0];
            r[i] = out[1];
        }
        alignas (16) float s1[4], s2[4];
        _mm_store_ps (s1, ic1);
        _mm_store_ps (s2, ic2);
        leftCore.setStates ({ s1[0], s2[0] });
        rightCore.setStates ({ s1[1], s2[1] });
#else
        for (int i = 0; i < m; ++i)
        {
            l[i] = highPass ? leftCore.highPass (l[i]) : leftCore.lowPass (l[i]);
            r[i] = highPass ? rightCore.highPass (r[i]) : rightCore.lowPass (r[i]);
        }
#endif
    }
};

// High-pass on the side signal only (in circuit above 20.5 Hz): keeps the wet low end mono while
// the mid signal passes untouched.
class BassMonoFilter
{
public:
    void prepare (double sampleRate) noexcept
    {
        rate = (float) sampleRate;
        clearSignal (*this);
        inCircuit.prepare (rate);
        lastFreq = -1.0f;
    }

    bool active() const noexcept { return inCircuit.active(); }

    // The frequency its coefficients were last set for (Hz; -1 before any since it came into
    // circuit).
    float frequency() const noexcept { return lastFreq; }

    // As CutFilter's: chunks at f changing nothing but the states.
    bool restsAt (float f) const noexcept
    {
        return inCircuit.active() ? inCircuit.fadedIn() && f == lastFreq && f > 20.5f : ! (f > 20.5f);
    }

    void process (float f, float& left, float& right) noexcept
    {
        const bool want = f > 20.5f;
        if (inCircuit.switchesOn (want))
        {
            clearSignal (*this);
            lastFreq = -1.0f;
        }
        if (! inCircuit.active())
            return;

        if (f != lastFreq)
        {
            core.setFrequency (f, rate);
            lastFreq = f;
        }

        const float mid = (left + right) * 0.5f;
        const float side = (left - right) * 0.5f;
        const float h = core.highPass (side);

        if (! inCircuit.step (want))
        {
            clearSignal (*this);   // as CutFilter's: not heard out of circuit
            return;
        }
        const float fade = inCircuit.level();

        const float sideOut = fade >= 1.0f ? h : side + fade * (h - side);
        left = mid + sideOut;
        right = mid - sideOut;
    }

    // In circuit, faded in, at a resting frequency it wants throughout the chunk: process only
    // high-passes the side signal (the fade stays at 1, the coefficients as they are).
    bool steadyFor (const float* f, int m) const noexcept
    {
        if (! (inCircuit.active() && inCircuit.fadedIn() && f[0] == lastFreq && f[0] > 20.5f))
            return false;
        bool same = true;
        for (int i = 1; i < m; ++i)
            same = same && f[i] == f[0];
        return same;
    }

    // process over a chunk, passing over the samples it would leave alone (see CutFilter).
    void processChunk (const float* f, float* l, float* r, int m) noexcept
    {
        int i = 0;
        if (! inCircuit.active())
        {
            if (! anyAbove (f, m, 20.5f))
                return;
            while (i < m && ! (f[i] > 20.5f))
                ++i;
        }
        for (; i < m; ++i)
            process (f[i], l[i], r[i]);
    }

#if NOLV_SSE2
    // Its section in a register's lanes, for a steady run beside other work (the chorus's
    // feedback, wetFilters), and the state such a run left in the first lane, taken back.
    SvfLanes lane() const noexcept { return SvfLanes::of (core, core); }
    void carryOn (const SvfLanes& run) noexcept
    {
        SvfCore unused;
        run.store (core, unused);
    }
#endif

private:
    friend struct BassMonoFilterProbe;
    friend struct SignalAccess;

    SvfCore core;
    SelfSwitch inCircuit;
    float lastFreq = -1.0f;
    float rate = 44100.0f;

    template <typename Self>
    static auto signalState (Self& self) noexcept { return std::tie (self.core); }
};
} // namespace nolvdsp
