#pragma once
// Effect unit 3: the room (the framework's reverb algorithm, RoomReverb.h) run fully wet on the
// block, then the pre-delay, low cut, high cut and bass-mono filter on the wet signal, added back
// to the untouched dry signal.
#include <vector>

#include "processor/dsp/CutFilters.h"
#include "processor/dsp/FxCommon.h"
#include "processor/dsp/RoomReverb.h"
#include "processor/dsp/WetFilters.h"

namespace nolvdsp
{
// Pre-delay of the wet signal. A moving delay is not read continuously (that would bend the
// pitch of the tail); it hops between settings with 20 ms equal-power crossfades, and changes
// that arrive during a crossfade collapse into one pending value.
struct PreDelay
{
    std::vector<float> left, right;
    int length = 0;
    int writePos = 0;
    float rate = 44100.0f;
    float prevDelay = 0.0f;
    float curDelay = 0.0f;
    float pendingDelay = -1.0f;
    float fade = 1.0f;
    float fadeStep = 1.0f;

    void prepare (double sampleRate)
    {
        rate = (float) sampleRate;
        length = (int) (0.3 * sampleRate) + 4;
        left.assign ((size_t) length, 0.0f);
        right.assign ((size_t) length, 0.0f);
        writePos = 0;
        prevDelay = curDelay = 0.0f;
        pendingDelay = -1.0f;
        fade = 1.0f;
        fadeStep = 1.0f / std::max (1.0f, 0.02f * rate);
    }

    void read (float delay, float& l, float& r) const noexcept
    {
        double p = (double) writePos - (double) delay;
        while (p < 0.0)
            p += length;
        int i0 = (int) p;
        i0 = i0 < 0 ? 0 : (i0 > length - 1 ? length - 1 : i0);
        const float f = (float) (p - i0);
        const int i1 = i0 + 1 < length ? i0 + 1 : 0;
        l = left[(size_t) i0] + f * (left[(size_t) i1] - left[(size_t) i0]);
        r = right[(size_t) i0] + f * (right[(size_t) i1] - right[(size_t) i0]);
    }

    // The delay in samples process () takes for a setting in seconds.
    float samplesFor (float seconds) const noexcept
    {
        float t = std::min (seconds * rate, (float) (length - 3));
        return t < 0.0f ? 0.0f : t;
    }

    // process () for n samples at once where it would only write them into the lines: no delay
    // and none to come, no crossfade running. False (nothing done) otherwise.
    template <typename Len>
    bool passThrough (const float* seconds, const float* l, const float* r, Len len) noexcept
    {
        const int n = len;
        if (length <= 0 || curDelay != 0.0f || fade < 1.0f)
            return false;
        // samplesFor (s) is 0 exactly when s * rate is at most 0 (a NaN stays NaN).
        float scaled[kChunk];
        for (int start = 0; start < n; start += kChunk)
        {
            const int m = std::min (kChunk, n - start);
            for (int i = 0; i < m; ++i)
                scaled[i] = seconds[start + i] * rate;
            if (anyBeyond<Beyond::notAtMost> (scaled, m, 0.0f))
                return false;
        }
        for (int done = 0; done < n;)
        {
            const int run = std::min (n - done, length - writePos);
            if (run == 1)
            {
                // (std::copy is a library call, which costs more than one sample's work.)
                left[(size_t) writePos] = l[done];
                right[(size_t) writePos] = r[done];
            }
            else
            {
                std::copy (l + done, l + done + run, left.begin() + writePos);
                std::copy (r + done, r + done + run, right.begin() + writePos);
            }
            done += run;
            writePos = writePos + run < length ? writePos + run : 0;
        }
        return true;
    }

