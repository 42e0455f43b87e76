#pragma once
// The reverb's room: eight parallel damped comb filters and four series all-passes per channel,
// the right channel's lines 23 samples (at 44.1 kHz) longer, the two outputs crossed by the
// width. It is the framework's reverb (juce::Reverb) operation for operation, the same tunings,
// smoothing, sums in the same order and the same denormal guard, so it renders the same bits;
// what differs is the bookkeeping: no integer division per line and sample to wrap the lines (24
// per stereo sample), the eight combs of a channel stepped side by side in vector registers, and
// the all-passes run over a stretch of samples at once.
//
// Render thread for the process calls; setSampleRate allocates.
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

#include "processor/dsp/FxCommon.h"
#include "processor/dsp/FxSilence.h"
#include "processor/dsp/RoomReverbLine.h"

#include "processor/dsp/Simd.h"

namespace nolvdsp
{
class RoomReverb
{
public:
    using Parameters = juce::Reverb::Parameters;

    RoomReverb()
    {
        setParameters (Parameters());
        setSampleRate (44100.0);
    }

    void setParameters (const Parameters& p) noexcept
    {
        constexpr float wetScaleFactor = 3.0f, dryScaleFactor = 2.0f;
        const float wet = p.wetLevel * wetScaleFactor;
        dryGain.setTargetValue (p.dryLevel * dryScaleFactor);
        wetGain1.setTargetValue (0.5f * wet * (1.0f + p.width));
        wetGain2.setTargetValue (0.5f * wet * (1.0f - p.width));
        const bool frozen = p.freezeMode >= 0.5f;
        gain = frozen ? 0.0f : 0.015f;
        damping.setTargetValue (frozen ? 0.0f : p.damping * 0.4f);
        feedback.setTargetValue (frozen ? 1.0f : p.roomSize * 0.28f + 0.7f);
    }

    // Sizes the lines for the rate (in samples, as the integer ratio to 44.1 kHz) and clears them.
    void setSampleRate (double sampleRate)
    {
        static constexpr short combTunings[kCombs] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
        static constexpr short allPassTunings[kAllPasses] = { 556, 441, 341, 225 };
        constexpr int stereoSpread = 23;
        const int rate = (int) sampleRate;
        for (int ch = 0; ch < 2; ++ch)
        {
            auto& c = channels[(size_t) ch];
            for (int i = 0; i < kCombs; ++i)
                c.combs[(size_t) i].setSize ((rate * (combTunings[i] + ch * stereoSpread)) / 44100);
            for (int i = 0; i < kAllPasses; ++i)
                c.allPasses[(size_t) i].setSize ((rate * (allPassTunings[i] + ch * stereoSpread)) / 44100);
            std::fill (std::begin (c.last), std::end (c.last), 0.0f);
        }
        std::fill (std::begin (minRoom), std::end (minRoom), 0);
        constexpr double smoothTime = 0.01;
        for (auto* s : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
            s->reset (sampleRate, smoothTime);
    }

    void reset() noexcept { clearSignal (*this); }

    // Resting silent (FxSilence.h): whether its ramps rest. (Its signal state, the lines and the
    // damping filters, does not always get to +0: the guard against denormals rounds to steps of
    // about 7.5e-9, on which the combs' feedback can hold a few steps for good.)
    bool rests() const noexcept
    {
        return ! damping.isSmoothing() && ! feedback.isSmoothing() && ! dryGain.isSmoothing()
            && ! wetGain1.isSmoothing() && ! wetGain2.isSmoothing();
    }

    // A tail the guard holds for good: with +0 coming in, every comb and damping value rounds to
    // the guard's step (2^-27, undenormalise), and at a feedback f a value within step / (2 (1 - f))
    // of +0 (some 25 steps at the largest room) can round back to itself each pass instead of
    // dying away. Once every comb and damping value lies within twice that, what the room holds is
    // the guard's and no longer a tail: the combs end, and the all-passes die away after them.
    // (Not while frozen: a frozen room holds its tail on purpose.)
    void endStalledCombs() noexcept
    {
        const float f = feedback.getTargetValue();
        if (! (f < 1.0f))
            return;
        const float bound = kGuardStep / (1.0f - f);
        for (const auto& c : channels)
            if (! (signalPeak (c.last) < bound && signalPeak (c.combs) < bound))
                return;
        for (auto& c : channels)
            clearSignal (std::tie (c.last, c.combs));
    }

    // n samples of +0 left out on the first numChannels channels: each line's place moves on as
    // the runs would move it (no run passes a line's end, so it lands where n steps land).
    void skip (int n, int numChannels) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& c = channels[(size_t) ch];
            for (auto& f : c.combs)
                f.skip (n);
            for (auto& f : c.allPasses)
                f.skip (n);
            minRoom[ch] = 0;
        }
    }

