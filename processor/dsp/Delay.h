#pragma once
// Effect unit 0: stereo feedback delay, free or tempo-locked, with ping-pong. The echoes pass the
// low and high cut before they are fed back and are saturated by tanh at every pass, so the
// repeats cannot grow without bound; the bass-mono filter acts only on what is heard.
#include <array>
#include <vector>

#include "processor/dsp/CutFilters.h"
#include "processor/dsp/FastMath.h"
#include "processor/dsp/FxCommon.h"
#include "processor/dsp/Simd.h"
#include "processor/dsp/WetFilters.h"

namespace nolvdsp
{
// Beats per division of the "delayDiv" list: 1/32, 1/16T, 1/16, 1/8T, 1/16D, 1/8, 1/4T, 1/8D,
// 1/4, 1/2T, 1/4D, 1/2, 1/1.
constexpr std::array<double, 13> kDelayDivBeats { 1.0 / 8.0, 1.0 / 6.0, 1.0 / 4.0, 1.0 / 3.0, 3.0 / 8.0, 1.0 / 2.0,
                                                  2.0 / 3.0, 3.0 / 4.0, 1.0,       4.0 / 3.0, 3.0 / 2.0, 2.0,
                                                  4.0 };

// The delay time of one block in seconds: the "delayTime" value, or with sync on the division's
// length at the host tempo (below 20 BPM counted as 20), kept within 0.01..2 s.
inline float delayTimeForBlock (float delayTime, float syncSwitch, float division, double bpm) noexcept
{
    if (! (syncSwitch > 0.5f))
        return delayTime;

    int i = (int) division;
    i = i < 1 ? 0 : (i > 12 ? 12 : i);
    double t = kDelayDivBeats[(size_t) i] * 60.0 / std::max (bpm, 20.0);
    t = t < 0.01 ? 0.01 : std::min (t, 2.0);
    return (float) t;
}

struct StereoDelay
{
    std::vector<float> left, right;
    int writePos = 0;
    int length = 0;
    float rate = 44100.0f;
    float smoothedDelay = -1.0f; // delay in samples actually read; -1 = not yet set
    float smoothCoef = 0.0f;     // 50 ms one-pole follower
};

class DelayUnit
{
public:
    // Parameter values of one block.
    struct Settings
    {
        float on = 1.0f;
        float time = 0.3f; // seconds, already synchronised when sync is on
        float feedback = 0.35f;
        float mix = 0.0f;
        float pingPong = 0.0f;
        float lowCut = 20.0f;
        float highCut = 20000.0f;
        float bassMono = 20.0f;
    };

    StereoDelay line;
    CutFilter lowCut, highCut;
    BassMonoFilter bassMono;
    Smoother onAmount, feedback, mix, lowCutHz, highCutHz, bassMonoHz;
    float timeSeconds = 0.3f;
    bool pingPong = false;

    // Sizes and clears the lines (may allocate), sets the filters and jumps every smoother to
    // its setting.
    void prepare (const ProcessSpec& spec, const Settings& s)
    {
        const double sampleRate = spec.sampleRate;
        line.rate = (float) sampleRate;
        line.length = (int) (2.5 * sampleRate);
        line.left.assign ((size_t) std::max (0, line.length), 0.0f);
        line.right.assign ((size_t) std::max (0, line.length), 0.0f);
        reset();
        line.smoothCoef = (float) (1.0 - std::exp (-1.0 / std::max (1.0, 0.05 * sampleRate)));

        lowCut.prepare (sampleRate, true);
        highCut.prepare (sampleRate, false);
        bassMono.prepare (sampleRate);

        resetSmoother (onAmount, sampleRate, 0.015, onAmountTarget (s.on));
        resetSmoother (feedback, sampleRate, 0.020, s.feedback);
        resetSmoother (mix, sampleRate, 0.020, s.mix);
        resetSmoother (lowCutHz, sampleRate, 0.050, s.lowCut);
        resetSmoother (highCutHz, sampleRate, 0.050, s.highCut);
        resetSmoother (bassMonoHz, sampleRate, 0.050, s.bassMono);
        timeSeconds = s.time;
        pingPong = s.pingPong > 0.5f;
    }

    // Silence: the line empties and its read position starts over.
    void reset() noexcept
    {
        std::fill (line.left.begin(), line.left.end(), 0.0f);
        std::fill (line.right.begin(), line.right.end(), 0.0f);
        line.writePos = 0;
        line.smoothedDelay = -1.0f;
    }

    // The block's settings: the smoothers' targets, and the time and ping-pong switch, which are
    // read at the top of the block.
    void take (const Settings& s) noexcept
    {
        timeSeconds = s.time;
        pingPong = s.pingPong > 0.5f;
        onAmount.setTargetValue (onAmountTarget (s.on));
        mix.setTargetValue (s.mix);
        feedback.setTargetValue (s.feedback);
        lowCutHz.setTargetValue (s.lowCut);
        highCutHz.setTargetValue (s.highCut);
        bassMonoHz.setTargetValue (s.bassMono);
    }

    void snapSmoothers() noexcept
    {
        for (auto* s : { &onAmount, &feedback, &mix, &lowCutHz, &highCutHz, &bassMonoHz })
            snap (*s);
    }

    // Chunks that wrote smoothed values (tests: resting values are kept), and forgetting them.
    uint64_t valueFills() noexcept { return ChunkValues::fillsOf (chunkValues()); }
    void forgetValues() noexcept { ChunkValues::forgetAll (chunkValues()); }