    void process (float seconds, float& wL, float& wR) noexcept
    {
        if (length <= 0)
            return;

        left[(size_t) writePos] = wL;
        right[(size_t) writePos] = wR;

        float t = std::min (seconds * rate, (float) (length - 3));
        if (t < 0.0f)
            t = 0.0f;

        if (t != curDelay)
        {
            if (fade < 1.0f)
            {
                pendingDelay = t;
            }
            else
            {
                prevDelay = curDelay;
                curDelay = t;
                pendingDelay = -1.0f;
                fade = 0.0f;
            }
        }

        if (curDelay > 0.0f || fade < 1.0f)
        {
            float nL, nR;
            read (curDelay, nL, nR);
            if (fade < 1.0f)
            {
                float oL, oR;
                read (prevDelay, oL, oR);
                const float angle = fade * 1.5707963267948966f;
                const float s = std::sin (angle), c = std::cos (angle);
                wL = oL * c + nL * s;
                wR = oR * c + nR * s;
                fade = std::min (1.0f, fade + fadeStep);
                if (fade >= 1.0f && pendingDelay >= 0.0f)
                {
                    prevDelay = curDelay;
                    curDelay = pendingDelay;
                    pendingDelay = -1.0f;
                    fade = 0.0f;
                }
            }
            else
            {
                wL = nL;
                wR = nR;
            }
        }

        // writePos stays in 0..length-1: the wrap needs no division.
        writePos = writePos + 1 < length ? writePos + 1 : 0;
    }
};

class ReverbUnit
{
public:
    struct Settings
    {
        float on = 1.0f;
        float amount = 0.2f;
        float size = 0.75f;
        float damp = 0.78f;
        float preDelay = 0.0f; // s
        float lowCut = 20.0f;
        float highCut = 20000.0f;
        float bassMono = 20.0f;
    };

    RoomReverb reverb;
    RoomReverb::Parameters params;
    PreDelay preDelayLine;
    CutFilter lowCut, highCut;
    BassMonoFilter bassMono;
    Smoother onAmount, preDelaySeconds, lowCutHz, highCutHz, bassMonoHz;

    void prepare (const ProcessSpec& spec, const Settings& s)
    {
        const double sampleRate = spec.sampleRate;
        params.dryLevel = 0.0f;
        reverb.setParameters (params);
        reverb.setSampleRate (sampleRate);
        reverb.reset();

        preDelayLine.prepare (sampleRate);
        lowCut.prepare (sampleRate, true);
        highCut.prepare (sampleRate, false);
        bassMono.prepare (sampleRate);

        resetSmoother (onAmount, sampleRate, 0.015, onAmountTarget (s.on));
        resetSmoother (lowCutHz, sampleRate, 0.050, s.lowCut);
        resetSmoother (highCutHz, sampleRate, 0.050, s.highCut);
        resetSmoother (bassMonoHz, sampleRate, 0.050, s.bassMono);
        resetSmoother (preDelaySeconds, sampleRate, 0.050, s.preDelay);

        params.roomSize = 0.75f;
        params.damping = 0.78f;
        params.wetLevel = 0.2f;
        params.dryLevel = 0.0f;
        params.width = 1.0f;
        params.freezeMode = 0.0f;
        reverb.setParameters (params);
        forgetGiven();
    }

    // The next block hands the room its values whatever they are.
    void forgetGiven() noexcept { givenSize = givenDamp = givenAmount = -1.0f; }

    // Silence: the reverb's lines and the pre-delay empty.
    void reset() noexcept
    {
        reverb.reset();
        std::fill (preDelayLine.left.begin(), preDelayLine.left.end(), 0.0f);
        std::fill (preDelayLine.right.begin(), preDelayLine.right.end(), 0.0f);
    }

    // The block's settings: the smoothers' targets, and the room's amount, size and damping,
    // which are given to it once per block.
    void take (const Settings& s) noexcept
    {
        blockAmount = s.amount;
        blockSize = s.size;
        blockDamp = s.damp;
        onAmount.setTargetValue (onAmountTarget (s.on));
        lowCutHz.setTargetValue (s.lowCut);
        highCutHz.setTargetValue (s.highCut);
        preDelaySeconds.setTargetValue (s.preDelay);
        bassMonoHz.setTargetValue (s.bassMono);
    }

    void snapSmoothers() noexcept
    {
        for (auto* s : { &onAmount, &preDelaySeconds, &lowCutHz, &highCutHz, &bassMonoHz })
            snap (*s);
    }

