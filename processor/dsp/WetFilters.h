#pragma once
// The low cut, high cut and bass-mono filter of a wet signal (delay, reverb) over a chunk, in
// one loop where each filter either rests in circuit or stays out of it: the three recursions
// then run beside one another (each sample's high cut waits only for its own low cut, not for the
// low cut of the whole chunk), instead of one chunk-long recursion after the other. Each filter
// takes the steps its own processChunk takes on the same values, so the samples are the same.
// And the filters with their controls, as the units own them (WetCuts, WetBassMono). Render
// thread.
#include <tuple>

#include "processor/dsp/CutFilters.h"
#include "processor/dsp/FxCommon.h"
#include "processor/dsp/SignalState.h"
#include "processor/dsp/Simd.h"

namespace nolvdsp
{
namespace detail
{
// What a filter does over a chunk: nothing (out of circuit, its control at the "off" end
// throughout), steady work (in circuit, faded in, at a resting frequency it wants), or anything
// else (a fade, a frequency moving, a switch), which only its own processChunk does.
enum class Part { idle, steady, other };

inline Part partOf (const CutFilter& f, const float* control, int m) noexcept
{
    if (! f.active())
        return f.wantedAnywhere (control, m) ? Part::other : Part::idle;
    return f.steadyFor (control, m) ? Part::steady : Part::other;
}

inline Part partOf (const BassMonoFilter& f, const float* control, int m) noexcept
{
    if (! f.active())
        return anyAbove (control, m, 20.5f) ? Part::other : Part::idle;
    return f.steadyFor (control, m) ? Part::steady : Part::other;
}

#if NOLV_SSE2
// The three filters, each steady (true) or idle (false), over a chunk.
template <bool lowOn, bool highOn, bool monoOn>
void runTogether (CutFilter& lo, CutFilter& hi, BassMonoFilter& bm, float* l, float* r, float* heardL, float* heardR,
                  int m) noexcept
{
    auto loLanes = lo.lanes();
    auto hiLanes = hi.lanes();
    auto monoLane = bm.lane();
    const bool loHigh = lo.isHighPass(), hiHigh = hi.isHighPass();
    alignas (16) float out[4];
    for (int i = 0; i < m; ++i)
    {
        __m128 x = _mm_setr_ps (l[i], r[i], 0, 0);
        if (lowOn)
            x = loHigh ? loLanes.step<true> (x) : loLanes.step<false> (x);
        if (highOn)
            x = hiHigh ? hiLanes.step<true> (x) : hiLanes.step<false> (x);
        _mm_store_ps (out, x);
        l[i] = out[0];
        r[i] = out[1];
        if (monoOn)
        {
            // BassMonoFilter::process in circuit and faded in: the side signal high-passed.
            const float mid = (out[0] + out[1]) * 0.5f;
            const float side = (out[0] - out[1]) * 0.5f;
            const float h = _mm_cvtss_f32 (monoLane.step<true> (_mm_set_ss (side)));
            heardL[i] = mid + h;
            heardR[i] = mid - h;
        }
        else
        {
            heardL[i] = out[0];
            heardR[i] = out[1];
        }
    }
    if (lowOn)
        lo.carryOn (loLanes);
    if (highOn)
        hi.carryOn (hiLanes);
    if (monoOn)
        bm.carryOn (monoLane);
}
#endif
} // namespace detail

// l, r through the low cut and the high cut (in place), and those through the bass-mono filter
// into heardL, heardR (which may be l and r themselves, when only the heard signal is wanted).
// Controls: lc, hc, bmf per sample. (m is an int, or a Length known when compiled: FxCommon.h.)
template <typename Len>
inline void wetFilters (CutFilter& lo, CutFilter& hi, BassMonoFilter& bm, const float* lc, const float* hc,
                        const float* bmf, float* l, float* r, float* heardL, float* heardR, Len len) noexcept
{
    const int m = len;
#if NOLV_SSE2
    using detail::Part;
    const Part pl = detail::partOf (lo, lc, m), ph = detail::partOf (hi, hc, m), pm = detail::partOf (bm, bmf, m);
    if (pl != Part::other && ph != Part::other && pm != Part::other)
    {
        const int key = (pl == Part::steady ? 4 : 0) + (ph == Part::steady ? 2 : 0) + (pm == Part::steady ? 1 : 0);
        if (key == 0)
        {
            // All three out of circuit: nothing changes; the heard signal is the echoes as they are.
            if (heardL != l)
                for (int i = 0; i < m; ++i)
                {
                    heardL[i] = l[i];
                    heardR[i] = r[i];
                }
            return;
        }
        switch (key)
        {
            case 1: detail::runTogether<false, false, true> (lo, hi, bm, l, r, heardL, heardR, m); break;
            case 2: detail::runTogether<false, true, false> (lo, hi, bm, l, r, heardL, heardR, m); break;
            case 3: detail::runTogether<false, true, true> (lo, hi, bm, l, r, heardL, heardR, m); break;
            case 4: detail::runTogether<true, false, false> (lo, hi, bm, l, r, heardL, heardR, m); break;
            case 5: detail::runTogether<true, false, true> (lo, hi, bm, l, r, heardL, heardR, m); break;
            case 6: detail::runTogether<true, true, false> (lo, hi, bm, l, r, heardL, heardR, m); break;
            default: detail::runTogether<true, true, true> (lo, hi, bm, l, r, heardL, heardR, m); break;
        }
        return;
    }
#endif
    lo.processChunk (lc, l, r, m);
    hi.processChunk (hc, l, r, m);
    if (heardL != l)
        for (int i = 0; i < m; ++i)
        {
            heardL[i] = l[i];
            heardR[i] = r[i];
        }
    bm.processChunk (bmf, heardL, heardR, m);
}

// A wet-signal filter's control: its frequency in Hz, ramped over 50 ms and read a chunk at a
// time (see ChunkValues).
class CutoffControl
{
public:
    void prepare (double sampleRate, float v) noexcept { resetSmoother (hz, sampleRate, 0.050, v); }
    void take (float v) noexcept { hz.setTargetValue (v); }
    void snap() noexcept { nolvdsp::snap (hz); }

