// The effect units in the user's order, the eight-band EQ and the output stage (scope ring,
// bass-mono high-pass on the side signal, soft clipper). Render thread.
#include "processor/engine/RenderEngine.h"
#include "processor/EngineShared.h"
#include "processor/dsp/EqualiserBlock.h"

using P = nolvparams::ParamId;

void RenderEngine::prepareEffects (double sr)
{
    prepareOutput (sr);
    prepareFx (sr);
    prepareEq (sr);
}

void RenderEngine::prepareOutput (double sr)
{
    outputStage.prepare (sr);
    for (auto& v : shared.scopeRing)
        v.store (0.0f, std::memory_order_relaxed);
    shared.scopeWrite.store (0, std::memory_order_relaxed);
}

void RenderEngine::runOutputStage (juce::AudioBuffer<float>& buffer, int numSamples, bool withEqBlock)
{
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    if (withEqBlock && right != nullptr)
    {
        // The EQ's resting block and the output stage's bass mono in one loop: the side filter's
        // recursion runs beside the bands' instead of after them. Sample by sample the same
        // steps as below: the scope gets the EQ's output as a mono sum (the mid signal), then
        // the bass mono, then the clipper over the block.
        int w = shared.scopeWrite.load (std::memory_order_relaxed);
        auto highPass = outputStage.bassMono;  // in registers through the loop
        eq.processBlockWith (left, right, numSamples, [&] (int i, float l, float r)
        {
            float mid;
            nolvdsp::OutputStage::monoBass (highPass, l, r, left[i], right[i], mid);
            shared.scopeRing[(size_t) w].store (mid, std::memory_order_relaxed);
            w = (w + 1) & 2047;
            shared.scopeWrite.store (w, std::memory_order_relaxed);
        });
        outputStage.bassMono = highPass;
        nolvdsp::OutputStage::clip (left, right, numSamples);
        return;
    }

    // The scope sees the EQ's output as a mono sum (the left sample on a one-channel block). The
    // write position is published after each sample's value, as the editor reads it.
    int w = shared.scopeWrite.load (std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        const float v = right != nullptr ? (left[i] + right[i]) * 0.5f : left[i];
        shared.scopeRing[(size_t) w].store (v, std::memory_order_relaxed);
        w = (w + 1) & 2047;
        shared.scopeWrite.store (w, std::memory_order_relaxed);
    }

    outputStage.process (left, right, numSamples);
}

void RenderEngine::prepareFx (double sr)
{
    nolvdsp::DelayUnit::Settings delay;
    delay.on = params[P::delayOn];
    delay.time = params[P::delayTime];
    delay.feedback = params[P::delayFb];
    delay.mix = params[P::delayMix];
    delay.pingPong = params[P::delayPingPong];
    delay.lowCut = params[P::delayLowCut];
    delay.highCut = params[P::delayHighCut];
    delay.bassMono = params[P::delayBassMono];
    fx.delay.prepare (sr, delay);

    nolvdsp::ChorusUnit::Settings chorus;
    chorus.on = params[P::chorusOn];
    chorus.rate = params[P::chorusRate];
    chorus.depth = params[P::chorusDepth];
    chorus.feedback = params[P::chorusFb];
    chorus.mix = params[P::chorusMix];
    chorus.bassMono = params[P::chorusBassMono];
    fx.chorus.prepare (sr, chorus);

    nolvdsp::DistortionUnit::Settings dist;
    dist.on = params[P::distOn];
    dist.drive = params[P::distDrive];
    dist.tone = params[P::distTone];
    dist.mix = params[P::distMix];
    dist.outDb = params[P::distOut];
    fx.distortion.prepare (sr, dist);

    nolvdsp::ReverbUnit::Settings reverb;
    reverb.on = params[P::reverbOn];
    reverb.preDelay = params[P::reverbPreDelay];
    reverb.lowCut = params[P::reverbLowCut];
    reverb.highCut = params[P::reverbHighCut];
    reverb.bassMono = params[P::reverbBassMono];
    fx.reverb.prepare (sr, reverb);

    nolvdsp::CompressorUnit::Settings comp;
    comp.on = params[P::compOn];
    comp.threshold = params[P::compThr];
    comp.ratio = params[P::compRatio];
    comp.makeup = params[P::compMakeup];
    comp.mix = params[P::compMix];
    fx.compressor.prepare (sr, comp);
}

