#pragma once
// Effect unit 2: tanh waveshaper (drive 1..10x), a 600 Hz..7 kHz second-order low-pass tone
// control, output gain and a dry/wet mix.
#include "processor/dsp/Biquad.h"
#include "processor/dsp/FastMath.h"
#include "processor/dsp/FxCommon.h"

namespace nolvdsp
{
// "distOut" in dB to a gain factor: exactly 1 near 0 dB, 0 at -100 dB and below.
inline float distOutputGain (float db) noexcept
{
    if (std::abs (db) < 0.001f)
        return 1.0f;
    if (db > -100.0f)
        return std::pow (10.0f, 0.05f * db);
    return 0.0f;
}

// Tone 0..1 to the low-pass corner in Hz.
inline float distToneFrequency (float tone) noexcept
{
    return 600.0f + 6400.0f * tone;
}

class DistortionUnit
{
public:
    struct Settings
    {
        float on = 1.0f;
        float drive = 0.4f;
        float tone = 0.5f;
        float mix = 0.0f;
        float outDb = 0.0f;
    };

    BiquadFilter toneLeft, toneRight;
    float lastTone = -1.0f; // forces the first block to compute the coefficients
    float rate = 44100.0f;
    Smoother onAmount, drive, mix, outputGain;

    void prepare (const ProcessSpec& spec, const Settings& s) noexcept
    {
        const double sampleRate = spec.sampleRate;
        rate = (float) sampleRate;
        reset();
        lastTone = -1.0f;
        resetSmoother (onAmount, sampleRate, 0.015, onAmountTarget (s.on));
        resetSmoother (mix, sampleRate, 0.020, s.mix);
        resetSmoother (drive, sampleRate, 0.020, s.drive);
        resetSmoother (outputGain, sampleRate, 0.020, distOutputGain (s.outDb));
    }

    // Silence: the tone filters start from rest.
    void reset() noexcept
    {
        toneLeft.reset();
        toneRight.reset();
    }

    // Once per block; the coefficients move only when the tone did, without a ramp, and the
    // filter states carry on.
    void updateTone (float tone) noexcept
    {
        if (tone == lastTone)
            return;
        const double w = 2.0 * 3.14159265358979323846 * (double) distToneFrequency (tone) / (double) rate;
        toneLeft.setLowPass (w, 1.4142);
        toneRight.b0 = toneLeft.b0;
        toneRight.b1 = toneLeft.b1;
        toneRight.b2 = toneLeft.b2;
        toneRight.a1 = toneLeft.a1;
        toneRight.a2 = toneLeft.a2;
        lastTone = tone;
    }

    void setOnTarget (float onSwitch) noexcept { onAmount.setTargetValue (onAmountTarget (onSwitch)); }

    void setTargets (const Settings& s) noexcept
    {
        mix.setTargetValue (s.mix);
        drive.setTargetValue (s.drive);
    }

    void setOutputGainTarget (float outDb) noexcept { outputGain.setTargetValue (distOutputGain (outDb)); }

    void snapSmoothers() noexcept
    {
        for (auto* s : { &onAmount, &drive, &mix, &outputGain })
            snap (*s);
    }

    void process (const StereoBlock& block, FxMeterRow& meters) noexcept
    {
        const int n = block.numSamples;
        const float peakIn = blockPeak (block.left, block.right, n);

        float on[kChunk], k[kChunk], wetMix[kChunk], g[kChunk], wL[kChunk], wR[kChunk];
        for (int start = 0; start < n; start += kChunk)
        {
            const int m = std::min (kChunk, n - start);
            nextValues (onAmount, on, m);
            nextValues (drive, k, m);
            nextValues (mix, wetMix, m);
            nextValues (outputGain, g, m);

            float* left = block.left + start;
            float* right = block.right != nullptr ? block.right + start : nullptr;
            const float* dR = right != nullptr ? right : left;

            for (int i = 0; i < m; ++i)
            {
                const float drv = 1.0f + 9.0f * k[i];
                wL[i] = fastTanh (left[i] * drv);
                wR[i] = fastTanh (dR[i] * drv);
            }
            // The two tone filters side by side: two independent recursions.
            processPair (toneLeft, toneRight, wL, wR, m);
            for (int i = 0; i < m; ++i)
            {
                wL[i] = g[i] * wL[i];
                wR[i] = g[i] * wR[i];
            }
            mixInto (left, wL, wetMix, on, m);
            if (right != nullptr)
                mixInto (right, wR, wetMix, on, m);
        }

        storeMeter (meters, 0, peakIn);
        storeMeter (meters, 1, blockPeak (block.left, block.right, n));
    }
};
} // namespace nolvdsp