    void processStereo (float* left, float* right, int numSamples) noexcept
    {
        processStereo (left, right, left, right, numSamples);
    }

    // The same, the result into intoL, intoR (which may be left and right themselves).
    // (numSamples is an int, or a Length known when compiled: see FxCommon.h.)
    template <typename Len>
    void processStereo (const float* left, const float* right, float* intoL, float* intoR, Len numSamples) noexcept
    {
        for (int start = 0; start < numSamples;)
        {
            const int m = nextRun (numSamples - start, 2);
            if constexpr (std::is_same_v<Len, int>)
                stereoRun (left + start, right + start, intoL + start, intoR + start, m);
            else
                stereoRun (left + start, right + start, intoL + start, intoR + start, Len { m });
            start += m;
        }
    }

    template <typename Len>
    void processMono (float* samples, Len numSamples) noexcept
    {
        float input[kRun], damp[kRun], fb[kRun], out[kRun], dry[kRun], wet1[kRun];
        for (int start = 0; start < numSamples;)
        {
            const int m = nextRun (numSamples - start, 1);
            float* x = samples + start;
            for (int i = 0; i < m; ++i)
                input[i] = x[i] * gain;
            nextValues (damping, damp, m);
            nextValues (feedback, fb, m);
            runCombs (channels[0], input, damp, fb, out, m);
            runAllPasses (channels[0], out, m);
            advanced (0, m);
            nextValues (dryGain, dry, m);
            nextValues (wetGain1, wet1, m);
            for (int i = 0; i < m; ++i)
                x[i] = out[i] * wet1[i] + x[i] * dry[i];
            start += m;
        }
    }

private:
    static constexpr int kCombs = 8, kAllPasses = 4;

    // One run of m samples (no line passes its end in it) of both channels.
    template <typename Len>
    void stereoRun (const float* l, const float* r, float* yl, float* yr, Len len) noexcept
    {
        const int m = len;
        float input[kRun], damp[kRun], fb[kRun], outL[kRun], outR[kRun], dry[kRun], wet1[kRun], wet2[kRun];
        for (int i = 0; i < m; ++i)
            input[i] = (l[i] + r[i]) * gain;
        nextValues (damping, damp, m);
        nextValues (feedback, fb, m);

        runCombPair (input, damp, fb, outL, outR, len);
        runAllPasses (channels[0], outL, m);
        runAllPasses (channels[1], outR, m);
        advanced (0, m);
        advanced (1, m);

        nextValues (dryGain, dry, m);
        nextValues (wetGain1, wet1, m);
        nextValues (wetGain2, wet2, m);
        for (int i = 0; i < m; ++i)
        {
            const float x = l[i], y = r[i];
            yl[i] = outL[i] * wet1[i] + outR[i] * wet2[i] + x * dry[i];
            yr[i] = outR[i] * wet1[i] + outL[i] * wet2[i] + y * dry[i];
        }
    }

    // A block is worked through in runs in which no line wraps and no all-pass reads what the
    // run writes (a run is never longer than the shortest line), so that every line is read and
    // written at consecutive places: the all-passes then run over the whole run at once, and the
    // combs side by side.
    static constexpr int kRun = 64;

    // The framework's guard against denormals on this processor family: adding and taking away
    // 0.1 flushes anything below its rounding step to zero.
    static constexpr float kGuardStep = 1.0f / 134217728.0f;   // 2^-27: the rounding step of 0.1 + v for small v

    static inline float undenormalise (float v) noexcept
    {
        v += 0.1f;
        v -= 0.1f;
        return v;
    }

    using Line = RoomReverbLine;

    struct Channel
    {
        std::array<Line, kCombs> combs;
        std::array<Line, kAllPasses> allPasses;
        alignas (16) float last[kCombs] {};   // each comb's damping filter

