// The delay unit's bodies (Delay.h). Render thread, except prepare.
#include "processor/dsp/Delay.h"

#include "processor/dsp/FastMath.h"
#include "processor/dsp/Simd.h"

namespace nolvdsp
{
void DelayUnit::prepare (const ProcessSpec& spec, const Settings& s)
{
    const double sampleRate = spec.sampleRate;
    silence.forget();
    line.rate = (float) sampleRate;
    line.length = (int) (2.5 * sampleRate);
    line.left.assign ((size_t) std::max (0, line.length), 0.0f);
    line.right.assign ((size_t) std::max (0, line.length), 0.0f);
    reset();
    line.smoothCoef = (float) (1.0 - std::exp (-1.0 / std::max (1.0, 0.05 * sampleRate)));

    cuts.prepare (sampleRate, s.cuts);
    resetSmoother (onAmount, sampleRate, 0.015, onAmountTarget (s.on));
    resetSmoother (feedback, sampleRate, 0.020, s.feedback);
    resetSmoother (mix, sampleRate, 0.020, s.mix);
    timeSeconds = s.time;
    pingPong = s.pingPong > 0.5f;
}

void DelayUnit::reset() noexcept
{
    clearSignal (*this);
    line.writePos = 0;
    line.smoothedDelay = -1.0f;
    silence.forget();
}

void DelayUnit::take (const Settings& s) noexcept
{
    timeSeconds = s.time;
    pingPong = s.pingPong > 0.5f;
    onAmount.setTargetValue (onAmountTarget (s.on));
    mix.setTargetValue (s.mix);
    feedback.setTargetValue (s.feedback);
    cuts.take (s.cuts);
}

void DelayUnit::snapSmoothers() noexcept
{
    for (auto* s : { &onAmount, &feedback, &mix })
        snap (*s);
    cuts.snapSmoothers();
}

void DelayUnit::process (const StereoBlock& block, FxMeterRow& meters) noexcept
{
    SquareSum sumL, sumR;
    const int n = block.numSamples;
    const int length = line.length;
    const float T = timeSeconds;

    const auto heard = silence.hear (block);
    // The delay in samples for this block's time.
    const float D = delayFor (T);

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

    silence.after (heard, *this);

    const double count = std::max (1, n);
    storeMeter (meters, FxMeter::wetLeft, (float) std::sqrt (sumL.total() / count));
    storeMeter (meters, FxMeter::wetRight, (float) std::sqrt (sumR.total() / count));
    storeMeter (meters, FxMeter::delayTime, T);
}

template <typename Len>
void DelayUnit::runChunk (float* left, float* right, float D, SquareSum& sumL, SquareSum& sumR, Len len) noexcept
{
    const int m = len;
    const int length = line.length;
    float wL[kChunk], wR[kChunk], hL[kChunk], hR[kChunk], inL[kChunk], inR[kChunk];
    // Switched off and not fading: the on amount is 0 throughout and d + 0 w is d (as the
    // compressor takes it); the echoes are still worked out for the lines and the meters.
    const bool off = restsAtZero (onAmount);
    const float* on = onValues.next (onAmount, len);
    const auto cutControls = cuts.next (len);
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
    cuts.process (cutControls, wL, wR, hL, hR, len);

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
} // namespace nolvdsp
