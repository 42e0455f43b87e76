#pragma once
// Effect unit 1: two-voice stereo chorus with feedback. One sine LFO swings the left and right
// delays in opposite directions around 10 ms; the wet signal's low end is kept mono.
#include <vector>

#include "processor/dsp/CutFilters.h"
#include "processor/dsp/FastMath.h"
#include "processor/dsp/FxCommon.h"

namespace nolvdsp
{
struct StereoChorus
{
    std::vector<float> left, right;
    int writePos = 0;
    int length = 0;
    float rate = 44100.0f;
    double phase = 0.0; // LFO position in cycles, 0 <= phase < 1
};

class ChorusUnit
{
public:
    struct Settings
    {
        float on = 1.0f;
        float rate = 1.2f;  // Hz
        float depth = 0.4f; // 1 = +-6 ms
        float feedback = 0.0f;
        float mix = 0.0f;
        float bassMono = 20.0f;
    };

    StereoChorus line;
    BassMonoFilter bassMono;
    Smoother onAmount, bassMonoHz, lfoRate, depth, feedback, mix;

    void prepare (const ProcessSpec& spec, const Settings& s)
    {
        const double sampleRate = spec.sampleRate;
        line.rate = (float) sampleRate;
        line.length = (int) (0.06 * sampleRate);
        line.left.assign ((size_t) std::max (0, line.length), 0.0f);
        line.right.assign ((size_t) std::max (0, line.length), 0.0f);
        reset();
        bassMono.prepare (sampleRate);

        resetSmoother (onAmount, sampleRate, 0.015, onAmountTarget (s.on));
        resetSmoother (mix, sampleRate, 0.020, s.mix);
        resetSmoother (lfoRate, sampleRate, 0.020, s.rate);
        resetSmoother (feedback, sampleRate, 0.020, s.feedback);
        resetSmoother (depth, sampleRate, 0.150, s.depth);
        resetSmoother (bassMonoHz, sampleRate, 0.050, s.bassMono);
    }

    // Silence: the line empties and the chorus LFO starts over.
    void reset() noexcept
    {
        std::fill (line.left.begin(), line.left.end(), 0.0f);
        std::fill (line.right.begin(), line.right.end(), 0.0f);
        line.writePos = 0;
        line.phase = 0.0;
    }

    void setOnTarget (float onSwitch) noexcept { onAmount.setTargetValue (onAmountTarget (onSwitch)); }

    void setTargets (const Settings& s) noexcept
    {
        mix.setTargetValue (s.mix);
        lfoRate.setTargetValue (s.rate);
        depth.setTargetValue (s.depth);
        feedback.setTargetValue (s.feedback);
        bassMonoHz.setTargetValue (s.bassMono);
    }

    void snapSmoothers() noexcept
    {
        for (auto* s : { &onAmount, &bassMonoHz, &lfoRate, &depth, &feedback, &mix })
            snap (*s);
    }

    void process (const StereoBlock& block, FxMeterRow& meters) noexcept
    {
        double sum = 0.0;
        const int n = block.numSamples;
        const int length = line.length;

        for (int i = 0; i < n; ++i)
        {
            const float x = onAmount.getNextValue();
            const float bm = bassMonoHz.getNextValue();
            const float r = lfoRate.getNextValue();
            const float dep = depth.getNextValue();
            const float fb = feedback.getNextValue();
            const float wetMix = mix.getNextValue();

            if (length < 1)
                continue; // never prepared: dry signal, LFO standing still

            const float dL = block.left[i];
            const float dR = block.right != nullptr ? block.right[i] : dL;

            const float s = sin2Pi (line.phase);
            line.phase += (double) (r / line.rate);
            if (line.phase >= 1.0)
                line.phase -= 1.0;

            const float m = dep * 6.0f * s;
            const float delayL = (10.0f + m) * line.rate * 0.001f;
            const float delayR = (10.0f - m) * line.rate * 0.001f;

            float wL = read (line.left, delayL);
            float wR = read (line.right, delayR);

            line.left[(size_t) line.writePos] = fastTanh (wL * fb + dL);
            line.right[(size_t) line.writePos] = fastTanh (wR * fb + dR);
            // writePos stays in 0..length-1: the wrap needs no division.
            line.writePos = line.writePos + 1 < length ? line.writePos + 1 : 0;

            bassMono.process (bm, wL, wR);
            sum += (double) wL * wL + (double) wR * wR;

            block.left[i] = onOff (dL, dL * (1.0f - wetMix) + wL * wetMix, x);
            if (block.right != nullptr)
                block.right[i] = onOff (dR, dR * (1.0f - wetMix) + wR * wetMix, x);
        }

        const float level = (float) std::sqrt (sum / 2.0 / (double) std::max (1, n));
        storeMeter (meters, 2, level);
        storeMeter (meters, 3, level);
        storeMeter (meters, 4, (float) line.phase);
    }

private:
    float read (const std::vector<float>& buf, float delaySamples) const noexcept
    {
        const int length = line.length;
        double p = (double) line.writePos - (double) delaySamples;
        while (p < 0.0)
            p += length;
        // p >= 0 here, where truncation is the floor (and needs no library call).
        int i0 = (int) p;
        const float f = (float) (p - i0);
        if (i0 < 0)
            i0 += length;
        else if (i0 >= length)
            i0 -= length;
        const int i1 = i0 + 1 < length ? i0 + 1 : 0;
        return buf[(size_t) i0] * (1.0f - f) + buf[(size_t) i1] * f;
    }
};
} // namespace nolvdsp
