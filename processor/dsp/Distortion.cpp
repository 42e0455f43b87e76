// The distortion unit's bodies (Distortion.h). Render thread, except prepare.
#include "processor/dsp/Distortion.h"

#include "processor/dsp/FastMath.h"
#include "processor/dsp/Simd.h"

namespace nolvdsp
{
void DistortionUnit::prepare (const ProcessSpec& spec, const Settings& s) noexcept
{
    const double sampleRate = spec.sampleRate;
    silence.forget();
    rate = (float) sampleRate;
    dcBlock.prepare (sampleRate, kDcCornerHz);
    reset();
    lastTone = -1.0f;
    resetSmoother (onAmount, sampleRate, 0.015, onAmountTarget (s.on));
    resetSmoother (mix, sampleRate, 0.020, s.mix);
    resetSmoother (drive, sampleRate, 0.020, s.drive);
    resetSmoother (outputGain, sampleRate, 0.020, distOutputGain (s.outDb));
}

void DistortionUnit::reset() noexcept
{
    clearSignal (*this);
    silence.forget();
}

void DistortionUnit::take (const Settings& s) noexcept
{
    updateTone (s.tone);
    onAmount.setTargetValue (onAmountTarget (s.on));
    mix.setTargetValue (s.mix);
    drive.setTargetValue (s.drive);
    outputGain.setTargetValue (distOutputGain (s.outDb));
}

void DistortionUnit::snapSmoothers() noexcept
{
    for (auto* s : { &onAmount, &drive, &mix, &outputGain })
        snap (*s);
}

void DistortionUnit::process (const StereoBlock& block, FxMeterRow& meters) noexcept
{
    const int n = block.numSamples;
    const auto heard = silence.hear (block);
    const float peakIn = blockPeak (block.left, block.right, n);

    bool changed = false;
    for (int start = 0; start < n; start += kChunk)
    {
        float* left = block.left + start;
        float* right = block.right != nullptr ? block.right + start : nullptr;
        const bool mixed = byLength (std::min (kChunk, n - start), [&] (auto m) { return runChunk (left, right, m); });
        changed = changed || mixed;
    }
    silence.after (heard, *this);

    storeMeter (meters, FxMeter::peakIn, peakIn);
    storeMeter (meters, FxMeter::peakOut, changed ? blockPeak (block.left, block.right, n) : peakIn);
}

// Once per block; the coefficients move only when the tone did, without a ramp, and the
// filter states carry on.
void DistortionUnit::updateTone (float tone) noexcept
{
    if (tone == lastTone)
        return;
    const double w = 2.0 * 3.14159265358979323846 * (double) distToneFrequency (tone) / (double) rate;
    toneLeft.setLowPass (w, 1.4142);
    toneRight.setCoefficients (toneLeft.coefficients());
    lastTone = tone;
}

// One chunk of m samples; true when the wet signal was mixed into it.
template <typename Len>
bool DistortionUnit::runChunk (float* left, float* right, Len len) noexcept
{
    const int m = len;
    float wL[kChunk], wR[kChunk];
    // Switched off and not fading: the on amount is 0 throughout and d + 0 w is d (as the
    // compressor takes it); only the tone filters and the DC blocker, which carry on, need the
    // shaped signal.
    const bool off = restsAtZero (onAmount);
    const float* on = onValues.next (onAmount, len);
    const float* k = driveValues.next (drive, len);
    const float* wetMix = mixValues.next (mix, len);
    const float* g = gainValues.next (outputGain, len);

    const float* dR = right != nullptr ? right : left;

    float drv[kChunk];
    for (int i = 0; i < m; ++i)
        drv[i] = 1.0f + 9.0f * k[i];
    shapeAndFilter (left, dR, drv, wL, wR, m);
    dcBlock.process (wL, wR, m);   // carries on while off, as the tone filters do
    if (off)
        return false;
    for (int i = 0; i < m; ++i)
    {
        wL[i] = g[i] * wL[i];
        wR[i] = g[i] * wR[i];
    }
    mixInto (left, wL, wetMix, on, m);
    if (right != nullptr)
        mixInto (right, wR, wetMix, on, m);
    return true;
}

// The waveshaper and the tone filters over a chunk: wL[i] = tone (fastTanh (l[i] drv[i])),
// the same for the right side. The filters' recursion sets the pace (each step waits for the
// one before); the waveshaping of the next samples is done in the same loop, beside it, in
// the two spare lanes of the register, instead of in a loop of its own before it.
void DistortionUnit::shapeAndFilter (const float* l, const float* r, const float* drv, float* wL, float* wR, int m) noexcept
{
#if NOLV_SSE2
    const BiquadFilter::Coefficients L = toneLeft.coefficients(), R = toneRight.coefficients();
    const BiquadFilter::States zL = toneLeft.states(), zR = toneRight.states();
    const __m128 b0 = _mm_setr_ps (L.b0, R.b0, L.b0, R.b0), b1 = _mm_setr_ps (L.b1, R.b1, L.b1, R.b1);
    const __m128 b2 = _mm_setr_ps (L.b2, R.b2, L.b2, R.b2);
    const __m128 a1 = _mm_setr_ps (L.a1, R.a1, L.a1, R.a1), a2 = _mm_setr_ps (L.a2, R.a2, L.a2, R.a2);
    __m128 z1 = _mm_setr_ps (zL.z1, zR.z1, 0, 0), z2 = _mm_setr_ps (zL.z2, zR.z2, 0, 0);
    auto step = [&] (__m128 x)
    {
        const __m128 y = _mm_add_ps (_mm_mul_ps (b0, x), z1);
        z1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, x), _mm_mul_ps (a1, y)), z2);
        z2 = _mm_sub_ps (_mm_mul_ps (b2, x), _mm_mul_ps (a2, y));
        return y;
    };
    alignas (16) float out[4];
    int i = 0;
    for (; i + 2 <= m; i += 2)
    {
        // Samples i and i + 1 of both sides: l, r, l, r.
        const __m128 in = _mm_setr_ps (l[i], r[i], l[i + 1], r[i + 1]);
        const __m128 d = _mm_setr_ps (drv[i], drv[i], drv[i + 1], drv[i + 1]);
        const __m128 shaped = fastTanh4 (_mm_mul_ps (in, d));
        const __m128 y0 = step (shaped);
        const __m128 y1 = step (_mm_movehl_ps (shaped, shaped));
        _mm_store_ps (out, _mm_movelh_ps (y0, y1));
        wL[i] = out[0];
        wR[i] = out[1];
        wL[i + 1] = out[2];
        wR[i + 1] = out[3];
    }
    if (i < m)
    {
        const __m128 in = _mm_setr_ps (l[i], r[i], l[i], r[i]);
        const __m128 y = step (fastTanh4 (_mm_mul_ps (in, _mm_set1_ps (drv[i]))));
        _mm_store_ps (out, y);
        wL[i] = out[0];
        wR[i] = out[1];
    }
    alignas (16) float s2[4];
    _mm_store_ps (out, z1);
    _mm_store_ps (s2, z2);
    toneLeft.setStates ({ out[0], s2[0] });
    toneRight.setStates ({ out[1], s2[1] });
#else
    for (int i = 0; i < m; ++i)
    {
        wL[i] = fastTanh (l[i] * drv[i]);
        wR[i] = fastTanh (r[i] * drv[i]);
    }
    processPair (toneLeft, toneRight, wL, wR, m);
#endif
}
} // namespace nolvdsp