void RenderEngine::fxIntake1 (const BlockParams& p, const BlockTransport& t)
{
    fx.delay.setBlockValues (nolvdsp::delayTimeForBlock (p[P::delayTime], p[P::delaySync], p[P::delayDiv], t.bpm),
                             p[P::delayPingPong]);
    fx.reverb.setBlockValues (p[P::reverb], p[P::reverbSize], p[P::reverbDamp]);
}

void RenderEngine::fxIntake2 (const BlockParams& p)
{
    fx.compressor.setRatioTarget (p[P::compRatio]);
}


void RenderEngine::fxBlockUpdate (const BlockParams& p)
{
    fx.distortion.updateTone (p[P::distTone]);

    nolvdsp::CompressorUnit::Settings comp;
    comp.threshold = p[P::compThr];
    comp.ratio = p[P::compRatio];
    comp.attack = p[P::compAtk];
    comp.release = p[P::compRel];
    fx.compressor.blockUpdate (comp, sampleRate);
}

void RenderEngine::fxIntake3 (const BlockParams& p)
{
    fx.delay.setOnTarget (p[P::delayOn]);
    fx.chorus.setOnTarget (p[P::chorusOn]);
    fx.distortion.setOnTarget (p[P::distOn]);
    fx.reverb.setOnTarget (p[P::reverbOn]);
    fx.compressor.setOnTarget (p[P::compOn]);

    nolvdsp::DistortionUnit::Settings dist;
    dist.mix = p[P::distMix];
    dist.drive = p[P::distDrive];
    fx.distortion.setTargets (dist);

    nolvdsp::DelayUnit::Settings delay;
    delay.mix = p[P::delayMix];
    delay.feedback = p[P::delayFb];
    delay.lowCut = p[P::delayLowCut];
    delay.highCut = p[P::delayHighCut];
    delay.bassMono = p[P::delayBassMono];
    fx.delay.setTargets (delay);

    nolvdsp::ChorusUnit::Settings chorus;
    chorus.mix = p[P::chorusMix];
    chorus.rate = p[P::chorusRate];
    chorus.depth = p[P::chorusDepth];
    chorus.feedback = p[P::chorusFb];
    chorus.bassMono = p[P::chorusBassMono];
    fx.chorus.setTargets (chorus);

    nolvdsp::ReverbUnit::Settings reverb;
    reverb.lowCut = p[P::reverbLowCut];
    reverb.highCut = p[P::reverbHighCut];
    reverb.preDelay = p[P::reverbPreDelay];
    reverb.bassMono = p[P::reverbBassMono];
    fx.reverb.setTargets (reverb);

    fx.distortion.setOutputGainTarget (p[P::distOut]);

    nolvdsp::CompressorUnit::Settings comp;
    comp.makeup = p[P::compMakeup];
    comp.mix = p[P::compMix];
    fx.compressor.setTargets (comp);
}

void RenderEngine::prepareEq (double sr)
{
    // Band coefficients (and so eqBands) carry over: the graph stays as it was until the first
    // block takes the settings again.
    eq.prepare (sr);
}

void RenderEngine::eqUpdate()
{
    using nolvparams::eqBandParam;
    for (int b = 0; b < nolvdsp::EQ8::kNumBands; ++b)
        eq.updateBand (b,
                       params[eqBandParam (P::eqFreq0, b)],
                       params[eqBandParam (P::eqGain0, b)],
                       params[eqBandParam (P::eqQ0, b)],
                       (int) params[eqBandParam (P::eqMode0, b)],
                       params[eqBandParam (P::eqOn0, b)] > 0.5f);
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

    // One published copy per block for the editor's graph.
    for (size_t b = 0; b < (size_t) nolvdsp::EQ8::kNumBands; ++b)
    {
        const auto& f = eq.bands[b].left;
        shared.eqBands[b].store (f.b0, f.b1, f.b2, f.a1, f.a2);
    }
    return leftToOutput;
}
