// Output stage: scope ring, bass-mono high-pass on the side signal, soft clipper; tail length.
#include "processor/PluginProcessor.h"

using P = nolvparams::ParamId;

void NolvBassSynthAudioProcessor::prepareOutput (double sr)
{
    outputStage.prepare (sr);
    for (auto& v : scopeRing)
        v.store (0.0f, std::memory_order_relaxed);
    scopeWrite.store (0, std::memory_order_relaxed);
}

void NolvBassSynthAudioProcessor::runOutputStage (juce::AudioBuffer<float>& buffer, int numSamples)
{
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    // The scope sees the EQ's output as a mono sum (the left sample on a one-channel block).
    int w = scopeWrite.load (std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        const float v = right != nullptr ? (left[i] + right[i]) * 0.5f : left[i];
        scopeRing[(size_t) w].store (v, std::memory_order_relaxed);
        w = (w + 1) & 2047;
        scopeWrite.store (w, std::memory_order_relaxed);
    }

    outputStage.process (left, right, numSamples);
}

double NolvBassSynthAudioProcessor::getTailLengthSeconds() const
{
    // Reads the parameter values only: the host may ask from any thread.
    auto value = [this] (P id) -> double { return (double) params[id]; };

    constexpr double ln1000 = 6.907755278982137;
    double t = value (P::release);

    // Echoes falling by 60 dB; the free delay time is used even when the delay is synced.
    if (value (P::delayOn) > 0.5 && value (P::delayMix) > 0.0)
    {
        const double fb = value (P::delayFb);
        const double l = fb < 0.001 ? ln1000 : -std::log (std::min (fb, 0.999));
        t += value (P::delayTime) * 6.907755 / l;
    }

    // 60 dB of decay for the reverb's 37 ms comb loop at its feedback.
    if (value (P::reverbOn) > 0.5 && value (P::reverb) > 0.0)
    {
        const double g = value (P::reverbSize) * 0.28 + 0.7;
        t += 0.25558693499999996 / -std::log (std::min (g, 0.999));
    }

    if (value (P::chorusOn) > 0.5 && value (P::chorusMix) > 0.0)
        t += 0.06;

    return t < 0.5 ? 0.5 : (t > 300.0 ? 300.0 : t);
}