    // Chunks that wrote smoothed values (tests: resting values are kept), and forgetting them.
    uint64_t valueFills() noexcept { return ChunkValues::fillsOf (chunkValues()); }
    void forgetValues() noexcept { ChunkValues::forgetAll (chunkValues()); }

    // The room's wet signal goes into arrays of its own, chunk by chunk, so the dry signal stays
    // in the block untouched (no copy of it is kept). `scratch` is not needed for that any more;
    // as before, nothing runs without two channels of it (a chain that was never prepared).
    void process (const StereoBlock& block, FxMeterRow& meters, juce::AudioBuffer<float>& scratch) noexcept
    {
        // The room's targets move only when the block's values did (the same values again
        // would change nothing).
        if (! (blockSize == givenSize && blockDamp == givenDamp && blockAmount == givenAmount))
        {
            params.roomSize = blockSize;
            params.damping = blockDamp;
            params.wetLevel = 0.36f * blockAmount;
            params.dryLevel = 0.0f;
            reverb.setParameters (params);
            givenSize = blockSize;
            givenDamp = blockDamp;
            givenAmount = blockAmount;
        }

        const int n = block.numSamples;
        const bool prepared = scratch.getNumChannels() >= 2 && scratch.getNumSamples() > 0;
        SquareSum sum;
        for (int c = 0; prepared && c < n; c += kChunk)
        {
            float* l = block.left + c;
            float* r = block.right != nullptr ? block.right + c : nullptr;
            byLength (std::min (kChunk, n - c), [&] (auto len) { runChunk (l, r, sum, len); });
        }

        const float level = (float) std::sqrt (sum.total() / 2.0 / (double) std::max (1, n));
        storeMeter (meters, FxMeter::wetLeft, level);
        storeMeter (meters, FxMeter::wetRight, level);
    }

private:
    // The smoothers' values for the chunk step (see ChunkValues).
    ChunkValues onValues, preDelayValues, lowCutValues, highCutValues, bassMonoValues;

    std::array<ChunkValues*, 5> chunkValues() noexcept { return { &onValues, &preDelayValues, &lowCutValues, &highCutValues, &bassMonoValues }; }

    // One chunk of len samples; the wet signal's squares into sum.
    template <typename Len>
    void runChunk (float* l, float* r, SquareSum& sum, Len len) noexcept
    {
        float wL[kChunk], wR[kChunk];
        // Switched off and not fading: the on amount is 0 at every sample, and d + 0 w is d
        // (as the compressor takes it), so the block keeps its dry samples.
        const bool off = ! onAmount.isSmoothing() && onAmount.getTargetValue() == 0.0f;
        const float* P = preDelayValues.next (preDelaySeconds, len);
        const float* lc = lowCutValues.next (lowCutHz, len);
        const float* hc = highCutValues.next (highCutHz, len);
        const float* bm = bassMonoValues.next (bassMonoHz, len);
        const float* on = onValues.next (onAmount, len);
        if (r != nullptr)
        {
            reverb.processStereo (l, r, wL, wR, len);
        }
        else
        {
            std::copy (l, l + (int) len, wL);
            reverb.processMono (wL, len);
            std::copy (wL, wL + (int) len, wR);
        }

        if (! preDelayLine.passThrough (P, wL, wR, len))
            for (int i = 0; i < len; ++i)
                preDelayLine.process (P[i], wL[i], wR[i]);
        wetFilters (lowCut, highCut, bassMono, lc, hc, bm, wL, wR, wL, wR, len);

        sum.add (wL, wR, len);
        if (off)
            return;
        float gain[kChunk];
        for (int i = 0; i < len; ++i)
            gain[i] = on[i] >= 1.0f ? 1.0f : on[i];
        for (int i = 0; i < len; ++i)
            l[i] = l[i] + gain[i] * wL[i];
        if (r != nullptr)
            for (int i = 0; i < len; ++i)
                r[i] = r[i] + gain[i] * wR[i];
    }

    float blockAmount = 0.2f, blockSize = 0.75f, blockDamp = 0.78f;
    float givenAmount = -1.0f, givenSize = -1.0f, givenDamp = -1.0f;   // what the room last took; -1: nothing
};
} // namespace nolvdsp
