// The compressor unit's bodies (Compressor.h). Render thread, except prepare.
#include "processor/dsp/Compressor.h"

namespace nolvdsp
{
void CompressorUnit::prepare (const ProcessSpec& spec, const Settings& s) noexcept
{
    sampleRate = spec.sampleRate;
    silence.forget();
    reset();
    resetSmoother (onAmount, sampleRate, 0.015, onAmountTarget (s.on));
    resetSmoother (thresholdDb, sampleRate, 0.020, s.threshold);
    resetSmoother (ratio, sampleRate, 0.020, s.ratio);
    resetSmoother (makeupDb, sampleRate, 0.020, s.makeup);
    resetSmoother (mix, sampleRate, 0.020, s.mix);
}

void CompressorUnit::take (const Settings& s) noexcept
{
    blockUpdate (s, sampleRate);
    onAmount.setTargetValue (onAmountTarget (s.on));
    ratio.setTargetValue (s.ratio);
    thresholdDb.setTargetValue (s.threshold);
    makeupDb.setTargetValue (s.makeup);
    mix.setTargetValue (s.mix);
}

void CompressorUnit::snapSmoothers() noexcept
{
    for (auto* s : { &onAmount, &makeupDb, &thresholdDb, &ratio, &mix })
        snap (*s);
}

float CompressorUnit::gainReductionDb() const noexcept
{
    const float over = (levelDb (envelope) - threshold) * slope;
    return over > 0.0f ? over : 0.0f;
}

void CompressorUnit::process (const StereoBlock& block, FxMeterRow& meters) noexcept
{
    const int n = block.numSamples;
    const auto heard = silence.hear (block);
    const float peakIn = blockPeak (block.left, block.right, n);

    bool changed = false; // only a chunk given a gain changes the block; else its peak is peakIn
    for (int start = 0; start < n; start += kChunk)
    {
        float* left = block.left + start;
        float* right = block.right != nullptr ? block.right + start : nullptr;
        const bool gained = byLength (std::min (kChunk, n - start), [&] (auto m) { return runChunk (left, right, m); });
        changed = changed || gained;
    }

    silence.after (heard, *this);

    storeMeter (meters, FxMeter::peakIn, peakIn);
    storeMeter (meters, FxMeter::peakOut, changed ? blockPeak (block.left, block.right, n) : peakIn);
    storeMeter (meters, FxMeter::gainReductionDb, gainReductionDb());
}

void CompressorUnit::skipSilence (const StereoBlock&, FxMeterRow& meters) noexcept
{
    threshold = thresholdDb.getTargetValue();
    slope = slopeOfRatio.get (ratio.getTargetValue(), [] (float r) { return 1.0f - 1.0f / std::max (1.0f, r); });
    storeMeter (meters, FxMeter::peakIn, 0.0f);
    storeMeter (meters, FxMeter::peakOut, 0.0f);
    storeMeter (meters, FxMeter::gainReductionDb, gainReductionDb());
}

// Once per block: coefficients from the times, threshold and slope from the raw values.
void CompressorUnit::blockUpdate (const Settings& s, double rateHz) noexcept
{
    const float sr = (float) rateHz;
    auto coefficient = [sr] (float seconds) { return std::exp (-1.0f / std::max (1.0f, seconds * sr)); };
    if (rateHz != coefRate)
    {
        attackOfTime.clear();
        releaseOfTime.clear();
        coefRate = rateHz;
    }
    attackCoef = attackOfTime.get (s.attack, coefficient);
    releaseCoef = releaseOfTime.get (s.release, coefficient);
    threshold = s.threshold;
    slope = 1.0f - 1.0f / std::max (1.0f, s.ratio);
}

// One chunk of m samples; true when a gain was applied to it.
template <typename Len>
bool CompressorUnit::runChunk (float* left, float* right, Len len) noexcept
{
    const int m = len;
    // mk and sl: the makeup gains and slopes of the chunk's makeups (dB) and ratios.
    float mk[kChunk], sl[kChunk], env[kChunk], v[kChunk];
    // A smoother that rests at the chunk's start gives one value to all of it.
    const bool steady = ! makeupDb.isSmoothing() && ! ratio.isSmoothing();
    const float* on = onValues.next (onAmount, len);
    const float* mkDb = makeupValues.next (makeupDb, len);
    const float* thr = thresholdValues.next (thresholdDb, len);
    const float* ratios = ratioValues.next (ratio, len);
    const float* wetMix = mixValues.next (mix, len);
    // A chunk that is switched off or mixed fully dry throughout leaves its input as it is
    // (d + (y - d) * 0 = d): only the detector runs.
    bool passes = true;
    for (int i = 0; i < m; ++i)
        passes = passes && (on[i] == 0.0f || wetMix[i] == 0.0f);
    if (! passes && steady)
    {
        const float gain = makeupGain.get (mkDb[0], [] (float db) { return fastExp2 (0.16609640f * db); });
        const float sl0 = slopeOfRatio.get (ratios[0], [] (float r) { return 1.0f - 1.0f / std::max (1.0f, r); });
        for (int i = 0; i < m; ++i)
        {
            mk[i] = gain;
            sl[i] = sl0;
        }
        slope = sl0;
    }
    else if (! passes)
    {
        for (int i = 0; i < m; ++i)
        {
            mk[i] = makeupGain.get (mkDb[i], [] (float db) { return fastExp2 (0.16609640f * db); });
            sl[i] = slopeOfRatio.get (ratios[i], [] (float r) { return 1.0f - 1.0f / std::max (1.0f, r); });
        }
        slope = sl[m - 1];
    }
    else
    {
        slope = slopeOfRatio.get (ratios[m - 1], [] (float r) { return 1.0f - 1.0f / std::max (1.0f, r); });
    }
    threshold = thr[m - 1];

    const float* dR = right != nullptr ? right : left;

    // The detector always runs, so that switching on finds it settled.
    detect (left, dR, env, m);

    if (passes)
        return false;

    // The gain. Switched off and faded out, or mixed fully dry, the output is the input
    // whatever the gain (d + (y - d) * 0 = d), so the input is taken as it is.
    // (Only looked for after a chunk that had none over: under steady compression the
    // look would only cost.)
    if (! overBefore && underThroughout (channelPeak (env, m, 0.0f), thr, m))
    {
        // No sample is over the threshold: the gain is the makeup alone.
        bool unity = true;
        for (int i = 0; i < m; ++i)
        {
            v[i] = mk[i];
            unity = unity && mk[i] == 1.0f && wetMix[i] >= 1.0f && on[i] >= 1.0f;
        }
        if (unity)
            return false; // d * 1 = d, taken whole and fully on: the input as it is
    }
    else
    {
        int overCount = 0;
        for (int i = 0; i < m; ++i)
        {
            const float over = levelDb (env[i]) - thr[i];
            v[i] = over > 0.0f ? mk[i] * fastExp2 (-0.16609640f * sl[i] * over) : mk[i];
            overCount += over > 0.0f ? 1 : 0;
        }
        overBefore = overCount > 0;
    }
    applyGain (left, v, wetMix, on, m);
    if (right != nullptr)
        applyGain (right, v, wetMix, on, m);
    return true;
}

// The detector over a chunk: the stereo-linked peak into the envelope, attack while it rises
// and release while it falls. Both
// candidates are worked out and one is picked, so that the recursion is a multiply, an add
// and a selection per sample (the same operations on the same values as picking the
// coefficient first: (1 - c) and (1 - c) p do not depend on the envelope).
void CompressorUnit::detect (const float* left, const float* right, float* env, int m) noexcept
{
    const float ra = 1.0f - releaseCoef, aa = 1.0f - attackCoef;
    float e = envelope;
    for (int i = 0; i < m; ++i)
    {
        const float p = std::max (std::abs (left[i]), std::abs (right[i]));
        const float fall = releaseCoef * e + ra * p;
        const float rise = attackCoef * e + aa * p;
        e = p <= e ? fall : rise;
        env[i] = e;
    }
    envelope = e;
}

// True when no sample of the chunk is over its threshold, judged from the loudest envelope
// value: levelDb is within 4e-5 dB of the exact level, which only grows with the envelope, so
// a margin of 0.01 dB below the lowest threshold leaves every sample below its own.
bool CompressorUnit::underThroughout (float loudest, const float* thr, int m) noexcept
{
    float lowest = thr[0];
    for (int i = 1; i < m; ++i)
        lowest = std::min (lowest, thr[i]);
    return levelDb (loudest) < lowest - 0.01f;
}

void CompressorUnit::applyGain (float* d, const float* gain, const float* wetMix, const float* on, int m) noexcept
{
    for (int i = 0; i < m; ++i)
    {
        const float w = d[i] * gain[i];
        const float mixed = d[i] + wetMix[i] * (w - d[i]);
        const float y = wetMix[i] >= 1.0f ? w : mixed;
        const float out = onOff (d[i], y, on[i]);
        d[i] = on[i] == 0.0f || wetMix[i] == 0.0f ? d[i] : out;
    }
}
} // namespace nolvdsp