        // The damping filters first: a tail still ringing shows there at once.
        template <typename Self>
        static auto signalState (Self& self) noexcept { return std::tie (self.last, self.combs, self.allPasses); }
    };

    // The longest run from here: up to `wanted`, kRun, no line of the first `numChannels`
    // channels past its end, and no longer than the shortest all-pass. (A line's room is at most
    // its size, so the nearest end is the bound.)
    int nextRun (int wanted, int numChannels) noexcept
    {
        int m = std::min (wanted, kRun);
        for (int ch = 0; ch < numChannels; ++ch)
            m = std::min (m, roomLeft (ch));
        return std::max (1, m);
    }

    // The fewest samples any line of channel ch has before its end. Every line of a channel moves
    // on by the same run, and no run passes an end, so the nearest end only comes m samples closer
    // until a line reaches it (and starts over): only then are the twelve lines looked at again.
    int roomLeft (int ch) noexcept
    {
        int& r = minRoom[ch];
        if (r <= 0)
        {
            const auto& c = channels[(size_t) ch];
            r = c.combs[0].room();
            for (const auto& f : c.combs)
                r = std::min (r, f.room());
            for (const auto& f : c.allPasses)
                r = std::min (r, f.room());
        }
        return r;
    }

    void advanced (int ch, int m) noexcept { minRoom[ch] -= m; }

    // The eight combs over a run, in the framework's order of operations: each reads its oldest
    // sample (the output, summed over the combs in order), damps it into its filter and writes
    // the input plus the filter times the feedback. The eight recursions run side by side.
    static void runCombs (Channel& c, const float* input, const float* damp, const float* fb, float* out, int m) noexcept
    {
        float* p[kCombs];
        for (size_t j = 0; j < (size_t) kCombs; ++j)
            p[j] = c.combs[j].at();

#if NOLV_SSE2
        const __m128 tenth = _mm_set1_ps (0.1f);
        auto undenormalise4 = [tenth] (__m128 v) { return _mm_sub_ps (_mm_add_ps (v, tenth), tenth); };
        __m128 lastA = _mm_load_ps (c.last), lastB = _mm_load_ps (c.last + 4);
        for (int i = 0; i < m; ++i)
        {
            const float o0 = p[0][i], o1 = p[1][i], o2 = p[2][i], o3 = p[3][i];
            const float o4 = p[4][i], o5 = p[5][i], o6 = p[6][i], o7 = p[7][i];
            out[i] = 0.0f + o0 + o1 + o2 + o3 + o4 + o5 + o6 + o7;

            const __m128 d = _mm_set1_ps (damp[i]), d1 = _mm_set1_ps (1.0f - damp[i]);
            const __m128 f = _mm_set1_ps (fb[i]), in = _mm_set1_ps (input[i]);
            lastA = undenormalise4 (_mm_add_ps (_mm_mul_ps (_mm_setr_ps (o0, o1, o2, o3), d1), _mm_mul_ps (lastA, d)));
            lastB = undenormalise4 (_mm_add_ps (_mm_mul_ps (_mm_setr_ps (o4, o5, o6, o7), d1), _mm_mul_ps (lastB, d)));
            const __m128 tA = undenormalise4 (_mm_add_ps (in, _mm_mul_ps (lastA, f)));
            const __m128 tB = undenormalise4 (_mm_add_ps (in, _mm_mul_ps (lastB, f)));
            _mm_store_ss (p[0] + i, tA);
            _mm_store_ss (p[1] + i, _mm_shuffle_ps (tA, tA, _MM_SHUFFLE (1, 1, 1, 1)));
            _mm_store_ss (p[2] + i, _mm_movehl_ps (tA, tA));
            _mm_store_ss (p[3] + i, _mm_shuffle_ps (tA, tA, _MM_SHUFFLE (3, 3, 3, 3)));
            _mm_store_ss (p[4] + i, tB);
            _mm_store_ss (p[5] + i, _mm_shuffle_ps (tB, tB, _MM_SHUFFLE (1, 1, 1, 1)));
            _mm_store_ss (p[6] + i, _mm_movehl_ps (tB, tB));
            _mm_store_ss (p[7] + i, _mm_shuffle_ps (tB, tB, _MM_SHUFFLE (3, 3, 3, 3)));
        }
        _mm_store_ps (c.last, lastA);
        _mm_store_ps (c.last + 4, lastB);
#else
        for (int i = 0; i < m; ++i)
        {
            float sum = 0.0f;
            for (size_t j = 0; j < (size_t) kCombs; ++j)
            {
                const float o = p[j][i];
                sum += o;
                c.last[j] = undenormalise (o * (1.0f - damp[i]) + c.last[j] * damp[i]);
                p[j][i] = undenormalise (input[i] + c.last[j] * fb[i]);
            }
            out[i] = sum;
        }
#endif
        for (auto& f : c.combs)
            f.advance (m);
    }

#if NOLV_SSE2
    static uint32_t floatBitsOf (float v) noexcept
    {
        uint32_t b;
        std::memcpy (&b, &v, sizeof b);
        return b;
    }

