// The effect units in the user's order, the eight-band EQ and the output stage (scope ring,
// bass-mono high-pass on the side signal, soft clipper). Render thread.
#include "processor/engine/RenderEngine.h"
#include "processor/EngineShared.h"
#include "processor/dsp/EqualiserBlock.h"
#include "processor/dsp/FxSilence.h"

#include <cstring>
#include <type_traits>

namespace nolvengine
{
using P = nolvparams::ParamId;

void RenderEngine::forgetHandedOver() noexcept
{
    fxHandedOverValid = eqHandedOverValid = eqShownValid = recordValid = false;
    fx.forgetKeptValues();
    voice.forgetRestingValues();
    halo.forgetRestingValues();
}

void RenderEngine::prepareEffects (double sr)
{
    forgetHandedOver();
    prepareOutput (sr);
    prepareFx (sr);
    prepareEq (sr);
}

void RenderEngine::prepareOutput (double sr)
{
    outputStage.prepare (sr);
    outputSilence.forget();
    for (auto& v : shared.scopeRing)
        v.store (0.0f, std::memory_order_relaxed);
    shared.scopeWrite.store (0, std::memory_order_relaxed);
    scopePlusZeros = (int) shared.scopeRing.size();
}

void RenderEngine::runOutputStage (juce::AudioBuffer<float>& buffer, int numSamples, bool withEqBlock)
{
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    // Resting silent (FxSilence.h): a block of +0 through an EQ resting at +0 and an output stage
    // at +0 comes out as +0 and leaves them so; only the scope hears it (the plain path's scope
    // loop below, which gives it +0). The watch counts only blocks the EQ rests through, which it
    // leaves to this step: the block is still the EQ's input here.
    const auto heard = withEqBlock ? outputSilence.hear (left, right, numSamples, fx.inLongSilence())
                                   : nolvdsp::SilenceWatch::Heard { numSamples, false, false };
    const bool silent = skipsSilence && heard.plusZero && outputSilence.silent();

    if (withEqBlock && right != nullptr && ! silent)
    {
        // The EQ's resting block and the output stage's bass mono in one loop: the side filter's
        // recursion runs beside the bands' instead of after them. Sample by sample the same
        // steps as below: the scope gets the EQ's output as a mono sum (the mid signal), then
        // the bass mono, then the clipper over the block.
        int w = shared.scopeWrite.load (std::memory_order_relaxed);
        auto highPass = outputStage.bassMonoFilter();  // in registers through the loop
        eq.processBlockWith (left, right, numSamples, [&] (int i, float l, float r)
        {
            float mid;
            nolvdsp::OutputStage::monoBass (highPass, l, r, left[i], right[i], mid);
            shared.scopeRing[(size_t) w].store (mid, std::memory_order_relaxed);
            w = (w + 1) & 2047;
            shared.scopeWrite.store (w, std::memory_order_release);
        });
        outputStage.carryOn (highPass);
        outputStage.clip (left, right, numSamples);
        scopePlusZeros = 0;
        outputSilence.after (heard, std::tie (eq, outputStage));
        return;
    }

    // The scope sees the EQ's output as a mono sum (the left sample on a one-channel block). The
    // write position is published after each sample's value (release), and the editor reads it
    // first (acquire): the samples behind it are the ones written. A silent block gives it +0:
    // once the whole ring holds +0, only the position moves on.
    const int ringLength = (int) shared.scopeRing.size();
    if (silent && scopePlusZeros >= ringLength)
    {
        const int w = shared.scopeWrite.load (std::memory_order_relaxed);
        shared.scopeWrite.store ((w + numSamples) & (ringLength - 1), std::memory_order_release);
        ++silentOutputBlocks;
        return;
    }
    int w = shared.scopeWrite.load (std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        const float v = right != nullptr ? (left[i] + right[i]) * 0.5f : left[i];
        shared.scopeRing[(size_t) w].store (v, std::memory_order_relaxed);
        w = (w + 1) & 2047;
        shared.scopeWrite.store (w, std::memory_order_release);
    }

    if (silent)
    {
        scopePlusZeros = std::min (scopePlusZeros + numSamples, ringLength);
        ++silentOutputBlocks;
        return;
    }
    scopePlusZeros = 0;
    outputStage.process (left, right, numSamples);
    outputSilence.after (heard, std::tie (eq, outputStage));   // the EQ moved in this block (or hears one channel)
}

// The one place the effect units' settings are made from the parameters: at prepare from their
// values then (the delay's time as set), per block from the block record with the delay's time
// synchronised to the tempo.
nolvdsp::FxChain::Settings RenderEngine::fxSettingsOf (const nolvprocessor::BlockParams& p)
{
    nolvdsp::FxChain::Settings s;
    auto& delay = s.delay;
    delay.on = p[P::delayOn];
    delay.time = p[P::delayTime];
    delay.feedback = p[P::delayFb];
    delay.mix = p[P::delayMix];
    delay.pingPong = p[P::delayPingPong];
    delay.cuts.lowCut = p[P::delayLowCut];
    delay.cuts.highCut = p[P::delayHighCut];
    delay.cuts.bassMono = p[P::delayBassMono];

    auto& chorus = s.chorus;
    chorus.on = p[P::chorusOn];
    chorus.rate = p[P::chorusRate];
    chorus.depth = p[P::chorusDepth];
    chorus.feedback = p[P::chorusFb];
    chorus.mix = p[P::chorusMix];
    chorus.bassMono = p[P::chorusBassMono];

    auto& dist = s.distortion;
    dist.on = p[P::distOn];
    dist.drive = p[P::distDrive];
    dist.tone = p[P::distTone];
    dist.mix = p[P::distMix];
    dist.outDb = p[P::distOut];

    auto& reverb = s.reverb;
    reverb.on = p[P::reverbOn];
    reverb.amount = p[P::reverb];
    reverb.size = p[P::reverbSize];
    reverb.damp = p[P::reverbDamp];
    reverb.preDelay = p[P::reverbPreDelay];
    reverb.cuts.lowCut = p[P::reverbLowCut];
    reverb.cuts.highCut = p[P::reverbHighCut];
    reverb.cuts.bassMono = p[P::reverbBassMono];

    auto& comp = s.compressor;
    comp.on = p[P::compOn];
    comp.threshold = p[P::compThr];
    comp.ratio = p[P::compRatio];
    comp.attack = p[P::compAtk];
    comp.release = p[P::compRel];
    comp.makeup = p[P::compMakeup];
    comp.mix = p[P::compMix];
    return s;
}

nolvdsp::ProcessSpec RenderEngine::spec (double sr) const noexcept
{
    nolvdsp::ProcessSpec s (sr);
    s.endsTails = endsTails;
    return s;
}

void RenderEngine::prepareFx (double sr)
{
    fx.prepare (spec (sr), fxSettingsOf (nolvprocessor::BlockParams::of (params)));
}

// Nothing of the units runs between the block's intake and the end of the voice's samples, so
// their settings are taken here, once, just before the units run.
void RenderEngine::fxTake (const nolvprocessor::BlockParams& p, const nolvprocessor::BlockTransport& t)
{
    fxTakenBpm = t.bpm;
    auto s = fxSettingsOf (p);
    s.delay.time = nolvdsp::delayTimeForBlock (p[P::delayTime], p[P::delaySync], p[P::delayDiv], t.bpm);
    // Compared bit for bit (the settings are floats only): a changed value always counts.
    static_assert (sizeof (s) % sizeof (float) == 0 && std::is_trivially_copyable_v<nolvdsp::FxChain::Settings>);
    if (fxHandedOverValid && std::memcmp (&s, &fxHandedOver, sizeof s) == 0)
        return;
    fx.take (s, shared.fxMeters);
    fxHandedOver = s;
    fxHandedOverValid = true;
    ++handOvers.fx;
}

void RenderEngine::prepareEq (double sr)
{
    // Band coefficients (and so eqBands) carry over: the graph stays as it was until the first
    // block takes the settings again.
    eq.prepare (sr);
}

void RenderEngine::eqUpdate (const nolvprocessor::BlockParams& p)
{
    using nolvparams::eqBandParam;
    std::array<float, kEqValues> v;
    for (int b = 0; b < nolvdsp::Eq8::kNumBands; ++b)
    {
        float* band = v.data() + 5 * b;
        band[0] = p[eqBandParam (P::eqFreq0, b)];
        band[1] = p[eqBandParam (P::eqGain0, b)];
        band[2] = p[eqBandParam (P::eqQ0, b)];
        band[3] = p[eqBandParam (P::eqMode0, b)];
        band[4] = p[eqBandParam (P::eqOn0, b)];
    }
    // A band given its last values again keeps every target and its mode: nothing to do.
    if (eqHandedOverValid && std::memcmp (v.data(), eqHandedOver.data(), sizeof v) == 0)
        return;
    for (int b = 0; b < nolvdsp::Eq8::kNumBands; ++b)
    {
        const float* band = v.data() + 5 * b;
        eq.updateBand (b, band[0], band[1], band[2], (int) band[3], band[4] > 0.5f);
    }
    eqHandedOver = v;
    eqHandedOverValid = true;
    ++handOvers.eq;
}

bool RenderEngine::runEq (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (buffer.getNumChannels() < 1)
        return false;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    // Decided here, once: the per-sample path below can end a ramp, after which the EQ rests.
    const bool leftToOutput = right != nullptr && eq.resting();
    if (! leftToOutput)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            float l = left[i];
            float r = right != nullptr ? right[i] : l;
            eq.process (l, r);
            left[i] = l;
            if (right != nullptr)
                right[i] = r;
        }
    }

    // A published copy for the editor's graph in a block after anything could have moved the
    // coefficients (a resting EQ keeps them).
    if (! eqShownValid || eq.changeCount() != eqShownAt)
    {
        for (size_t b = 0; b < (size_t) nolvdsp::Eq8::kNumBands; ++b)
        {
            const auto f = eq.coefficients ((int) b);
            shared.eqBands[b].store (f.b0, f.b1, f.b2, f.a1, f.a2);
        }
        eqShownAt = eq.changeCount();
        eqShownValid = true;
        ++handOvers.eqShown;
    }
    return leftToOutput;
}
} // namespace nolvengine
