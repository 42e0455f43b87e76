#pragma once
// The five effect units, run one after the other over a whole block in the order of the order
// word. Every unit runs whether it is switched on or not; its on amount only fades its output.
#include "processor/dsp/Chorus.h"
#include "processor/dsp/Compressor.h"
#include "processor/dsp/Delay.h"
#include "processor/dsp/Distortion.h"
#include "processor/FxOrder.h"
#include "processor/dsp/ReverbUnit.h"

namespace nolvdsp
{
struct FxChain
{
    DelayUnit delay;
    ChorusUnit chorus;
    DistortionUnit distortion;
    ReverbUnit reverb;
    CompressorUnit compressor;

    // Every unit's settings, made once per block from the block record (and once at prepare).
    struct Settings
    {
        DelayUnit::Settings delay;
        ChorusUnit::Settings chorus;
        DistortionUnit::Settings distortion;
        ReverbUnit::Settings reverb;
        CompressorUnit::Settings compressor;
    };

    // Sizes the lines (may allocate) and jumps every smoother to its setting.
    void prepare (double sampleRate, const Settings& s)
    {
        delay.prepare (sampleRate, s.delay);
        chorus.prepare (sampleRate, s.chorus);
        distortion.prepare (sampleRate, s.distortion);
        reverb.prepare (sampleRate, s.reverb);
        compressor.prepare (sampleRate, s.compressor);
    }

    // Once per block, before the units run.
    void take (const Settings& s) noexcept
    {
        delay.take (s.delay);
        chorus.take (s.chorus);
        distortion.take (s.distortion);
        reverb.take (s.reverb);
        compressor.take (s.compressor);
    }

    // Chunks that wrote smoothed values, over the five units (tests), and forgetting them all: the
    // next chunk of each unit writes its values afresh.
    uint64_t valueFills() noexcept
    {
        return delay.valueFills() + chorus.valueFills() + distortion.valueFills() + reverb.valueFills()
               + compressor.valueFills();
    }

    void forgetValues() noexcept
    {
        delay.forgetValues();
        chorus.forgetValues();
        distortion.forgetValues();
        reverb.forgetValues();
        compressor.forgetValues();
    }

    void snapSmoothers() noexcept
    {
        delay.snapSmoothers();
        chorus.snapSmoothers();
        distortion.snapSmoothers();
        reverb.snapSmoothers();
        compressor.snapSmoothers();
    }

    // One unit over the block; a unit number above 4 does nothing.
    void runUnit (int unit, juce::AudioBuffer<float>& buffer, int numSamples, FxMeterTable& meters,
                  juce::AudioBuffer<float>& scratch) noexcept
    {
        const auto block = StereoBlock::of (buffer, numSamples);
        switch (unit)
        {
            case kFxDelay:       delay.process (block, meters[kFxDelay]); break;
            case kFxChorus:      chorus.process (block, meters[kFxChorus]); break;
            case kFxDistortion:  distortion.process (block, meters[kFxDistortion]); break;
            case kFxReverb:      reverb.process (block, meters[kFxReverb], scratch); break;
            case kFxCompressor:  compressor.process (block, meters[kFxCompressor]); break;
            default: break;
        }
    }

    // The order word is taken as it is (the editor only ever stores permutations of 0..4).
    void process (juce::AudioBuffer<float>& buffer, int numSamples, int order, FxMeterTable& meters,
                  juce::AudioBuffer<float>& scratch) noexcept
    {
        for (int p = 0; p < 5; ++p)
            runUnit (unitAtPosition (order, p), buffer, numSamples, meters, scratch);
    }
};
} // namespace nolvdsp
