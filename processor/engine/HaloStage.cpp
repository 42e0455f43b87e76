// The halo stage: the eight-partial resonator after the amplitude stage, with its bloom envelope,
// its modulation by the LFO, the filter cutoff and the filter envelope, and its display values.
// Render thread.
#include "processor/engine/HaloStage.h"
#include "processor/EngineShared.h"
#include "processor/engine/FilterStage.h"

namespace nolvengine
{
using P = nolvparams::ParamId;

namespace
{
inline float haloSwitch (float v) noexcept { return v > 0.5f ? 1.0f : 0.0f; }
} // namespace

HaloStage::HaloStage (const nolvprocessor::ParamCache& paramCache) : params (paramCache) {}

void HaloStage::prepare (double sr)
{
    sampleRate = sr;
    auto& s = haloSmooth;
    s.amount.reset (sr, 0.020);
    s.res.reset (sr, 0.050);
    s.tone.reset (sr, 0.050);
    s.width.reset (sr, 0.050);
    s.on.reset (sr, 0.020);
    s.modLfo.reset (sr, 0.020);
    s.modFilter.reset (sr, 0.020);
    s.modEnv.reset (sr, 0.020);
    s.pitch.reset (sr, 0.060);

    s.amount.setCurrentAndTargetValue (params[P::haloAmount]);
    s.res.setCurrentAndTargetValue (params[P::haloRes]);
    s.tone.setCurrentAndTargetValue (params[P::haloTone]);
    s.width.setCurrentAndTargetValue (params[P::haloWidth]);
    s.on.setCurrentAndTargetValue (haloSwitch (params[P::haloOn]));
    s.modLfo.setCurrentAndTargetValue (haloSwitch (params[P::haloModLfo]));
    s.modFilter.setCurrentAndTargetValue (haloSwitch (params[P::haloModFilter]));
    s.modEnv.setCurrentAndTargetValue (haloSwitch (params[P::haloModEnv]));
    s.pitch.setCurrentAndTargetValue (params[P::haloPitch]);
    haloPitchLast = 0.0f;
    haloPitchRatio = 1.0f;

    halo.prepare (sr);
    haloOnsetStep = (float) (1.0 / juce::jmax (1.0, 0.008 * sr));
    haloHoldTime = (float) (0.5 * sr);
    haloBloomRate = (float) (1.0 / juce::jmax (1.0, 0.4 * sr));

    haloGate = false;
    haloRestart = false;
    haloActive = false;
    haloOnset = 0.0f;
    haloSwell = 0.0f;
    haloHold = 0.0f;
    haloBloomLevel = 0.0f;

    haloFollowCoef = (float) (1.0 - std::exp (-1.0 / (0.005 * sr)));
    haloFollow = 0.0f;
    haloFollowReady = false;
    post.startOver();
    post.clear();

    haloOutL = haloOutR = 0.0f;
    haloLevelNow = 0.0f;
    haloFreqNow = -1.0f;
    haloCache = {};
}

void HaloStage::takeSettings (const nolvprocessor::BlockParams& p, const nolvprocessor::BlockTransport& t, bool recordAsBefore)
{
    // The targets and the bloom rate follow the record and the rate alone (a new rate comes with
    // a new preparation, which reads the record again), and a smoother given the target it holds
    // is left as it is: with the record the last block's, they are as the last block left them.
    if (! recordAsBefore)
    {
        auto& s = haloSmooth;
        s.amount.setTargetValue (p[P::haloAmount]);
        s.on.setTargetValue (haloSwitch (p[P::haloOn]));
        s.modLfo.setTargetValue (haloSwitch (p[P::haloModLfo]));
        s.modFilter.setTargetValue (haloSwitch (p[P::haloModFilter]));
        s.modEnv.setTargetValue (haloSwitch (p[P::haloModEnv]));
        s.res.setTargetValue (p[P::haloRes]);
        s.tone.setTargetValue (p[P::haloTone]);
        s.width.setTargetValue (p[P::haloWidth]);
        s.pitch.setTargetValue (p[P::haloPitch]);

        haloBloomRate = (float) (1.0 / juce::jmax (1.0, (double) p[P::haloBloom] * sampleRate));
    }
    // A released note's halo holds for one beat, between a quarter and a whole second.
    haloHoldTime = (float) (juce::jlimit (0.25, 1.0, 60.0 / juce::jmax (1.0, t.bpm)) * sampleRate);

    haloLevelNow = 0.0f;
    haloFreqNow = -1.0f;
}

void HaloStage::resetResonator() noexcept
{
    halo.reset();
    haloActive = false;
}

void HaloStage::silence() noexcept
{
    haloGate = false;
    haloOnset = 0.0f;
    haloSwell = 0.0f;
    haloBloomLevel = 0.0f;
    haloHold = 0.0f;
    resetResonator();
}

void HaloStage::beginBlock (bool recordAsBefore)
{
    // The halo's smoothers take their targets from the block record alone (takeSettings): with
    // the record the last block's and all of them resting at its start, `now` holds their values.
    if (recordAsBefore && nowResting)
        return;
    auto& s = haloSmooth;
    nowResting = true;
    for (auto* sm : { &s.amount, &s.on, &s.modLfo, &s.modFilter, &s.modEnv, &s.res, &s.tone, &s.width, &s.pitch })
        if (sm->isSmoothing())
            nowResting = false;
    if (nowResting)
        now = { s.amount.getTargetValue(), s.on.getTargetValue(), s.modLfo.getTargetValue(), s.modFilter.getTargetValue(),
                s.modEnv.getTargetValue(), s.res.getTargetValue(), s.tone.getTargetValue(), s.width.getTargetValue(),
                s.pitch.getTargetValue() };
}

void HaloStage::prepareSegment (const FilterView* filter, int n) noexcept
{
    // Whether the halo stays silent through the segment (see process: it does not run).
    const auto& s = haloSmooth;
    idleSegment = nowResting && ! (now.amount * now.on > 0.0f || (s.amount.getTargetValue() > 0.0f && s.on.getTargetValue() > 0.0f));
    // The post filter's coefficients follow the cutoff, which under an envelope or the LFO moves
    // at every sample: worked out for the whole segment side by side (the same values as one by
    // one) whenever the filter modulation may be in use and the halo may sound.
    postReady = ! idleSegment && (! nowResting || now.modFilter > 0.0f);
    if (postReady)
    {
        const float sr = (float) sampleRate;
        float g[RenderSegmentMax];
        for (int i = 0; i < n; ++i)
            g[i] = nolvdsp::tanPi (HaloPostFilter::corner (filter[i].finalCutoff, sr) / sr);
        for (int i = 0; i < n; ++i)
        {
            const float c1 = 1.0f / (1.0f + g[i] * (g[i] + HaloPostFilter::kDamp));
            const float c2 = g[i] * c1;
            postA1[i] = c1;
            postA2[i] = c2;
            postA3[i] = g[i] * c2;
        }
    }
    // The tone's follow target of each sample's cutoff, likewise.
    followTargets = ! nowResting || now.modLfo + now.modFilter + now.modEnv > 0.0f;
    if (followTargets)
        for (int i = 0; i < n; ++i)
            followTarget[i] = followOf (filter[i].finalCutoff);

    // A silent halo over the segment (see process: it does not run, its output and level are
    // 0): what moves in it, the bloom and the tone follow, steps through the segment here.
    if (idleSegment)
    {
        if (now.pitch != 0.0f && now.pitch != haloPitchLast)
        {
            haloPitchLast = now.pitch;
            haloPitchRatio = nolvdsp::fastExp2 (now.pitch / 12.0f);
        }
        bloomSteps (n);
        haloBloomLevel = bloomLevel();
        if (now.modLfo + now.modFilter + now.modEnv > 0.0f)
        {
            for (int i = 0; i < n; ++i)
            {
                if (haloFollowReady)
                {
                    haloFollow += (followTarget[i] - haloFollow) * haloFollowCoef;
                }
                else
                {
                    haloFollow = followTarget[i];
                    haloFollowReady = true;
                }
            }
        }
        else
        {
            haloFollowReady = false;
        }
        if (haloActive)
            resetResonator();
        post.startOver();
        haloOutL = haloOutR = 0.0f;
        haloLevelNow = 0.0f;
    }
}

// Bloom: 35 % within 8 ms of a note, swelling to full over the bloom time; after a release it
// holds for one beat and then falls over the bloom time.
void HaloStage::bloomStep() noexcept
{
    if (haloGate)
    {
        haloOnset = juce::jmin (1.0f, haloOnset + haloOnsetStep);
        haloSwell = juce::jmin (1.0f, haloSwell + haloBloomRate);
    }
    else if (haloHold > 0.0f)
    {
        haloHold -= 1.0f;
    }
    else
    {
        haloOnset = juce::jmax (0.0f, haloOnset - haloBloomRate);
        haloSwell = juce::jmax (0.0f, haloSwell - haloBloomRate);
    }
}

// n steps at once: a held note's bloom at full, a released one at rest, and a hold that lasts
// past the n samples stay where they are or count down by n (exact for the sample counts a hold
// has, far below 2^24); the rest step by step.
void HaloStage::bloomSteps (int n) noexcept
{
    if (haloGate ? haloOnset == 1.0f && haloSwell == 1.0f : haloHold <= 0.0f && haloOnset == 0.0f && haloSwell == 0.0f)
        return;
    if (! haloGate && haloHold >= (float) n && haloHold < 16777216.0f)
    {
        haloHold -= (float) n;
        return;
    }
    for (int i = 0; i < n; ++i)
        bloomStep();
}

float HaloStage::bloomLevel() const noexcept
{
    return haloOnset <= 0.0f
               ? 0.0f
               : nolvdsp::HaloResonator::smoothStep (haloOnset) * (0.35f + 0.65f * nolvdsp::HaloResonator::smoothStep (haloSwell));
}

void HaloStage::process (const VoiceSample& v, const FilterView& filter, int postIndex, int followIndex) noexcept
{
    auto& s = haloSmooth;
    if (! nowResting)
        now = { s.amount.getNextValue(), s.on.getNextValue(), s.modLfo.getNextValue(), s.modFilter.getNextValue(),
                s.modEnv.getNextValue(), s.res.getNextValue(), s.tone.getNextValue(), s.width.getNextValue(),
                s.pitch.getNextValue() };
    const float amount = now.amount;
    const float on = now.on;
    const float res = now.res;
    const float toneKnob = now.tone;
    const float width = now.width;
    const float mLfo = now.modLfo;
    const float mFilter = now.modFilter;
    const float mEnv = now.modEnv;
    const float pitch = now.pitch;

    // Pitch offset in semitones.
    float base = v.voiceBaseFreq;
    if (pitch != 0.0f)
    {
        if (pitch != haloPitchLast)
        {
            haloPitchLast = pitch;
            haloPitchRatio = nolvdsp::fastExp2 (pitch / 12.0f);
        }
        base *= haloPitchRatio;
    }

    bloomStep();
    haloBloomLevel = bloomLevel();

    const float a = amount * on;

    float mod = 1.0f, tone = toneKnob, wPre = 0.45822f, wVoice = 0.3f;
    if (mLfo + mFilter + mEnv > 0.0f)
    {
        const float lfoFactor = 1.0f - 0.5f * mLfo * v.lfoDepthNow * (1.0f - v.lfoSmoothed);
        const float envFactor = 1.0f - mEnv * (1.0f - juce::jlimit (0.0f, 1.0f, v.filterEnvLevel));
        mod = envFactor * lfoFactor;

        // The bank's tone follows the cutoff: +-1 over three octaves around 1 kHz.
        const float t = followIndex >= 0 ? followTarget[followIndex]
                                         : haloCache.follow.get (filter.finalCutoff, [] (float cutoff) { return followOf (cutoff); });
        if (haloFollowReady)
        {
            haloFollow += (t - haloFollow) * haloFollowCoef;
        }
        else
        {
            haloFollow = t;
            haloFollowReady = true;
        }
        tone = juce::jlimit (0.0f, 1.0f, toneKnob + haloFollow * mFilter);
        wPre = 0.45822f * (1.0f - mFilter);
        wVoice = 0.3f + 0.7f * mFilter;
    }
    else
    {
        haloFollowReady = false;
    }

    // Keep running while the amount or the switch fades in from zero.
    const bool run = a > 0.0f || (s.amount.getTargetValue() > 0.0f && s.on.getTargetValue() > 0.0f);
    if (! run)
    {
        if (haloActive)
            resetResonator();
        post.startOver();
        haloOutL = haloOutR = 0.0f;
        haloLevelNow = 0.0f;
        haloFreqNow = base;
        return;
    }

    haloActive = true;

    // Excited by the voice itself, following its amplitude envelope.
    const float excitation = (v.voicePreFilter * wPre + v.voiceSignal * wVoice) * v.voiceOutGain;

    float l = 0.0f, r = 0.0f;
    halo.process (excitation, base, haloRestart, res, tone, width, l, r);
    haloRestart = false;

    if (mFilter > 0.0f)
    {
        float pl = l, pr = r;
        if (postIndex >= 0)
            post.process (pl, pr, filter, postA1[postIndex], postA2[postIndex], postA3[postIndex]);
        else
            postFilter (pl, pr, filter);
        l += (pl - l) * mFilter;
        r += (pr - r) * mFilter;
    }

    const float gain = a * 6.5f * haloBloomLevel * mod;
    haloOutL = gain * l;
    haloOutR = gain * r;
    haloLevelNow = a * haloBloomLevel * mod;
    haloFreqNow = halo.fundamental();
}

void HaloStage::publish (nolvprocessor::EngineShared& shared)
{
    shared.haloLevelShown.store (juce::jlimit (0.0f, 1.0f, haloLevelNow), std::memory_order_relaxed);
    if (haloFreqNow > 0.0f)
        shared.haloFreqShown.store (haloFreqNow, std::memory_order_relaxed);
}

void HaloStage::snapSmoothers()
{
    auto& s = haloSmooth;
    for (auto* sm : { &s.amount, &s.on, &s.modLfo, &s.modFilter, &s.modEnv, &s.res, &s.tone, &s.width, &s.pitch })
        sm->setCurrentAndTargetValue (sm->getTargetValue());
}

// The bloom follows the voice's gate: a note from a silent halo restarts the resonator on its
// pitch; a release holds the halo for one beat before it falls.
void HaloStage::voiceGateOpened() noexcept
{
    if (haloOnset <= 0)
        haloRestart = true;
    haloGate = true;
}

void HaloStage::voiceGateClosed() noexcept
{
    haloGate = false;
    haloHold = haloHoldTime;
}

// The coefficients follow the cutoff; while it rests they stay as they are.
void HaloStage::postFilter (float& l, float& r, const FilterView& filter) noexcept
{
    const float sr = (float) sampleRate;
    const auto [a1, a2, a3] = haloCache.post.get (HaloPostFilter::corner (filter.finalCutoff, sr), [sr] (float corner)
    {
        const float g = nolvdsp::tanPi (corner / sr);
        const float c1 = 1.0f / (1.0f + g * (g + HaloPostFilter::kDamp));
        const float c2 = g * c1;
        return std::array<float, 3> { c1, c2, g * c2 };
    });
    post.process (l, r, filter, a1, a2, a3);
}
} // namespace nolvengine
