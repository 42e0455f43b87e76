/*
 * Designs the biquads of the eight bands and runs audio through them by two routes. prepare comes
 * first, as the designs need its rate; updateBand then runs between blocks and either sets a band
 * at once or gives its smoothers new targets and starts or queues a mode crossfade. process
 * advances those ramps and fades sample by sample and redesigns filters on the way, while
 * processBlock is for blocks that begin with resting() true. Both routes work on the same filter
 * states, so a caller can switch between them from block to block.
 */
#include "processor/dsp/EqualiserBlock.h"

#include <algorithm>
#include <cmath>

namespace nolvdsp
{
// Smoothers, modes and the position of a running crossfade are left as they are; a fade under way
// goes on from cleared filters.
void Eq8::reset() noexcept
{
    changed();
    clearSignal (*this);
}

void Eq8::prepare (const ProcessSpec& spec)
{
    const double sampleRate = spec.sampleRate;
    rate = (float) sampleRate;
    changed();
    reset();
    for (auto& b : bands)
    {
        // Resetting a smoother also ends a ramp in progress at its target. At 48 kHz, 0.05 s gives
        // 2400 steps.
        b.freq.reset (sampleRate, 0.05);
        b.gain.reset (sampleRate, 0.05);
        b.q.reset (sampleRate, 0.05);
        b.onAmount.reset (sampleRate, 0.015);
        b.onAmount.setCurrentAndTargetValue (0.0f);
        b.xfade = 1.0f;
        b.mode = -1;
        // A change queued before preparation must not fire in the new session.
        b.pendingMode = -1;
    }
}

float Eq8::designFreq (float freqHz) const noexcept
{
    if (! (freqHz >= 20.0f))   // also catches NaN
        return 20.0f;
    // At 44.1 kHz the ceiling is 19845 Hz, at 48 kHz it is 20000 Hz. Staying below half the rate
    // keeps sin (w), and so alpha, above zero in applyMode.
    return std::min (freqHz, std::min (0.45f * rate, 20000.0f));
}

float Eq8::designQ (float q) noexcept
{
    // Written as a negated comparison so that NaN also ends at 0.1; alpha divides by this value.
    if (! (q >= 0.1f))
        return 0.1f;
    return std::min (q, 18.0f);
}

// Does not limit its inputs: callers pass frequency and Q through designFreq and designQ first.
// gainDb matters for the bell and the shelves only.
void Eq8::applyMode (BiquadFilter& f, int mode, float freqHz, float gainDb, float q, float rate) noexcept
{
    if (mode < bell || mode > notch)
        return;

    const float w = 2.0f * juce::MathConstants<float>::pi * freqHz / rate;
    const float cw = std::cos (w);
    const float sw = std::sin (w);
    // The square root of the linear gain, since a bell reaches A * A at its centre: +12 dB gives A
    // = 1.995 and a peak of 3.98.
    const float A = std::pow (10.0f, gainDb / 40.0f);
    const float alpha = sw / (2.0f * q);

    float a0 = 1.0f, b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    switch (mode)
    {
        case bell:
            a0 = 1.0f + alpha / A;
            b0 = 1.0f + alpha * A;
            b1 = -2.0f * cw;
            b2 = 1.0f - alpha * A;
            a1 = -2.0f * cw;
            a2 = 1.0f - alpha / A;
            break;
        case lowShelf:
        case highShelf:
        {
            // Fixed shelf slope S = 0.7071 (0.41422713 = 1/S - 1); Q is not used.
            const float beta = 2.0f * std::sqrt (A) * (sw * 0.5f) * std::sqrt ((A + 1.0f / A) * 0.41422713f + 2.0f);
            if (mode == lowShelf)
            {
                a0 = (A + 1.0f) + (A - 1.0f) * cw + beta;
                b0 = A * ((A + 1.0f) - (A - 1.0f) * cw + beta);
                b1 = 2.0f * A * ((A - 1.0f) - (A + 1.0f) * cw);
                b2 = A * ((A + 1.0f) - (A - 1.0f) * cw - beta);
                a1 = -2.0f * ((A - 1.0f) + (A + 1.0f) * cw);
                a2 = (A + 1.0f) + (A - 1.0f) * cw - beta;
            }
            else
            {
                a0 = (A + 1.0f) - (A - 1.0f) * cw + beta;
                b0 = A * ((A + 1.0f) + (A - 1.0f) * cw + beta);
                b1 = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * cw);
                b2 = A * ((A + 1.0f) + (A - 1.0f) * cw - beta);
                a1 = 2.0f * ((A - 1.0f) - (A + 1.0f) * cw);
                a2 = (A + 1.0f) - (A - 1.0f) * cw - beta;
            }
            break;
        }
        // Unity gain at 0 Hz; at the design frequency the gain equals Q, so a high Q gives a
        // resonant peak.
        case lowPass:
            a0 = 1.0f + alpha;
            b0 = (1.0f - cw) * 0.5f;
            b1 = 1.0f - cw;
            b2 = (1.0f - cw) * 0.5f;
            a1 = -2.0f * cw;
            a2 = 1.0f - alpha;
            break;
        case highPass:
            a0 = 1.0f + alpha;
            b0 = (1.0f + cw) * 0.5f;
            b1 = -(1.0f + cw);
            b2 = (1.0f + cw) * 0.5f;
            a1 = -2.0f * cw;
            a2 = 1.0f - alpha;
            break;
        case notch:
            a0 = 1.0f + alpha;
            b0 = 1.0f;
            b1 = -2.0f * cw;
            b2 = 1.0f;
            a1 = -2.0f * cw;
            a2 = 1.0f - alpha;
            break;
        default:
            return;
    }

