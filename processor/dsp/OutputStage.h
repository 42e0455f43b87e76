#pragma once
#include <algorithm>
#include <cmath>
#include <tuple>

#include "processor/dsp/ProcessSpec.h"
#include "processor/dsp/Biquad.h"
#include "processor/dsp/Memo.h"

namespace nolvdsp
{
// The last steps of every block: a fixed 120 Hz high-pass on the side signal, so the low end
// leaves in mono, and a soft clipper that keeps the output inside ±1 and adds no offset.
class OutputStage
{
public:
    void prepare (const ProcessSpec& spec) noexcept
    {
        const double sr = spec.sampleRate;
        const double p = std::exp (-2.0 * 3.14159265358979323846 * 120.0 / sr);
        bassMono.setCoefficients ({ (float) ((1.0 + p) * 0.5), (float) (-(1.0 + p) * 0.5), 0.0f, (float) -p, 0.0f });
        keepMeanRate = (float) (1.0 - std::exp (-2.0 * 3.14159265358979323846 * 3.82 / sr));
        reset();
    }

    void reset() noexcept { clearSignal (*this); }

    // The largest float below 1: the clipper's ceiling. The curve only approaches 1, but in
    // single precision its tail rounds to exactly 1 for inputs beyond about ±2.5.
    static constexpr float kCeiling = 0.99999994f;

    // Linear up to 0.75 after a gain of 1.15, then a tanh knee with slope 1 that never reaches ±1.
    static inline float softClip (float s) noexcept
    {
        return curve (s * 1.15f);
    }

    // The knee alone, on a value the gain has been applied to.
    static inline float curve (float v) noexcept
    {
        const float a = std::abs (v);
        if (a <= 0.75f)
            return v;
        const float y = std::min (0.75f + 0.25f * std::tanh (4.0f * (a - 0.75f)), kCeiling);
        return v < 0.0f ? -y : y;
    }

    // Bass mono on one stereo sample, with the filter given (the step process () takes on each
    // sample); mid is the sum's half, which the scope shows.
    static inline void monoBass (BiquadFilter& highPass, float l, float r, float& outL, float& outR, float& mid) noexcept
    {
        mid = (l + r) * 0.5f;
        const float side = highPass.process ((l - r) * 0.5f);
        outL = mid + side;
        outR = mid - side;
    }

    // The bass mono's filter, copied for a loop of the caller's that runs it in registers with
    // monoBass (the EQ's resting block), and the filter that loop left, taken back.
    BiquadFilter bassMonoFilter() const noexcept { return bassMono; }
    void carryOn (const BiquadFilter& run) noexcept { bassMono = run; }

    // Bass mono on a two-channel block (right may be null: one channel skips it), then the clipper
    // on every channel.
    void process (float* left, float* right, int numSamples) noexcept
    {
        if (right != nullptr)
        {
            float mid;
            for (int i = 0; i < numSamples; ++i)
                monoBass (bassMono, left[i], right[i], left[i], right[i], mid);
        }
        clip (left, right, numSamples);
    }

    // The clipper alone, for a block whose bass mono is done.
    void clip (float* left, float* right, int numSamples) noexcept
    {
        softClip (left, numSamples, keepMeanLeft, keepMeanRate);
        if (right != nullptr)
            softClip (right, numSamples, keepMeanRight, keepMeanRate);
    }

private:
    friend struct SignalAccess;

    BiquadFilter bassMono;   // first-order high-pass on the side signal

    // The clipper keeps the mean it is given. A symmetric curve still makes an offset of a
    // lopsided wave (it flattens the taller side more than the other), and left in, that offset
    // thumps at every loud note, costs headroom and pushes a speaker off centre. So what the curve
    // took away, averaged with a corner of a few hertz, is taken off the curve's input: the
    // output's mean follows the input's, and the curve stays the last step, so nothing passes
    // its ceiling. A high-pass after the clipper would do neither: it passes ±1 and rings after
    // every abrupt stop. Below the knee the curve takes nothing away, the correction dies out and,
    // once it is gone, the samples are the gain's alone, bit for bit as without it. One value per
    // channel; render thread.
    struct KeepMean
    {
        float correction = 0.0f;   // the curve's recent offset, taken off its input
    };

    // How much of the newest offset each sample's average takes (3.82 Hz, the corner of the
    // voice's own offset filter), and the size under which the correction counts as gone
    // (-140 dB: it then stops for good instead of shrinking through the denormals).
    float keepMeanRate = 0.0f;
    static constexpr float kCorrectionGone = 1.0e-7f;
    KeepMean keepMeanLeft, keepMeanRight;

    // Its signal state (SignalState.h): the side filter and the clipper's kept means. With all
    // of it +0, a block of +0 comes out as +0 and leaves it so.
    template <typename Self>
    static auto signalState (Self& self) noexcept
    {
        return std::tie (self.bassMono, self.keepMeanLeft.correction, self.keepMeanRight.correction);
    }

    // softClip over a channel. A channel with no correction left that stays below the knee is
    // only the gain (the same values, taken over the block in vector registers).
    static void softClip (float* x, int numSamples, KeepMean& keep, float rate) noexcept
    {
        float c = keep.correction;
        if (c == 0.0f)
        {
            float peak = 0.0f;
            for (int i = 0; i < numSamples; ++i)
                peak = std::max (peak, std::abs (x[i] * 1.15f));
            if (peak <= 0.75f)
            {
                for (int i = 0; i < numSamples; ++i)
                    x[i] = x[i] * 1.15f;
                return;
            }
        }
        for (int i = 0; i < numSamples; ++i)
        {
            const float v = x[i] * 1.15f - c;
            const float y = curve (v);
            c += rate * ((y - v) - c);
            if (std::abs (c) < kCorrectionGone)
                c = 0.0f;
            x[i] = y;
        }
        keep.correction = c;
    }
};
} // namespace nolvdsp
