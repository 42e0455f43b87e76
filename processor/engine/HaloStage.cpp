// The halo stage: the eight-partial resonator after the amplitude stage, with its bloom envelope,
// its modulation by the LFO, the filter cutoff and the filter envelope, and its display values.
// Render thread.
#include "processor/engine/HaloStage.h"
#include "processor/EngineShared.h"
#include "processor/engine/FilterStage.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define NOLV_HALO_POST_SSE2 1
#endif

using P = nolvparams::ParamId;

namespace
{
inline float haloSwitch (float v) noexcept { return v > 0.5f ? 1.0f : 0.0f; }
} // namespace

HaloStage::HaloStage (const ParamCache& paramCache) : params (paramCache) {}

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
    haloPostReady = false;
    clearPostState();

    haloOutL = haloOutR = 0.0f;
    haloLevelNow = 0.0f;
    haloFreqNow = -1.0f;
    haloCache = {};
}

void HaloStage::intake2 (const BlockParams& p, const BlockTransport& t)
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

void HaloStage::beginBlock()
{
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
    // The post filter's coefficients follow the cutoff, which under an envelope or the LFO moves
    // at every sample: worked out for the whole segment side by side (the same values as one by
    // one) whenever the filter modulation may be in use.
    postReady = ! nowResting || now.modFilter > 0.0f;
    if (postReady)
    {
        const float sr = (float) sampleRate;
        float g[RenderSegmentMax];
        for (int i = 0; i < n; ++i)
            g[i] = nolvdsp::tanPi (postCorner (filter[i].finalCutoff, sr) / sr);
        for (int i = 0; i < n; ++i)
        {
            const float c1 = 1.0f / (1.0f + g[i] * (g[i] + kPostDamp));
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
}

void HaloStage::processSegment (const VoiceSample* v, const FilterView* filter, float* outL, float* outR, int n) noexcept
{
    prepareSegment (filter, n);
    for (int i = 0; i < n; ++i)
    {
        processAt (v[i], filter[i], i);
        outL[i] = haloOutL;
        outR[i] = haloOutR;
    }
    segmentDone();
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

    // Bloom: 35 % within 8 ms of a note, swelling to full over the bloom time; after a release it
    // holds for one beat and then falls over the bloom time.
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
    haloBloomLevel = haloOnset <= 0.0f
                         ? 0.0f
                         : nolvdsp::HaloResonator::smoothStep (haloOnset) * (0.35f + 0.65f * nolvdsp::HaloResonator::smoothStep (haloSwell));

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
        haloPostReady = false;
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
            postFilterWith (pl, pr, filter, postA1[postIndex], postA2[postIndex], postA3[postIndex]);
        else
            postFilter (pl, pr, filter);
        l += (pl - l) * mFilter;
        r += (pr - r) * mFilter;
    }

    const float gain = a * 6.5f * haloBloomLevel * mod;
    haloOutL = gain * l;
    haloOutR = gain * r;
    haloLevelNow = a * haloBloomLevel * mod;
    haloFreqNow = halo.freq;
}

// The halo follows the voice filter: a two- or four-pole low- or high-pass at twice the cutoff,
// chosen like the ladder, and crossfaded like the ladder while it changes mode.
void HaloStage::postFilter (float& l, float& r, const FilterView& filter) noexcept
{
    const float sr = (float) sampleRate;
    // The coefficients follow the cutoff; while it rests they stay as they are.
    const auto [a1, a2, a3] = haloCache.post.get (postCorner (filter.finalCutoff, sr), [sr] (float corner)
    {
        const float g = nolvdsp::tanPi (corner / sr);
        const float c1 = 1.0f / (1.0f + g * (g + kPostDamp));
        const float c2 = g * c1;
        return std::array<float, 3> { c1, c2, g * c2 };
    });
    postFilterWith (l, r, filter, a1, a2, a3);
}

void HaloStage::clearPostState() noexcept
{
    std::memset (haloPostIc1, 0, sizeof (haloPostIc1));
    std::memset (haloPostIc2, 0, sizeof (haloPostIc2));
}

void HaloStage::postFilterWith (float& l, float& r, const FilterView& filter, float a1, float a2, float a3) noexcept
{
    if (! haloPostReady)
    {
        clearPostState();
        haloPostReady = true;
    }
    constexpr float k = kPostDamp;

    auto select = [&filter] (bool fadingOne, float lp1, float lp2, float hp1, float hp2) noexcept
    {
        const bool four = filter.fourPole (fadingOne);
        return filter.lowPass (fadingOne) ? (four ? lp2 : lp1) : (four ? hp2 : hp1);
    };

    // The two channels' three sections: the first section's left and right side by side, then
    // the second's and the third's left and right, each lane the steps of svfStep.
    float lp1[2], lp2[2], hp1[2], hp2[2];
#if NOLV_HALO_POST_SSE2
    {
        const __m128 c1 = _mm_set1_ps (a1), c2 = _mm_set1_ps (a2), c3 = _mm_set1_ps (a3);
        const __m128 two = _mm_set1_ps (2.0f), damp = _mm_set1_ps (k);
        const __m128 tiny = _mm_set1_ps (1.0e-18f), magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        auto section = [&] (__m128 u, int at, __m128& bp, __m128& lp) noexcept
        {
            const __m128 s1 = _mm_load_ps (haloPostIc1[at]), s2 = _mm_load_ps (haloPostIc2[at]);
            const __m128 e = _mm_sub_ps (u, s2);
            bp = _mm_add_ps (_mm_mul_ps (c1, s1), _mm_mul_ps (c2, e));
            lp = _mm_add_ps (_mm_add_ps (s2, _mm_mul_ps (c2, s1)), _mm_mul_ps (c3, e));
            const __m128 n1 = _mm_sub_ps (_mm_mul_ps (two, bp), s1);
            const __m128 n2 = _mm_sub_ps (_mm_mul_ps (two, lp), s2);
            _mm_store_ps (haloPostIc1[at], _mm_andnot_ps (_mm_cmplt_ps (_mm_and_ps (n1, magnitude), tiny), n1));
            _mm_store_ps (haloPostIc2[at], _mm_andnot_ps (_mm_cmplt_ps (_mm_and_ps (n2, magnitude), tiny), n2));
        };
        const __m128 u = _mm_setr_ps (l, r, 0.0f, 0.0f);
        __m128 bp, lp;
        section (u, 0, bp, lp);
        const __m128 high = _mm_sub_ps (_mm_sub_ps (u, _mm_mul_ps (damp, bp)), lp);
        // Second section on the low-pass (lanes 0, 1), third on the high-pass (lanes 2, 3).
        const __m128 u2 = _mm_movelh_ps (lp, high);
        __m128 bp2, lp2v;
        section (u2, 1, bp2, lp2v);
        const __m128 high2 = _mm_sub_ps (_mm_sub_ps (u2, _mm_mul_ps (damp, bp2)), lp2v);
        alignas (16) float a[4], b[4], c[4];
        _mm_store_ps (a, u2);      // lp1 left, right; hp1 left, right
        _mm_store_ps (b, lp2v);    // lp2 left, right
        _mm_store_ps (c, high2);   // hp2 left, right in lanes 2, 3
        for (int ch = 0; ch < 2; ++ch)
        {
            lp1[ch] = a[ch];
            hp1[ch] = a[2 + ch];
            lp2[ch] = b[ch];
            hp2[ch] = c[2 + ch];
        }
    }
#else
    {
        const float u[2] = { l, r };
        for (int c = 0; c < 2; ++c)
        {
            const auto s1 = nolvdsp::HaloResonator::svfStep (u[c], a1, a2, a3, haloPostIc1[0][c], haloPostIc2[0][c]);
            lp1[c] = s1.lp;
            hp1[c] = u[c] - k * s1.bp - s1.lp;
        }
        for (int c = 0; c < 2; ++c)
        {
            const auto s2 = nolvdsp::HaloResonator::svfStep (lp1[c], a1, a2, a3, haloPostIc1[1][c], haloPostIc2[1][c]);
            lp2[c] = s2.lp;
            const auto s3 = nolvdsp::HaloResonator::svfStep (hp1[c], a1, a2, a3, haloPostIc1[1][2 + c], haloPostIc2[1][2 + c]);
            hp2[c] = hp1[c] - k * s3.bp - s3.lp;
        }
    }
#endif

    float y[2];
    for (int c = 0; c < 2; ++c)
        y[c] = select (false, lp1[c], lp2[c], hp1[c], hp2[c]);
    if (filter.ladderFade < 1.0f)
    {
        const double quarterTurns = 0.25 * (double) filter.ladderFade;
        const float sn = nolvdsp::sin2Pi (quarterTurns), cs = nolvdsp::cos2Pi (quarterTurns);
        for (int c = 0; c < 2; ++c)
            y[c] = y[c] * sn + select (true, lp1[c], lp2[c], hp1[c], hp2[c]) * cs;
    }
    l = y[0];
    r = y[1];
}

void HaloStage::publish (EngineShared& shared)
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