    // Whether the control rests, and the filter it steers with it (see CutFilter::restsAt).
    template <typename Filter>
    bool restsWith (const Filter& f) const noexcept
    {
        return ! hz.isSmoothing() && f.restsAt (hz.getTargetValue());
    }

    template <typename Len>
    const float* next (Len len) noexcept
    {
        return values.next (hz, len);
    }

    // Chunks that wrote values (tests: resting values are kept), and forgetting them.
    uint64_t valueFills() const noexcept { return values.fillCount(); }
    void forgetValues() noexcept { values.forget(); }

private:
    Smoother hz;
    ChunkValues values;
};

// The bass-mono filter of a wet signal and its control (the chorus has it alone; the delay and
// the reverb have it with their cuts, in WetCuts).
class WetBassMono
{
public:
    void prepare (double sampleRate, float v) noexcept
    {
        highPass.prepare (sampleRate);
        hz.prepare (sampleRate, v);
    }

    // The control's setting, its smoother to its target, and its values for the next chunk.
    void take (float v) noexcept { hz.take (v); }
    void snap() noexcept { hz.snap(); }
    template <typename Len>
    const float* next (Len len) noexcept
    {
        return hz.next (len);
    }

    // The filter, run over the chunks with the control's values.
    BassMonoFilter& filter() noexcept { return highPass; }

    bool rests() const noexcept { return hz.restsWith (highPass); }

    uint64_t valueFills() const noexcept { return hz.valueFills(); }
    void forgetValues() noexcept { hz.forgetValues(); }

private:
    friend struct SignalAccess;

    BassMonoFilter highPass;
    CutoffControl hz;

    template <typename Self>
    static auto signalState (Self& self) noexcept { return std::tie (self.highPass); }
};

// The low cut, high cut and bass mono of a wet signal (delay, reverb) with their controls: the
// cuts shape what a delay feeds back, the bass mono only what is heard. Render thread, except
// prepare.
class WetCuts
{
public:
    struct Settings
    {
        float lowCut = 20.0f;     // Hz; in circuit above 20.5 Hz
        float highCut = 20000.0f; // Hz; in circuit below 19950 Hz
        float bassMono = 20.0f;   // Hz; in circuit above 20.5 Hz
    };

    // A chunk's controls, one value per sample.
    struct Controls
    {
        const float *lowCut, *highCut, *bassMono;
    };

    void prepare (double sampleRate, const Settings& s) noexcept
    {
        lowCut.prepare (sampleRate, true);
        highCut.prepare (sampleRate, false);
        lowCutHz.prepare (sampleRate, s.lowCut);
        highCutHz.prepare (sampleRate, s.highCut);
        bassMono.prepare (sampleRate, s.bassMono);
    }

    void take (const Settings& s) noexcept
    {
        lowCutHz.take (s.lowCut);
        highCutHz.take (s.highCut);
        bassMono.take (s.bassMono);
    }

    void snapSmoothers() noexcept
    {
        lowCutHz.snap();
        highCutHz.snap();
        bassMono.snap();
    }

    // The controls' values for the next chunk (their smoothers move on past it).
    template <typename Len>
    Controls next (Len len) noexcept
    {
        return { lowCutHz.next (len), highCutHz.next (len), bassMono.next (len) };
    }

    // l, r through the cuts (in place), and those through the bass mono into heardL, heardR
    // (which may be l and r themselves, when only the heard signal is wanted).
    template <typename Len>
    void process (const Controls& c, float* l, float* r, float* heardL, float* heardR, Len len) noexcept
    {
        wetFilters (lowCut, highCut, bassMono.filter(), c.lowCut, c.highCut, c.bassMono, l, r, heardL, heardR, len);
    }

    // Resting silent (FxSilence.h): chunks change nothing of the filters but their states.
    bool rests() const noexcept { return lowCutHz.restsWith (lowCut) && highCutHz.restsWith (highCut) && bassMono.rests(); }

    uint64_t valueFills() const noexcept { return lowCutHz.valueFills() + highCutHz.valueFills() + bassMono.valueFills(); }

    void forgetValues() noexcept
    {
        lowCutHz.forgetValues();
        highCutHz.forgetValues();
        bassMono.forgetValues();
    }

private:
    friend struct SignalAccess;

    CutFilter lowCut, highCut;
    CutoffControl lowCutHz, highCutHz;
    WetBassMono bassMono;

    template <typename Self>
    static auto signalState (Self& self) noexcept { return std::tie (self.lowCut, self.highCut, self.bassMono); }
};
} // namespace nolvdsp
