#pragma once
// Effect unit 0: stereo feedback delay, free or tempo-locked, with ping-pong. The echoes pass the
// low and high cut before they are fed back and are saturated by tanh at every pass, so the
// repeats cannot grow without bound; the bass-mono filter acts only on what is heard.
#include <array>
#include <vector>

#include "processor/dsp/CutFilters.h"
#include "processor/dsp/FastMath.h"
#include "processor/dsp/FxCommon.h"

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

    // The time and ping-pong switch are read at the top of the block.
    void setBlockValues (float time, float pingPongSwitch) noexcept
    {
        timeSeconds = time;
        pingPong = pingPongSwitch > 0.5f;
    }

    void setOnTarget (float onSwitch) noexcept { onAmount.setTargetValue (onAmountTarget (onSwitch)); }

    void setTargets (const Settings& s) noexcept
    {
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

    void process (const StereoBlock& block, FxMeterRow& meters) noexcept
    {
        double sumL = 0.0, sumR = 0.0;
        const int n = block.numSamples;
        const int length = line.length;
        const float T = timeSeconds;

        for (int i = 0; i < n; ++i)
        {
            const float x = onAmount.getNextValue();
            const float lc = lowCutHz.getNextValue();
            const float hc = highCutHz.getNextValue();
            const float bm = bassMonoHz.getNextValue();
            const float fb = feedback.getNextValue();
            const float wetMix = mix.getNextValue();

            if (length < 1)
                continue; // never prepared: the dry signal stays in the block

            const float dL = block.left[i];
            const float dR = block.right != nullptr ? block.right[i] : dL;

            const float wanted = line.rate * T;
            float D = std::min (wanted, (float) (length - 2));
            if (wanted < 1.0f)
                D = 1.0f;

            if (line.smoothedDelay < 0.0f)
                line.smoothedDelay = D;
            line.smoothedDelay += (D - line.smoothedDelay) * line.smoothCoef;

            double r = (double) line.writePos - (double) line.smoothedDelay;
            while (r < 0.0)
                r += length;
            int i0 = (int) r;
            i0 = i0 < 0 ? 0 : (i0 > length - 1 ? length - 1 : i0);
            const float f = (float) (r - i0);
            const int i1 = i0 + 1 < length ? i0 + 1 : 0;

            float wL = line.left[(size_t) i0] + f * (line.left[(size_t) i1] - line.left[(size_t) i0]);
            float wR = line.right[(size_t) i0] + f * (line.right[(size_t) i1] - line.right[(size_t) i0]);

            lowCut.process (lc, wL, wR);
            highCut.process (hc, wL, wR);

            if (pingPong)
            {
                line.left[(size_t) line.writePos] = fastTanh (wR * fb + (dL + dR) * 0.5f);
                line.right[(size_t) line.writePos] = fastTanh (fb * wL);
            }
            else
            {
                line.left[(size_t) line.writePos] = fastTanh (wL * fb + dL);
                line.right[(size_t) line.writePos] = fastTanh (wR * fb + dR);
            }
            // writePos stays in 0..length-1: the wrap needs no division.
            line.writePos = line.writePos + 1 < length ? line.writePos + 1 : 0;

            bassMono.process (bm, wL, wR);

            sumL += (double) wL * wL;
            sumR += (double) wR * wR;

            block.left[i] = onOff (dL, dL * (1.0f - wetMix) + wL * wetMix, x);
            if (block.right != nullptr)
                block.right[i] = onOff (dR, dR * (1.0f - wetMix) + wR * wetMix, x);
        }

        const double count = std::max (1, n);
        storeMeter (meters, 2, (float) std::sqrt (sumL / count));
        storeMeter (meters, 3, (float) std::sqrt (sumR / count));
        storeMeter (meters, 4, T);
    }
};
} // namespace nolvdsp
