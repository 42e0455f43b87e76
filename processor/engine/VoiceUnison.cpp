// The unison copies: per block their gain and spread targets for the copy count and the slow
// drift of each copy around the note; per segment their values and their oscillators. Render
// thread; nothing here allocates.
#include "processor/engine/VoiceUnison.h"

#include <cmath>

namespace nolvengine
{
using namespace nolvdsp;

namespace
{
inline double fracD (double x) noexcept { return x - std::floor (x); }

template <typename Smoother>
inline void snap (Smoother& s) noexcept
{
    s.setCurrentAndTargetValue (s.getTargetValue());
}
} // namespace

VoiceUnison::VoiceUnison()
{
    for (size_t v = 0; v < (size_t) nolvdsp::UnisonBank::kCopies; ++v)
    {
        bank.phase[0][v] = fracD (0.07 + 0.137 * (double) v);
        bank.phase[1][v] = fracD (0.41 + 0.231 * (double) v);
        bank.held[0][v] = bank.held[1][v] = 0.0;
    }
}

void VoiceUnison::prepare (double sr)
{
    sampleRate = sr;
    for (size_t k = 0; k < 8; ++k)
    {
        unisonGain[k].reset (sr, 0.015);
        unisonSpread[k].reset (sr, 0.015);
    }
    for (auto& s : unisonDrift)
    {
        s.reset (sr, 0.050);
        s.setCurrentAndTargetValue (1.0f);
    }
    driftDeferred = 0;
    driftStepLength = -1;
    copiesTargetedFor = -1;
    for (size_t k = 0; k < 8; ++k)
    {
        driftPhaseA[k] = 0.7891 * (double) k;
        driftPhaseB[k] = 0.1234 * (double) k;
    }
}

void VoiceUnison::snapDrift()
{
    // Only in the first block after prepare, whose drift step (prepare cleared every deferral)
    // set any deferred copy's target in this very block: the targets snapped to are up to date,
    // and a snapped copy starts comparing its targets again.
    for (auto& s : unisonDrift)
        snap (s);
    driftDeferred = 0;
}

bool VoiceUnison::gainsAndSpreadsRest() const noexcept
{
    for (size_t k = 0; k < (size_t) unisonRenderCount; ++k)
        if (unisonGain[k].isSmoothing() || unisonSpread[k].isSmoothing())
            return false;
    return true;
}

void VoiceUnison::restartPhases() noexcept
{
    for (size_t k = 0; k < (size_t) nolvdsp::UnisonBank::kCopies; ++k)
    {
        bank.phase[0][k] = bank.phase[1][k] = fracD (0.5 + 0.6180339887 * (double) k);
        bank.held[0][k] = bank.held[1][k] = 0.0;
    }
}

void VoiceUnison::takeCopies()
{
    // Copies above the ones rendered do not move (as when each copy's smoothers were stepped only
    // while it renders).
    for (size_t k = 0; k < (size_t) unisonRenderCount; ++k)
    {
        copyGain[k] = unisonGain[k].getNextValue();
        copySpread[k] = unisonSpread[k].getNextValue();
        copyDrift[k] = unisonDrift[k].getNextValue();
    }
}

void VoiceUnison::copies (bool primed)
{
    const int c = unisonCount;
    const int n = juce::jmin (8, c);

    // Nothing but this sets the copies' gain and spread targets, and a target set again to the
    // value it holds is left as it is: while the copy count is the one last set, skip.
    if (primed && c == copiesTargetedFor && ! driftEveryCopyOnce)
        return;
    copiesTargetedFor = c;

    for (int k = 0; k < 8; ++k)
    {
        auto& gain = unisonGain[(size_t) k];
        auto& spread = unisonSpread[(size_t) k];
        const float gainTarget = k < c ? 1.0f : 0.0f;
        float spreadTarget = spread.getTargetValue();   // inactive copies keep theirs
        if (k < c)
            spreadTarget = c >= 2 ? 2.0f * ((float) k / (float) (n - 1) - 0.5f) : 0.0f;

        if (! primed)
        {
            gain.setCurrentAndTargetValue (gainTarget);
            spread.setCurrentAndTargetValue (spreadTarget);
        }
        else
        {
            gain.setTargetValue (gainTarget);
            spread.setTargetValue (spreadTarget);
        }
    }
}

void VoiceUnison::driftStep (int voiceBlockLength)
{
    const int c = unisonCount;
    const int n = juce::jmin (8, c);

    // Copies above the count keep sounding until they have faded out.
    unisonRenderCount = n;
    for (int k = 7; k >= c; --k)
    {
        if (unisonGain[(size_t) k].getCurrentValue() > 1.0e-5f)
        {
            unisonRenderCount = k + 1;
            break;
        }
    }

    // Slow drift of each copy around the note; the gain-weighted mean stays on pitch. The phases
    // start above one cycle and come down by one per block; once all are within a cycle the sine
    // needs no rounding to the nearest cycle (sin2PiOfCycle: the same values as sin2Pi there).
    // The phase steps are kept for the block length and rate they were made for.
    if (voiceBlockLength != driftStepLength || sampleRate != driftStepRate)
    {
        const double blockSeconds = (double) voiceBlockLength / sampleRate;
        for (size_t k = 0; k < 8; ++k)
        {
            driftStepA[k] = (0.113 + 0.019 * (double) k) * blockSeconds;
            driftStepB[k] = (0.071 + 0.013 * (double) k) * blockSeconds;
        }
        driftStepLength = voiceBlockLength;
        driftStepRate = sampleRate;
    }
    bool withinCycle = true;
    for (size_t k = 0; k < 8; ++k)
    {
        double a = driftPhaseA[k] + driftStepA[k];
        double b = driftPhaseB[k] + driftStepB[k];
        a = a >= 1.0 ? a - 1.0 : a;
        b = b >= 1.0 ? b - 1.0 : b;
        driftPhaseA[k] = a;
        driftPhaseB[k] = b;
        withinCycle &= (a < 1.0) & (b < 1.0);
    }

    if (unisonRenderCount == 8 || driftEveryCopyOnce)
        driftOfEveryCopy (withinCycle);
    else
        driftOfCopiesDue (withinCycle);
    driftEveryCopyOnce = false;
}

void VoiceUnison::driftOfEveryCopy (bool withinCycle)
{
    // Every block moves the targets (a short block by a little), so the eight copies are worked
    // out side by side: each step over all copies, in loops the compiler runs in vector registers.
    double sineA[8], sineB[8];
    if (withinCycle)
    {
        for (size_t k = 0; k < 8; ++k)
        {
            sineA[k] = (double) sin2PiOfCycle (driftPhaseA[k]);
            sineB[k] = (double) sin2PiOfCycle (driftPhaseB[k]);
        }
    }
    else
    {
        for (size_t k = 0; k < 8; ++k)
        {
            sineA[k] = (double) sin2Pi (driftPhaseA[k]);
            sineB[k] = (double) sin2Pi (driftPhaseB[k]);
        }
    }

    float cents[8];
    for (size_t k = 0; k < 8; ++k)
        cents[k] = driftCents (k, sineA[k], sineB[k]);

    // The sums in the copies' order, as one chain each (their rounding depends on it).
    double weighted = 0.0, gainSum = 0.0;
    for (size_t k = 0; k < 8; ++k)
    {
        const double g = unisonGain[k].getCurrentValue();
        weighted += cents[k] * g;
        gainSum += g;
    }
    const float mean = gainSum > 1.0e-6 ? (float) (weighted / gainSum) : 0.0f;
    float ratio[8];
    for (size_t k = 0; k < 8; ++k)
        ratio[k] = fastExp2 ((cents[k] - mean) / 1200.0f);

    if (driftDeferred == 0)
    {
        for (size_t k = 0; k < 8; ++k)
            unisonDrift[k].setTargetValue (ratio[k]);
        return;
    }
    for (size_t k = 0; k < 8; ++k)
    {
        if (((unsigned) driftDeferred >> k) & 1u)
            unisonDrift[k].retarget (ratio[k]);   // what the targets it was not given would have left
        else
            unisonDrift[k].setTargetValue (ratio[k]);
    }
    driftDeferred = 0;
}

void VoiceUnison::driftOfCopiesDue (bool withinCycle)
{
    // Only the copies that need this block's ratio, one by one (the same operations as side by
    // side, so the same values): those rendered, those whose gain weighs in the mean (a copy with
    // a gain of exactly 0 adds nothing to either sum), and silent ones still comparing targets.
    //
    // A silent copy's smoother is not stepped and nothing reads it, so a run of targets keeps its
    // current value and, once one of them differs from the target it held, leaves the last
    // target's whole ramp ahead, whatever the others were (LinearSmoother::setTargetValue). After
    // that first new target (driftDeferred) only the last matters: it is given when the copy
    // sounds or weighs in again, or at the next block that works out every copy.
    unsigned weighs = 0;
    for (size_t k = 0; k < 8; ++k)
        weighs |= (unisonGain[k].getCurrentValue() != 0.0f ? 1u : 0u) << k;
    const unsigned rendered = (1u << unisonRenderCount) - 1u;
    const unsigned due = rendered | weighs | (~(unsigned) driftDeferred & 0xffu);

    // The first copy alone, weighing in the mean: the mean is its own cents (cents * g / g, the
    // product exact in double), so its ratio is 2^0 whatever its sines.
    if (due == 1u && weighs == 1u && (double) unisonGain[0].getCurrentValue() > 1.0e-6)
    {
        giveDriftTarget (0, fastExp2 (0.0f));
        return;
    }

    float cents[8] {};
    double weighted = 0.0, gainSum = 0.0;   // in the copies' order, as one chain each
    for (size_t k = 0; k < 8; ++k)
    {
        if (((due >> k) & 1u) == 0)
            continue;
        const double a = withinCycle ? sin2PiOfCycle (driftPhaseA[k]) : sin2Pi (driftPhaseA[k]);
        const double b = withinCycle ? sin2PiOfCycle (driftPhaseB[k]) : sin2Pi (driftPhaseB[k]);
        cents[k] = driftCents (k, a, b);
        const double g = unisonGain[k].getCurrentValue();
        weighted += cents[k] * g;
        gainSum += g;
    }
    const float mean = gainSum > 1.0e-6 ? (float) (weighted / gainSum) : 0.0f;
    for (size_t k = 0; k < 8; ++k)
        if (((due >> k) & 1u) != 0)
            giveDriftTarget (k, fastExp2 ((cents[k] - mean) / 1200.0f));
}

void VoiceUnison::giveDriftTarget (size_t k, float ratio) noexcept
{
    auto& drift = unisonDrift[k];
    const auto bit = (uint8_t) (1u << k);
    const bool silent = (int) k >= unisonRenderCount;
    if ((driftDeferred & bit) != 0)
    {
        drift.retarget (ratio);   // what the targets it was not given would have left
        if (! silent)
            driftDeferred = (uint8_t) (driftDeferred & ~bit);
        return;
    }
    if (silent && ratio != drift.getTargetValue())
        driftDeferred = (uint8_t) (driftDeferred | bit);
    drift.setTargetValue (ratio);
}

//==============================================================================
// The copies' gains, spreads and drifts of a segment, and their oscillators.

void VoiceUnison::segmentValues (int n, bool fading)
{
    copiesTaken = ! copiesResting && ! fading;
    auto& o = perSampleValues;
    // Moving copies without a wave crossfade: each copy's gains, spreads and drifts for the whole
    // segment, four smoothers side by side (the same values as sample by sample); a kind whose
    // smoothers all rest gives each copy's one value to every sample.
    if (copiesTaken)
    {
        auto take = [this, n] (std::array<nolvdsp::LinearSmoother, 8>& smoothers, float* values, std::array<float, 8>& last,
                               const float*& from, int& stride) noexcept
        {
            bool moving = false;
            for (size_t k = 0; k < (size_t) unisonRenderCount; ++k)
                moving = moving || smoothers[k].isSmoothing();
            if (moving)
            {
                nolvdsp::nextValuesSideBySide (smoothers.data(), unisonRenderCount, values, n);
                for (size_t k = 0; k < (size_t) unisonRenderCount; ++k)
                    last[k] = values[(n - 1) * 8 + (int) k];
                from = values;
                stride = 8;
            }
            else
            {
                // At rest: each one's target for every sample (stride 0).
                for (size_t k = 0; k < (size_t) unisonRenderCount; ++k)
                    last[k] = smoothers[k].getTargetValue();
                from = last.data();
                stride = 0;
            }
        };
        take (unisonGain, o.gain, copyGain, copyFrom.gain, copyFrom.gainStride);
        take (unisonSpread, o.spread, copySpread, copyFrom.spread, copyFrom.spreadStride);
        take (unisonDrift, o.drift, copyDrift, copyFrom.drift, copyFrom.driftStride);
    }
    else
    {
        // Resting copies: their one value for every sample (stride 0).
        copyFrom = { copyGain.data(), copySpread.data(), copyDrift.data(), 0, 0, 0 };
    }
}

void VoiceUnison::renderSegment (const OscillatorFeed& o, bool steadyPitch, int n, float* sum, float* power)
{
    UnisonBank::Segment s;
    s.fb = o.fb;
    s.base[0] = o.base1;
    s.base[1] = o.base2;
    s.width = o.width;
    s.level[0] = o.level1;
    s.level[1] = o.level2;
    s.pulseWidth[0] = o.pulseWidth1;
    s.pulseWidth[1] = o.pulseWidth2;
    s.wave[0] = osc1Fade.wave();
    s.wave[1] = osc2Fade.wave();
    s.gain = copyFrom.gain;
    s.spread = copyFrom.spread;
    s.drift = copyFrom.drift;
    s.gainStride = copyFrom.gainStride;
    s.spreadStride = copyFrom.spreadStride;
    s.driftStride = copyFrom.driftStride;
    s.steadyPitch = steadyPitch;
    bank.renderSegment (s, unisonRenderCount, n, sum, power);
}

void VoiceUnison::renderSample (const OscillatorFeed& o, int i, float& sum, float& power)
{
    if (! copiesResting)
        takeCopies();
    // The copies sample by sample, as their waves may change from one to the next.
    UnisonBank::Settings copies;
    copies.fb = o.fb[i];
    copies.base[0] = o.base1[i];
    copies.base[1] = o.base2[i];
    copies.width = o.width[i];
    copies.level[0] = o.level1[i];
    copies.level[1] = o.level2[i];
    copies.pulseWidth[0] = o.pulseWidth1[i];
    copies.pulseWidth[1] = o.pulseWidth2[i];
    copies.fade[0] = &osc1Fade;
    copies.fade[1] = &osc2Fade;
    copies.gain = copyGain.data();
    copies.spread = copySpread.data();
    copies.drift = copyDrift.data();
    sum = power = 0.0f;
    bank.render (copies, unisonRenderCount, sum, power);
    osc1Fade.advance (sampleRate);
    osc2Fade.advance (sampleRate);
}
} // namespace nolvengine