    f.setCoefficients ({ b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 });
}

// The copies must come before applyMode, which overwrites the current pair's coefficients. The new
// design uses the last smoothed values, not the targets, so a parameter ramp in progress carries
// on without a jump.
void Eq8::startCrossfade (Band& b, int newMode) noexcept
{
    // The old pair keeps running from where it was; the new pair continues from the same states.
    b.oldLeft = b.left;
    b.oldRight = b.right;
    b.mode = newMode;
    b.pendingMode = -1;
    const float f = designFreq (b.lastFreq);
    const float q = designQ (b.lastQ);
    applyMode (b.left, newMode, f, b.lastGain, q, rate);
    applyMode (b.right, newMode, f, b.lastGain, q, rate);
    b.xfade = 0.0f;
    // At 48 kHz the step is 1/2400. The lower bound of one sample keeps the step at 1 or less and
    // the divisor above zero.
    b.xfadeStep = (float) (1.0 / std::max (1.0, 0.05 * (double) rate));
}

void Eq8::updateBand (int band, float freqHz, float gainDb, float q, int mode, bool on)
{
    if (band < 0 || band >= kNumBands)
        return;
    auto& b = bands[(size_t) band];
    // Counts as a change even when the values are the ones already set, so the next resting block
    // works out its plan again.
    changed();

    b.onAmount.setTargetValue (on ? 1.0f : 0.0f);

    if (b.mode < 0)
    {
        // First block after preparation: everything at once, no ramps, no crossfade.
        b.mode = mode;
        b.lastFreq = freqHz;
        b.lastGain = gainDb;
        b.lastQ = q;
        b.freq.setCurrentAndTargetValue (freqHz);
        b.gain.setCurrentAndTargetValue (gainDb);
        b.q.setCurrentAndTargetValue (q);
        const float f = designFreq (freqHz);
        const float dq = designQ (q);
        applyMode (b.left, mode, f, gainDb, dq, rate);
        applyMode (b.right, mode, f, gainDb, dq, rate);
        b.onAmount.setCurrentAndTargetValue (b.onAmount.getTargetValue());
        return;
    }

    b.freq.setTargetValue (freqHz);
    b.gain.setTargetValue (gainDb);
    b.q.setTargetValue (q);

    // The latest request wins. During a fade from bell to notch, asking for lowPass queues it;
    // asking for notch again before the fade ends drops it.
    if (mode == b.mode)
        b.pendingMode = -1;
    else if (b.xfade >= 1.0f)
        startCrossfade (b, mode);
    else
        b.pendingMode = mode;
}

bool Eq8::resting() const noexcept
{
    // A plan is made only while resting, and whatever could end the rest drops it.
    if (plan.valid)
        return true;
    // pendingMode needs no check: it is set only while a crossfade runs, and the end of that fade
    // takes it up.
    for (const auto& b : bands)
        if (b.freq.isSmoothing() || b.gain.isSmoothing() || b.q.isSmoothing() || b.onAmount.isSmoothing()
            || b.xfade < 1.0f)
            return false;
    return true;
}

// The caller must have seen resting() return true; it is not checked here. Both inputs of a sample
// are read before its results are stored, so working in place is fine.
void Eq8::processBlock (float* left, float* right, int numSamples) noexcept
{
    processBlockWith (left, right, numSamples, [left, right] (int i, float l, float r)
    {
        left[i] = l;
        right[i] = r;
    });
}

void Eq8::process (float& l, float& r) noexcept
{
    changed();
    float xL = l, xR = r;

    for (auto& b : bands)
    {
        const float e = b.onAmount.getNextValue();

        // Read before the smoothers advance: on a ramp's last step isSmoothing() turns false, and
        // the filters would miss the design for the final value.
        const bool ramping = b.freq.isSmoothing() || b.gain.isSmoothing() || b.q.isSmoothing();
        b.lastFreq = b.freq.getNextValue();
        b.lastGain = b.gain.getNextValue();
        b.lastQ = b.q.getNextValue();
        if (ramping)
        {
            const float f = designFreq (b.lastFreq);
            const float q = designQ (b.lastQ);
            applyMode (b.left, b.mode, f, b.lastGain, q, rate);
            applyMode (b.right, b.mode, f, b.lastGain, q, rate);
        }

        // The filters run even when the band is off, so their states follow the signal and
        // switching on fades in a settled output.
        float yL = b.left.process (xL);
        float yR = b.right.process (xR);

        if (b.xfade < 1.0f)
        {
            const float oL = b.oldLeft.process (xL);
            const float oR = b.oldRight.process (xR);
            // Sine and cosine weights keep the sum of squares at 1: halfway both are 0.707. The
            // first sample, at position 0, is the old pair alone.
            const float angle = b.xfade * juce::MathConstants<float>::halfPi;
            const float s = std::sin (angle), c = std::cos (angle);
            yL = yL * s + oL * c;
            yR = yR * s + oR * c;
            b.xfade = std::min (1.0f, b.xfade + b.xfadeStep);
            if (b.xfade >= 1.0f && b.pendingMode >= 0)
                startCrossfade (b, b.pendingMode);
            else if (b.xfade >= 1.0f)
                clearSignal (std::tie (b.oldLeft, b.oldRight));   // not heard again (Band)
        }

        // Leaves the band's result in xL and xR, the next band's input. An amount of 0.25 moves
        // the signal a quarter of the way to the filtered output.
        detail::mixBand (e, yL, yR, xL, xR);
    }

    l = xL;
    r = xR;
}
} // namespace nolvdsp