    // The comb recursions of both channels over a run, on o (see runCombPair).
    template <bool steady>
    void combRecursions (__m128 (&o)[2][kRun][2], const float* input, const float* damp, const float* fb, int m) noexcept
    {
        const __m128 tenth = _mm_set1_ps (0.1f);
        auto undenormalise4 = [tenth] (__m128 v) { return _mm_sub_ps (_mm_add_ps (v, tenth), tenth); };
        __m128 lastLA = _mm_load_ps (channels[0].last), lastLB = _mm_load_ps (channels[0].last + 4);
        __m128 lastRA = _mm_load_ps (channels[1].last), lastRB = _mm_load_ps (channels[1].last + 4);
        const __m128 d0 = _mm_set1_ps (damp[0]), d10 = _mm_set1_ps (1.0f - damp[0]), f0 = _mm_set1_ps (fb[0]);
        for (int i = 0; i < m; ++i)
        {
            const __m128 d = steady ? d0 : _mm_set1_ps (damp[i]);
            const __m128 d1 = steady ? d10 : _mm_set1_ps (1.0f - damp[i]);
            const __m128 f = steady ? f0 : _mm_set1_ps (fb[i]);
            const __m128 in = _mm_set1_ps (input[i]);
            lastLA = undenormalise4 (_mm_add_ps (_mm_mul_ps (o[0][i][0], d1), _mm_mul_ps (lastLA, d)));
            lastLB = undenormalise4 (_mm_add_ps (_mm_mul_ps (o[0][i][1], d1), _mm_mul_ps (lastLB, d)));
            lastRA = undenormalise4 (_mm_add_ps (_mm_mul_ps (o[1][i][0], d1), _mm_mul_ps (lastRA, d)));
            lastRB = undenormalise4 (_mm_add_ps (_mm_mul_ps (o[1][i][1], d1), _mm_mul_ps (lastRB, d)));
            o[0][i][0] = undenormalise4 (_mm_add_ps (in, _mm_mul_ps (lastLA, f)));
            o[0][i][1] = undenormalise4 (_mm_add_ps (in, _mm_mul_ps (lastLB, f)));
            o[1][i][0] = undenormalise4 (_mm_add_ps (in, _mm_mul_ps (lastRA, f)));
            o[1][i][1] = undenormalise4 (_mm_add_ps (in, _mm_mul_ps (lastRB, f)));
        }
        _mm_store_ps (channels[0].last, lastLA);
        _mm_store_ps (channels[0].last + 4, lastLB);
        _mm_store_ps (channels[1].last, lastRA);
        _mm_store_ps (channels[1].last + 4, lastRB);
    }
#endif