    void process (const StereoBlock& block, FxMeterRow& meters) noexcept
    {
        SquareSum sumL, sumR;
        const int n = block.numSamples;
        const int length = line.length;
        const float T = timeSeconds;

        // The delay in samples for this block's time, and the first sample's follower start.
        const float wanted = line.rate * T;
        float D = std::min (wanted, (float) (length - 2));
        if (wanted < 1.0f)
            D = 1.0f;

        for (int start = 0; start < n;)
        {
            // A chunk reads only what was written before it: shorter than the delay at any of its
            // samples (the follower moves from where it is towards D).
            int m = std::min (kChunk, n - start);
            if (length >= 1)
            {
                const float shortest = line.smoothedDelay < 0.0f ? D : std::min (line.smoothedDelay, D);
                m = std::max (1, std::min (m, (int) shortest - 1));
            }
            float* left = block.left + start;
            float* right = block.right != nullptr ? block.right + start : nullptr;
            start += m;
            byLength (m, [&] (auto len) { runChunk (left, right, D, sumL, sumR, len); });
        }

        const double count = std::max (1, n);
        storeMeter (meters, FxMeter::wetLeft, (float) std::sqrt (sumL.total() / count));
        storeMeter (meters, FxMeter::wetRight, (float) std::sqrt (sumR.total() / count));
        storeMeter (meters, FxMeter::delayTime, T);
    }

private:
    // The smoothers' values for the chunk step (see ChunkValues).
    ChunkValues onValues, feedbackValues, mixValues, lowCutValues, highCutValues, bassMonoValues;

    std::array<ChunkValues*, 6> chunkValues() noexcept { return { &onValues, &feedbackValues, &mixValues, &lowCutValues, &highCutValues, &bassMonoValues }; }

    // One chunk of m samples, read D samples behind (where the follower has arrived); the heard
    // echoes' squares into sumL, sumR.
    template <typename Len>
    void runChunk (float* left, float* right, float D, SquareSum& sumL, SquareSum& sumR, Len len) noexcept
    {
        const int m = len;
        const int length = line.length;
        float wL[kChunk], wR[kChunk], hL[kChunk], hR[kChunk], inL[kChunk], inR[kChunk];
        // Switched off and not fading: the on amount is 0 throughout and d + 0 w is d (as the
        // compressor takes it); the echoes are still worked out for the lines and the meters.
        const bool off = ! onAmount.isSmoothing() && onAmount.getTargetValue() == 0.0f;
        const float* on = onValues.next (onAmount, len);
        const float* lc = lowCutValues.next (lowCutHz, len);
        const float* hc = highCutValues.next (highCutHz, len);
        const float* bm = bassMonoValues.next (bassMonoHz, len);
        const float* fb = feedbackValues.next (feedback, len);
        const float* wetMix = mixValues.next (mix, len);

        if (length < 1)
            return; // never prepared: the dry signal stays in the block
        const float* dR = right != nullptr ? right : left;

        const auto steadyTap = tapBehind (line.writePos, D, length);
        if (line.smoothedDelay == D && steadyTap.i0 + m < length)
        {
            // The follower has arrived (D - D is 0: it stays) and the taps do not wrap: the
            // same two neighbours one place further on at each sample, with the same weight.
            const float* l0 = line.left.data() + steadyTap.i0;
            const float* r0 = line.right.data() + steadyTap.i0;
            const float f = steadyTap.f;
            for (int i = 0; i < m; ++i)
            {
                wL[i] = l0[i] + f * (l0[i + 1] - l0[i]);
                wR[i] = r0[i] + f * (r0[i + 1] - r0[i]);
            }
        }
        else
        {
            for (int i = 0; i < m; ++i)
            {
                if (line.smoothedDelay < 0.0f)
                    line.smoothedDelay = D;
                line.smoothedDelay += (D - line.smoothedDelay) * line.smoothCoef;

                const auto t = tapBehind (line.writePos + i, line.smoothedDelay, length);
                const auto i0 = (size_t) t.i0, i1 = (size_t) t.i1;
                wL[i] = line.left[i0] + t.f * (line.left[i1] - line.left[i0]);
                wR[i] = line.right[i0] + t.f * (line.right[i1] - line.right[i0]);
            }
        }
        // The echoes through the cuts (fed back) and then through bass mono (heard).
        wetFilters (lowCut, highCut, bassMono, lc, hc, bm, wL, wR, hL, hR, len);

        // The echoes saturated back into the lines.
        if (pingPong)
        {
            // (fb wL is wL fb: a product does not depend on the order of its factors.)
            float both[kChunk];
            for (int i = 0; i < m; ++i)
                both[i] = (left[i] + dR[i]) * 0.5f;
            feedbackTanh (wR, fb, both, inL, m);
            feedbackTanh (wL, fb, nullptr, inR, m);
        }
        else
        {
            feedbackTanh (wL, fb, left, inL, m);
            feedbackTanh (wR, fb, dR, inR, m);
        }
        writeChunk (line, inL, inR, m);

        sumL.add (hL, m);
        sumR.add (hR, m);

        if (off)
            return;
        mixInto (left, hL, wetMix, on, m);
        if (right != nullptr)
            mixInto (right, hR, wetMix, on, m);
    }
};
} // namespace nolvdsp
