// The five effect units, run in the user's order.
#include "processor/PluginProcessor.h"

void NolvBassSynthAudioProcessor::prepareFx (double sr, int)
{
    nolvfx::DelayUnit::Settings delay;
    delay.on = raw ("delayOn");
    delay.time = raw ("delayTime");
    delay.feedback = raw ("delayFb");
    delay.mix = raw ("delayMix");
    delay.pingPong = raw ("delayPingPong");
    delay.lowCut = delayLowCutRaw.load();
    delay.highCut = delayHighCutRaw.load();
    delay.bassMono = delayBassMonoRaw.load();
    fx.delay.prepare (sr, delay);

    nolvfx::ChorusUnit::Settings chorus;
    chorus.on = raw ("chorusOn");
    chorus.rate = raw ("chorusRate");
    chorus.depth = raw ("chorusDepth");
    chorus.feedback = raw ("chorusFb");
    chorus.mix = raw ("chorusMix");
    chorus.bassMono = chorusBassMonoRaw.load();
    fx.chorus.prepare (sr, chorus);

    nolvfx::DistortionUnit::Settings dist;
    dist.on = raw ("distOn");
    dist.drive = raw ("distDrive");
    dist.tone = raw ("distTone");
    dist.mix = raw ("distMix");
    dist.outDb = distOutRaw.load();
    fx.distortion.prepare (sr, dist);

    nolvfx::ReverbUnit::Settings reverb;
    reverb.on = raw ("reverbOn");
    reverb.preDelay = reverbPreDelayRaw.load();
    reverb.lowCut = reverbLowCutRaw.load();
    reverb.highCut = reverbHighCutRaw.load();
    reverb.bassMono = reverbBassMonoRaw.load();
    fx.reverb.prepare (sr, reverb);

    nolvfx::CompressorUnit::Settings comp;
    comp.on = raw ("compOn");
    comp.threshold = raw ("compThr");
    comp.ratio = raw ("compRatio");
    comp.makeup = raw ("compMakeup");
    comp.mix = compMixRaw.load();
    fx.compressor.prepare (sr, comp);
}

void NolvBassSynthAudioProcessor::fxIntake1 (const BlockParams& p, const BlockTransport& t)
{
    fx.delay.setBlockValues (nolvfx::delayTimeForBlock (p.delayTime, p.delaySync, p.delayDiv, t.bpm),
                             p.delayPingPong);
    fx.reverb.setBlockValues (p.reverb, p.reverbSize, p.reverbDamp);
}

void NolvBassSynthAudioProcessor::fxIntake2 (const BlockParams& p)
{
    fx.compressor.setRatioTarget (p.compRatio);
}

void NolvBassSynthAudioProcessor::compThrTarget (const BlockParams& p)
{
    fx.compressor.setThresholdTarget (p.compThr);
}

void NolvBassSynthAudioProcessor::fxBlockUpdate (const BlockParams& p)
{
    fx.distortion.updateTone (p.distTone);

    nolvfx::CompressorUnit::Settings comp;
    comp.threshold = p.compThr;
    comp.ratio = p.compRatio;
    comp.attack = p.compAtk;
    comp.release = p.compRel;
    fx.compressor.blockUpdate (comp, sampleRate);
}

void NolvBassSynthAudioProcessor::fxIntake3 (const BlockParams& p)
{
    fx.delay.setOnTarget (p.delayOn);
    fx.chorus.setOnTarget (p.chorusOn);
    fx.distortion.setOnTarget (p.distOn);
    fx.reverb.setOnTarget (p.reverbOn);
    fx.compressor.setOnTarget (p.compOn);

    nolvfx::DistortionUnit::Settings dist;
    dist.mix = p.distMix;
    dist.drive = p.distDrive;
    fx.distortion.setTargets (dist);

    nolvfx::DelayUnit::Settings delay;
    delay.mix = p.delayMix;
    delay.feedback = p.delayFb;
    delay.lowCut = p.delayLowCut;
    delay.highCut = p.delayHighCut;
    delay.bassMono = p.delayBassMono;
    fx.delay.setTargets (delay);

    nolvfx::ChorusUnit::Settings chorus;
    chorus.mix = p.chorusMix;
    chorus.rate = p.chorusRate;
    chorus.depth = p.chorusDepth;
    chorus.feedback = p.chorusFb;
    chorus.bassMono = p.chorusBassMono;
    fx.chorus.setTargets (chorus);

    nolvfx::ReverbUnit::Settings reverb;
    reverb.lowCut = p.reverbLowCut;
    reverb.highCut = p.reverbHighCut;
    reverb.preDelay = p.reverbPreDelay;
    reverb.bassMono = p.reverbBassMono;
    fx.reverb.setTargets (reverb);

    fx.distortion.setOutputGainTarget (p.distOut);

    nolvfx::CompressorUnit::Settings comp;
    comp.makeup = p.compMakeup;
    comp.mix = p.compMix;
    fx.compressor.setTargets (comp);
}

void NolvBassSynthAudioProcessor::runEffects (juce::AudioBuffer<float>& buffer, int numSamples, int order)
{
    fx.process (buffer, numSamples, order, fxMeters, scratchBuffer);
}

void NolvBassSynthAudioProcessor::snapFxSmoothers()
{
    fx.snapSmoothers();
}