    // Both channels' combs over a run. With vector registers, the two channels' recursions run
    // side by side (four independent chains instead of two after two), and the lines are read
    // and written four samples at a time: four samples of four combs turned around in registers,
    // instead of a comb's sample taken out of or put into a register one at a time. Each lane
    // takes runCombs's steps on the same values, so the samples are the same.
    template <typename Len>
    void runCombPair (const float* input, const float* damp, const float* fb, float* outL, float* outR, Len len) noexcept
    {
        const int m = len;
#if NOLV_SSE2
        // o[c][i]: the oldest samples of channel c's combs 0..3 and 4..7 at sample i; then, in
        // the same places, what the recursion writes back.
        __m128 o[2][kRun][2];
        float* p[2][kCombs];
        for (size_t c = 0; c < 2; ++c)
            for (size_t j = 0; j < (size_t) kCombs; ++j)
                p[c][j] = channels[c].combs[j].at();
        float* outs[2] = { outL, outR };

        const int whole = m & ~3;
        for (size_t c = 0; c < 2; ++c)
        {
            float* const* q = p[c];
            for (int i = 0; i < whole; i += 4)
            {
                for (int h = 0; h < 2; ++h)
                {
                    __m128 r0 = _mm_loadu_ps (q[4 * h] + i), r1 = _mm_loadu_ps (q[4 * h + 1] + i);
                    __m128 r2 = _mm_loadu_ps (q[4 * h + 2] + i), r3 = _mm_loadu_ps (q[4 * h + 3] + i);
                    _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
                    o[c][i][h] = r0;
                    o[c][i + 1][h] = r1;
                    o[c][i + 2][h] = r2;
                    o[c][i + 3][h] = r3;
                }
                // The sum over the combs in their order, four samples at once.
                __m128 sum = _mm_add_ps (_mm_setzero_ps(), _mm_loadu_ps (q[0] + i));
                for (size_t j = 1; j < (size_t) kCombs; ++j)
                    sum = _mm_add_ps (sum, _mm_loadu_ps (q[j] + i));
                _mm_storeu_ps (outs[c] + i, sum);
            }
            for (int i = whole; i < m; ++i)
            {
                o[c][i][0] = _mm_setr_ps (q[0][i], q[1][i], q[2][i], q[3][i]);
                o[c][i][1] = _mm_setr_ps (q[4][i], q[5][i], q[6][i], q[7][i]);
                outs[c][i] = 0.0f + q[0][i] + q[1][i] + q[2][i] + q[3][i] + q[4][i] + q[5][i] + q[6][i] + q[7][i];
            }
        }

        // Damping and feedback at rest (as they nearly always are) go into registers once.
        bool steady = true;
        for (int i = 1; i < m; ++i)
            steady = steady && floatBitsOf (damp[i]) == floatBitsOf (damp[0]) && floatBitsOf (fb[i]) == floatBitsOf (fb[0]);
        if (steady)
            combRecursions<true> (o, input, damp, fb, m);
        else
            combRecursions<false> (o, input, damp, fb, m);

        for (size_t c = 0; c < 2; ++c)
        {
            float* const* q = p[c];
            for (int i = 0; i < whole; i += 4)
                for (int h = 0; h < 2; ++h)
                {
                    __m128 r0 = o[c][i][h], r1 = o[c][i + 1][h], r2 = o[c][i + 2][h], r3 = o[c][i + 3][h];
                    _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
                    _mm_storeu_ps (q[4 * h] + i, r0);
                    _mm_storeu_ps (q[4 * h + 1] + i, r1);
                    _mm_storeu_ps (q[4 * h + 2] + i, r2);
                    _mm_storeu_ps (q[4 * h + 3] + i, r3);
                }
            for (int i = whole; i < m; ++i)
                for (int h = 0; h < 2; ++h)
                {
                    alignas (16) float t[4];
                    _mm_store_ps (t, o[c][i][h]);
                    for (int j = 0; j < 4; ++j)
                        q[4 * h + j][i] = t[j];
                }
            for (auto& f : channels[c].combs)
                f.advance (m);
        }
#else
        runCombs (channels[0], input, damp, fb, outL, m);
        runCombs (channels[1], input, damp, fb, outR, m);
#endif
    }

    // The four all-passes in series over a run: x becomes the buffered sample less x, and x plus
    // half the buffered sample goes into the line. A run reads only samples written before it.
    static void runAllPasses (Channel& c, float* x, int m) noexcept
    {
        for (auto& f : c.allPasses)
        {
            float* p = f.at();
            for (int i = 0; i < m; ++i)
            {
                const float buffered = p[i];
                p[i] = undenormalise (x[i] + buffered * 0.5f);
                x[i] = buffered - x[i];
            }
            f.advance (m);
        }
    }

    std::array<Channel, 2> channels;
    int minRoom[2] {};   // roomLeft's value per channel; 0 or less: to be looked at again
    float gain = 0.015f;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;

    friend struct SignalAccess;
    template <typename Self>
    static auto signalState (Self& self) noexcept { return std::tie (self.channels); }
};
} // namespace nolvdsp
