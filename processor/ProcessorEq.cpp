// The eight-band EQ after the effect chain.
#include "processor/PluginProcessor.h"

using P = nolvparams::ParamId;

void NolvBassSynthAudioProcessor::prepareEq (double sr)
{
    // Band coefficients (and so eqBands) carry over: the graph stays as it was until the first
    // block takes the settings again.
    eq.prepare (sr);
}

void NolvBassSynthAudioProcessor::eqUpdate()
{
    using nolvparams::eqBandParam;
    for (int b = 0; b < EQ8::kNumBands; ++b)
        eq.updateBand (b,
                       params[eqBandParam (P::eqFreq0, b)],
                       params[eqBandParam (P::eqGain0, b)],
                       params[eqBandParam (P::eqQ0, b)],
                       (int) params[eqBandParam (P::eqMode0, b)],
                       params[eqBandParam (P::eqOn0, b)] > 0.5f);
}

void NolvBassSynthAudioProcessor::runEq (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (buffer.getNumChannels() < 1)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    if (right != nullptr && eq.resting())
    {
        eq.processBlock (left, right, numSamples);
    }
    else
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
    for (size_t b = 0; b < (size_t) EQ8::kNumBands; ++b)
        eqBands[b].store (eq.bands[b].left);
}
