// The chorus unit's bodies (Chorus.h). Render thread, except prepare.
#include "processor/dsp/Chorus.h"

#include "processor/dsp/FastMath.h"
#include "processor/dsp/Simd.h"

namespace nolvdsp
{
void ChorusUnit::prepare (const ProcessSpec& spec, const Settings& s)
{
    const double sampleRate = spec.sampleRate;
    silence.forget();
    line.rate = (float) sampleRate;
    lfoRateFor = -1.0f;
    line.length = (int) (0.06 * sampleRate);
    line.left.assign ((size_t) std::max (0, line.length), 0.0f);
    line.right.assign ((size_t) std::max (0, line.length), 0.0f);
    reset();
    bassMono.prepare (sampleRate, s.bassMono);

    resetSmoother (onAmount, sampleRate, 0.015, onAmountTarget (s.on));
    resetSmoother (mix, sampleRate, 0.020, s.mix);
    resetSmoother (lfoRate, sampleRate, 0.020, s.rate);
    resetSmoother (feedback, sampleRate, 0.020, s.feedback);
    resetSmoother (depth, sampleRate, 0.150, s.depth);
}

void ChorusUnit::reset() noexcept
{
    clearSignal (*this);
    line.writePos = 0;
    line.phase = 0.0;
    silence.forget();
}

void ChorusUnit::take (const Settings& s) noexcept
{
    onAmount.setTargetValue (onAmountTarget (s.on));
    mix.setTargetValue (s.mix);
    lfoRate.setTargetValue (s.rate);
    depth.setTargetValue (s.depth);
    feedback.setTargetValue (s.feedback);
    bassMono.take (s.bassMono);
}

void ChorusUnit::snapSmoothers() noexcept
{
    for (auto* s : { &onAmount, &lfoRate, &depth, &feedback, &mix })
        snap (*s);
    bassMono.snap();
}

void ChorusUnit::process (const StereoBlock& block, FxMeterRow& meters) noexcept
{
    SquareSum sum;
    const int n = block.numSamples;
    const auto heard = silence.hear (block);
    // The shortest delay is 4 ms: a chunk shorter than that reads only what was written
    // before it, so its reads can all come before its writes.
    const int chunk = std::max (1, std::min (kChunk, (int) (0.004f * line.rate) - 2));

    for (int start = 0; start < n; start += chunk)
    {
        float* left = block.left + start;
        float* right = block.right != nullptr ? block.right + start : nullptr;
        byLength (std::min (chunk, n - start), [&] (auto m) { runChunk (left, right, sum, m); });
    }

    silence.after (heard, *this);

    const float level = (float) std::sqrt (sum.total() / 2.0 / (double) std::max (1, n));
    storeMeter (meters, FxMeter::wetLeft, level);
    storeMeter (meters, FxMeter::wetRight, level);
    storeMeter (meters, FxMeter::chorusPhase, (float) line.phase);
}

// The LFO's phase takes the steps lfoSines takes at the resting rate.
void ChorusUnit::skipSilence (const StereoBlock& block, FxMeterRow& meters) noexcept
{
    const int n = block.numSamples;
    const double step = lfoStepFor (lfoRate.getTargetValue());
    double phase = line.phase;
    for (int i = 0; i < n; ++i)
        stepLfo (phase, step);
    line.phase = phase;
    line.writePos = ringPositionAfter (line.writePos, n, line.length);
    storeMeter (meters, FxMeter::wetLeft, 0.0f);
    storeMeter (meters, FxMeter::wetRight, 0.0f);
    storeMeter (meters, FxMeter::chorusPhase, (float) line.phase);
}

// One chunk of m samples; the wet signal's squares into sum.
template <typename Len>
void ChorusUnit::runChunk (float* left, float* right, SquareSum& sum, Len len) noexcept
{
    const int m = len;
    float wL[kChunk], wR[kChunk], inL[kChunk], inR[kChunk];
    // Switched off and not fading: the on amount is 0 throughout and d + 0 w is d (as the
    // compressor takes it); the taps are still read for the lines and the meters.
    const bool off = restsAtZero (onAmount);
    const float* on = onValues.next (onAmount, len);
    const float* bm = bassMono.next (len);
    const float* r = rateValues.next (lfoRate, len);
    const float* dep = depthValues.next (depth, len);
    const float* fb = feedbackValues.next (feedback, len);
    const float* wetMix = mixValues.next (mix, len);

    if (line.length < 1)
        return; // never prepared: dry signal, LFO standing still

    const float* dR = right != nullptr ? right : left;

    // The LFO swings the two delays in opposite directions; the taps are read.
    float sines[kChunk];
    lfoSines (r, sines, m);
    float delayL[kChunk], delayR[kChunk];
    for (int i = 0; i < m; ++i)
    {
        const float mod = dep[i] * 6.0f * sines[i];
        delayL[i] = (10.0f + mod) * line.rate * 0.001f;
        delayR[i] = (10.0f - mod) * line.rate * 0.001f;
    }
    readTaps (delayL, delayR, wL, wR, m);

    // The saturated feedback into the lines, and the bass mono on what is heard.
    if (bassMono.filter().steadyFor (bm, m))
    {
        feedAndMonoBass (left, dR, fb, wL, wR, inL, inR, m);
        writeChunk (line, inL, inR, m);
    }
    else
    {
        feedbackTanh (wL, fb, left, inL, m);
        feedbackTanh (wR, fb, dR, inR, m);
        writeChunk (line, inL, inR, m);
        // (Out of circuit, the bass mono leaves the taps as they are.)
        if (bassMono.filter().active() || anyAbove (bm, m, 20.5f))
            bassMono.filter().processChunk (bm, wL, wR, m);
    }
    sum.add (wL, wR, m);

    if (off)
        return;
    mixInto (left, wL, wetMix, on, m);
    if (right != nullptr)
        mixInto (right, wR, wetMix, on, m);
}

// The chunk's LFO values, sin (2 pi phase) at each sample (rates r[i] in Hz), and the phase
// moved on past them. While the rate rests, its step stays in a register and the sines of
// two phases are worked out beside the phase sum (whose additions set the pace) instead of
// in a loop of their own after it: the same phases and the same values.
void ChorusUnit::lfoSines (const float* r, float* sines, int m) noexcept
{
#if NOLV_SSE2
    if (allSame (r, m))
    {
        const double step = lfoStepFor (r[0]);
        double phase = line.phase;
        auto next = [&phase, step] { return stepLfo (phase, step); };
        int i = 0;
        for (; i + 2 <= m; i += 2)
        {
            const double p0 = next(), p1 = next();
            alignas (16) float two[4];
            _mm_store_ps (two, _mm_cvtpd_ps (sin2PiOfCycle2 (_mm_setr_pd (p0, p1))));
            sines[i] = two[0];
            sines[i + 1] = two[1];
        }
        for (; i < m; ++i)
            sines[i] = sin2PiOfCycle (next());
        line.phase = phase;
        return;
    }
#endif
    double phases[kChunk];
    for (int i = 0; i < m; ++i)
    {
        const double step = lfoStepFor (r[i]);
        phases[i] = stepLfo (line.phase, step);
    }
    for (int i = 0; i < m; ++i)
        sines[i] = sin2PiOfCycle (phases[i]);
}

// The tap delaySamples behind the write position of the chunk's sample i.
float ChorusUnit::read (const std::vector<float>& buf, float delaySamples, int i) const noexcept
{
    const auto t = tapBehind (line.writePos + i, delaySamples, line.length);
    return buf[(size_t) t.i0] * (1.0f - t.f) + buf[(size_t) t.i1] * t.f;
}

// With the bass-mono filter resting in circuit: the feedback's tanh of two samples in one
// register, beside the filter's recursion on the side signal (which sets the pace), instead of
// in a loop of its own before it. The same steps as the loop below and processChunk.
void ChorusUnit::feedAndMonoBass (const float* l, const float* r, const float* fb, float* wL, float* wR, float* inL,
                                  float* inR, int m) noexcept
{
#if NOLV_SSE2
    auto lane = bassMono.filter().lane();
    auto mono = [&lane] (float& a, float& b)
    {
        const float mid = (a + b) * 0.5f;
        const float side = (a - b) * 0.5f;
        const float h = _mm_cvtss_f32 (lane.step<true> (_mm_set_ss (side)));
        a = mid + h;
        b = mid - h;
    };
    alignas (16) float t[4];
    int i = 0;
    for (; i + 2 <= m; i += 2)
    {
        const __m128 w = _mm_setr_ps (wL[i], wR[i], wL[i + 1], wR[i + 1]);
        const __m128 f = _mm_setr_ps (fb[i], fb[i], fb[i + 1], fb[i + 1]);
        const __m128 x = _mm_setr_ps (l[i], r[i], l[i + 1], r[i + 1]);
        _mm_store_ps (t, fastTanh4 (_mm_add_ps (_mm_mul_ps (w, f), x)));
        inL[i] = t[0];
        inR[i] = t[1];
        inL[i + 1] = t[2];
        inR[i + 1] = t[3];
        mono (wL[i], wR[i]);
        mono (wL[i + 1], wR[i + 1]);
    }
    for (; i < m; ++i)
    {
        inL[i] = fastTanh (wL[i] * fb[i] + l[i]);
        inR[i] = fastTanh (wR[i] * fb[i] + r[i]);
        mono (wL[i], wR[i]);
    }
    bassMono.filter().carryOn (lane);
#else
    for (int i = 0; i < m; ++i)
    {
        inL[i] = fastTanh (wL[i] * fb[i] + l[i]);
        inR[i] = fastTanh (wR[i] * fb[i] + r[i]);
    }
    float bm[kChunk];
    std::fill (bm, bm + m, bassMono.filter().frequency());
    bassMono.filter().processChunk (bm, wL, wR, m);
#endif
}

// The chunk's taps (delays in samples, sample i behind the write position + i). While every
// delay lies within 1 sample and a quarter of the line (the chorus swings 4..16 ms in a 60 ms
// line), tapBehindNear gives tapBehind's indices and weights without its loops: they are
// worked out for the whole chunk side by side, then the lines are read.
void ChorusUnit::readTaps (const float* delayL, const float* delayR, float* wL, float* wR, int m) const noexcept
{
    const int length = line.length;
    const float limit = 0.25f * (float) length;   // (a NaN delay is not at most the limit)
    const bool near = length > 4 * kChunk && ! anyBelow (delayL, m, 1.0f) && ! anyBelow (delayR, m, 1.0f)
                      && ! anyBeyond<Beyond::notAtMost> (delayL, m, limit)
                      && ! anyBeyond<Beyond::notAtMost> (delayR, m, limit);
    if (! near)
    {
        for (int i = 0; i < m; ++i)
        {
            wL[i] = read (line.left, delayL[i], i);
            wR[i] = read (line.right, delayR[i], i);
        }
        return;
    }

    int i0L[kChunk], i1L[kChunk], i0R[kChunk], i1R[kChunk];
    float fL[kChunk], fR[kChunk];
    const int at = line.writePos;
    for (int i = 0; i < m; ++i)
    {
        tapBehindNear (at + i, delayL[i], length, i0L[i], i1L[i], fL[i]);
        tapBehindNear (at + i, delayR[i], length, i0R[i], i1R[i], fR[i]);
    }
    readLine (line.left.data(), i0L, i1L, fL, wL, m, length);
    readLine (line.right.data(), i0R, i1R, fR, wR, m, length);
}

// out[i] = buf[i0[i]] (1 - f[i]) + buf[i1[i]] f[i]. The LFO moves a tap by far less than a
// sample per sample, so four taps in a row nearly always sit at four neighbouring places of
// the line: those (away from its end, where i1 is i0 + 1) are read as two runs of four.
void ChorusUnit::readLine (const float* buf, const int* i0, const int* i1, const float* f, float* out, int m,
                          int length) noexcept
{
    int i = 0;
#if NOLV_SSE2
    const __m128i steps = _mm_setr_epi32 (0, 1, 2, 3);
    for (; i + 4 <= m; i += 4)
    {
        const int j = i0[i];
        const __m128i run = _mm_cmpeq_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (i0 + i)),
                                             _mm_add_epi32 (_mm_set1_epi32 (j), steps));
        if (_mm_movemask_epi8 (run) == 0xffff && j + 4 < length)
        {
            const __m128 w = _mm_loadu_ps (f + i);
            const __m128 a = _mm_mul_ps (_mm_loadu_ps (buf + j), _mm_sub_ps (_mm_set1_ps (1.0f), w));
            _mm_storeu_ps (out + i, _mm_add_ps (a, _mm_mul_ps (_mm_loadu_ps (buf + j + 1), w)));
            continue;
        }
        for (int k = i; k < i + 4; ++k)
            out[k] = buf[i0[k]] * (1.0f - f[k]) + buf[i1[k]] * f[k];
    }
#endif
    for (; i < m; ++i)
        out[i] = buf[i0[i]] * (1.0f - f[i]) + buf[i1[i]] * f[i];
}
} // namespace nolvdsp
