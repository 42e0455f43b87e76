// The five effect units, run in the user's order.
#include "processor/PluginProcessor.h"

using P = nolvparams::ParamId;

// Settings reach the five units in stages: prepareFx gives them the sample rate and start values
// from params, the intake methods and fxBlockUpdate then pass on values from the block's
// parameters, and runEffects processes the audio. A Settings struct is filled just with the fields
// its call is meant to carry, so a new parameter has to be added at the stage that delivers it.
void NolvBassSynthAudioProcessor::prepareFx (double sr, int)
{
    nolvfx::DelayUnit::Settings delay;
    delay.on = params[P::delayOn];
    delay.time = params[P::delayTime];
    delay.feedback = params[P::delayFb];
    delay.mix = params[P::delayMix];
    delay.pingPong = params[P::delayPingPong];
    delay.lowCut = params[P::delayLowCut];
    delay.highCut = params[P::delayHighCut];
    delay.bassMono = params[P::delayBassMono];
    fx.delay.prepare (sr, delay);

    nolvfx::ChorusUnit::Settings chorus;
    chorus.on = params[P::chorusOn];
    chorus.rate = params[P::chorusRate];
    chorus.depth = params[P::chorusDepth];
    chorus.feedback = params[P::chorusFb];
    chorus.mix = params[P::chorusMix];
    chorus.bassMono = params[P::chorusBassMono];
    fx.chorus.prepare (sr, chorus);

    nolvfx::DistortionUnit::Settings dist;
    dist.on = params[P::distOn];
    dist.drive = params[P::distDrive];
    dist.tone = params[P::distTone];
    dist.mix = params[P::distMix];
    dist.outDb = params[P::distOut];
    fx.distortion.prepare (sr, dist);

    nolvfx::ReverbUnit::Settings reverb;
    reverb.on = params[P::reverbOn];
    reverb.preDelay = params[P::reverbPreDelay];
    reverb.lowCut = params[P::reverbLowCut];
    reverb.highCut = params[P::reverbHighCut];
    reverb.bassMono = params[P::reverbBassMono];
    fx.reverb.prepare (sr, reverb);

    nolvfx::CompressorUnit::Settings comp;
    comp.on = params[P::compOn];
    comp.threshold = params[P::compThr];
    comp.ratio = params[P::compRatio];
    comp.makeup = params[P::compMakeup];
    comp.mix = params[P::compMix];
    fx.compressor.prepare (sr, comp);
}

void NolvBassSynthAudioProcessor::fxIntake1 (const BlockParams& p, const BlockTransport& t)
{
    // Free time, sync switch, division and tempo are resolved to one delay time here, so a tempo
    // change reaches the delay through this call and not through setTargets.
    fx.delay.setBlockValues (nolvfx::delayTimeForBlock (p[P::delayTime], p[P::delaySync], p[P::delayDiv], t.bpm),
                             p[P::delayPingPong]);
    fx.reverb.setBlockValues (p[P::reverb], p[P::reverbSize], p[P::reverbDamp]);
}

void NolvBassSynthAudioProcessor::fxIntake2 (const BlockParams& p)
{
    fx.compressor.setRatioTarget (p[P::compRatio]);
}

void NolvBassSynthAudioProcessor::compThrTarget (const BlockParams& p)
{
    fx.compressor.setThresholdTarget (p[P::compThr]);
}

void NolvBassSynthAudioProcessor::fxBlockUpdate (const BlockParams& p)
{
    fx.distortion.updateTone (p[P::distTone]);

    // Carries the detector side of the compressor: threshold, ratio, attack and release. Makeup
    // and mix are left unset here and travel through setTargets in fxIntake3.
    nolvfx::CompressorUnit::Settings comp;
    comp.threshold = p[P::compThr];
    comp.ratio = p[P::compRatio];
    comp.attack = p[P::compAtk];
    comp.release = p[P::compRel];
    fx.compressor.blockUpdate (comp, sampleRate);
}

void NolvBassSynthAudioProcessor::fxIntake3 (const BlockParams& p)
{
    fx.delay.setOnTarget (p[P::delayOn]);
    fx.chorus.setOnTarget (p[P::chorusOn]);
    fx.distortion.setOnTarget (p[P::distOn]);
    fx.reverb.setOnTarget (p[P::reverbOn]);
    fx.compressor.setOnTarget (p[P::compOn]);

    // Tone and output level are missing from this struct on purpose of the split: tone goes
    // through updateTone in fxBlockUpdate, output level through setOutputGainTarget below.
    nolvfx::DistortionUnit::Settings dist;
    dist.mix = p[P::distMix];
    dist.drive = p[P::distDrive];
    fx.distortion.setTargets (dist);

    // Delay time and ping-pong are not set here, because fxIntake1 hands them over with
    // setBlockValues.
    nolvfx::DelayUnit::Settings delay;
    delay.mix = p[P::delayMix];
    delay.feedback = p[P::delayFb];
    delay.lowCut = p[P::delayLowCut];
    delay.highCut = p[P::delayHighCut];
    delay.bassMono = p[P::delayBassMono];
    fx.delay.setTargets (delay);

    nolvfx::ChorusUnit::Settings chorus;
    chorus.mix = p[P::chorusMix];
    chorus.rate = p[P::chorusRate];
    chorus.depth = p[P::chorusDepth];
    chorus.feedback = p[P::chorusFb];
    chorus.bassMono = p[P::chorusBassMono];
    fx.chorus.setTargets (chorus);

    // Reverb amount, size and damping likewise come from fxIntake1; this struct holds the cuts,
    // pre-delay and bass mono.
    nolvfx::ReverbUnit::Settings reverb;
    reverb.lowCut = p[P::reverbLowCut];
    reverb.highCut = p[P::reverbHighCut];
    reverb.preDelay = p[P::reverbPreDelay];
    reverb.bassMono = p[P::reverbBassMono];
    fx.reverb.setTargets (reverb);

    fx.distortion.setOutputGainTarget (p[P::distOut]);

    nolvfx::CompressorUnit::Settings comp;
    comp.makeup = p[P::compMakeup];
    comp.mix = p[P::compMix];
    fx.compressor.setTargets (comp);
}

void NolvBassSynthAudioProcessor::runEffects (juce::AudioBuffer<float>& buffer, int numSamples, int order)
{
    // The order value is passed through unchecked, and scratchBuffer is lent to the chain for the
    // call, so its contents must not be relied on afterwards.
    fx.process (buffer, numSamples, order, fxMeters, scratchBuffer);
}

void NolvBassSynthAudioProcessor::snapFxSmoothers()
{
    fx.snapSmoothers();
}
