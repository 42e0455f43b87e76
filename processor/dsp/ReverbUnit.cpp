// The reverb unit's bodies (ReverbUnit.h). Render thread, except prepare.
#include "processor/dsp/ReverbUnit.h"

namespace nolvdsp
{
// The order matters. The room's ramps jump to their targets in setSampleRate, so the dry level has
// to be 0 before it: from the default 0.4 the room would let dry signal through while its gain
// fell from 0.8.
void ReverbUnit::prepare (const ProcessSpec& spec, const Settings& s)
{
    const double sampleRate = spec.sampleRate;
    silence.forget();
    params.dryLevel = 0.0f;
    reverb.setParameters (params);
    reverb.setSampleRate (sampleRate);
    reverb.reset();

    preDelayLine.prepare (sampleRate);
    cuts.prepare (sampleRate, s.cuts);
    resetSmoother (onAmount, sampleRate, 0.015, onAmountTarget (s.on));
    resetSmoother (preDelaySeconds, sampleRate, 0.050, s.preDelay);

    params.roomSize = 0.75f;
    params.damping = 0.78f;
    params.wetLevel = 0.2f;
    params.dryLevel = 0.0f;
    params.width = 1.0f;
    params.freezeMode = 0.0f;
    reverb.setParameters (params);
    // With -1 here the first process hands the room the block's own size, damping and amount in
    // place of the starting values above.
    givenSize = givenDamp = givenAmount = -1.0f;
    prepared = true;
}

void ReverbUnit::reset() noexcept
{
    clearSignal (*this);
    silence.forget();
}

void ReverbUnit::take (const Settings& s) noexcept
{
    blockAmount = s.amount;
    blockSize = s.size;
    blockDamp = s.damp;
    onAmount.setTargetValue (onAmountTarget (s.on));
    preDelaySeconds.setTargetValue (s.preDelay);
    cuts.take (s.cuts);
}

// The room's own 10 ms ramps are not among these, so a new size or amount still glides.
void ReverbUnit::snapSmoothers() noexcept
{
    for (auto* s : { &onAmount, &preDelaySeconds })
        snap (*s);
    cuts.snapSmoothers();
}

void ReverbUnit::process (const StereoBlock& block, FxMeterRow& meters) noexcept
{
    // The room's targets move only when the block's values did (the same values again would
    // change nothing).
    if (! (blockSize == givenSize && blockDamp == givenDamp && blockAmount == givenAmount))
    {
        params.roomSize = blockSize;
        params.damping = blockDamp;
        // An amount of 0.2 gives 0.072, which the room triples to 0.216; at width 1 that is each
        // side's own gain, and the crossed gain is 0.
        params.wetLevel = 0.36f * blockAmount;
        params.dryLevel = 0.0f;
        reverb.setParameters (params);
        givenSize = blockSize;
        givenDamp = blockDamp;
        givenAmount = blockAmount;
    }

    const int n = block.numSamples;
    // Taken before the loop, which writes the wet signal into the same block.
    const auto heard = silence.hear (block);
    SquareSum sum;
    for (int c = 0; prepared && c < n; c += kChunk)
    {
        float* l = block.left + c;
        float* r = block.right != nullptr ? block.right + c : nullptr;
        byLength (std::min (kChunk, n - c), [&] (auto len) { runChunk (l, r, sum, len); });
    }
    silence.after (heard, *this, [this] (float floor)
    {
        // Comes first because the room's denormal guard can hold small comb values for good.
        reverb.endStalledCombs();
        clearBelow (*this, floor);
    });

    // Mean over both wet channels: a steady 0.5 on each for 64 samples sums to 32, and 32 / 2 / 64
    // = 0.25 gives 0.5.
    const float level = (float) std::sqrt (sum.total() / 2.0 / (double) std::max (1, n));
    storeMeter (meters, FxMeter::wetLeft, level);
    storeMeter (meters, FxMeter::wetRight, level);
}

template <typename Len>
void ReverbUnit::runChunk (float* l, float* r, SquareSum& sum, Len len) noexcept
{
    float wL[kChunk], wR[kChunk];
    // Switched off and not fading: the on amount is 0 at every sample, and d + 0 w is d (as the
    // compressor takes it), so the block keeps its dry samples.
    const bool off = restsAtZero (onAmount);
    const float* P = preDelayValues.next (preDelaySeconds, len);
    const auto cutControls = cuts.next (len);
    // This moves the ramp on, so off is read before it; a fade ending in this chunk would
    // otherwise lose its last steps.
    const float* on = onValues.next (onAmount, len);
    if (r != nullptr)
    {
        reverb.processStereo (l, r, wL, wR, len);
    }
    else
    {
        // processMono works in place, so it gets a copy and the dry samples stay in l.
        std::copy (l, l + (int) len, wL);
        reverb.processMono (wL, len);
        std::copy (wL, wL + (int) len, wR);
    }

    // A refusal leaves the lines unwritten, so the loop can start from the chunk's first sample.
    if (! preDelayLine.passThrough (P, wL, wR, len))
        for (int i = 0; i < len; ++i)
            preDelayLine.process (P[i], wL[i], wR[i]);
    cuts.process (cutControls, wL, wR, wL, wR, len);

    sum.add (wL, wR, len);
    // Only the adding is left out: the tail and the meters carry on while the unit is off.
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
} // namespace nolvdsp
