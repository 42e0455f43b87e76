#pragma once
// The reverb's room: eight parallel damped comb filters and four series all-passes per channel,
// the right channel's lines 23 samples (at 44.1 kHz) longer, the two outputs crossed by the
// width. It is the framework's reverb (juce::Reverb) operation for operation, the same tunings,
// smoothing, sums in the same order and the same denormal guard, so it renders the same bits;
// what differs is the bookkeeping: the lines wrap with a comparison instead of an integer
// division per line and sample (24 per stereo sample), and a block runs as one loop over both
// channels, whose 16 comb recursions are independent of each other.
//
// Render thread for the process calls; setSampleRate allocates.
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace nolvdsp
{
class RoomReverb
{
public:
    using Parameters = juce::Reverb::Parameters;

    RoomReverb()
    {
        setParameters (Parameters());
        setSampleRate (44100.0);
    }

    void setParameters (const Parameters& p) noexcept
    {
        constexpr float wetScaleFactor = 3.0f, dryScaleFactor = 2.0f;
        const float wet = p.wetLevel * wetScaleFactor;
        dryGain.setTargetValue (p.dryLevel * dryScaleFactor);
        wetGain1.setTargetValue (0.5f * wet * (1.0f + p.width));
        wetGain2.setTargetValue (0.5f * wet * (1.0f - p.width));
        const bool frozen = p.freezeMode >= 0.5f;
        gain = frozen ? 0.0f : 0.015f;
        damping.setTargetValue (frozen ? 0.0f : p.damping * 0.4f);
        feedback.setTargetValue (frozen ? 1.0f : p.roomSize * 0.28f + 0.7f);
    }

    // Sizes the lines for the rate (in samples, as the integer ratio to 44.1 kHz) and clears them.
    void setSampleRate (double sampleRate)
    {
        static constexpr short combTunings[kCombs] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
        static constexpr short allPassTunings[kAllPasses] = { 556, 441, 341, 225 };
        constexpr int stereoSpread = 23;
        const int rate = (int) sampleRate;
        for (int ch = 0; ch < 2; ++ch)
        {
            auto& c = channels[(size_t) ch];
            for (int i = 0; i < kCombs; ++i)
                c.combs[(size_t) i].setSize ((rate * (combTunings[i] + ch * stereoSpread)) / 44100);
            for (int i = 0; i < kAllPasses; ++i)
                c.allPasses[(size_t) i].setSize ((rate * (allPassTunings[i] + ch * stereoSpread)) / 44100);
        }
        constexpr double smoothTime = 0.01;
        for (auto* s : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
            s->reset (sampleRate, smoothTime);
    }

    void reset() noexcept
    {
        for (auto& c : channels)
        {
            for (auto& f : c.combs)
                f.clear();
            for (auto& f : c.allPasses)
                f.clear();
        }
    }

    void processStereo (float* left, float* right, int numSamples) noexcept
    {
        auto& L = channels[0];
        auto& R = channels[1];
        for (int i = 0; i < numSamples; ++i)
        {
            const float input = (left[i] + right[i]) * gain;
            const float damp = damping.getNextValue();
            const float fb = feedback.getNextValue();

            float outL = 0.0f, outR = 0.0f;
            for (size_t j = 0; j < (size_t) kCombs; ++j)
            {
                outL += L.combs[j].process (input, damp, fb);
                outR += R.combs[j].process (input, damp, fb);
            }
            for (size_t j = 0; j < (size_t) kAllPasses; ++j)
            {
                outL = L.allPasses[j].process (outL);
                outR = R.allPasses[j].process (outR);
            }

            const float dry = dryGain.getNextValue();
            const float wet1 = wetGain1.getNextValue();
            const float wet2 = wetGain2.getNextValue();
            left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
            right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
        }
    }

    void processMono (float* samples, int numSamples) noexcept
    {
        auto& L = channels[0];
        for (int i = 0; i < numSamples; ++i)
        {
            const float input = samples[i] * gain;
            const float damp = damping.getNextValue();
            const float fb = feedback.getNextValue();

            float out = 0.0f;
            for (auto& f : L.combs)
                out += f.process (input, damp, fb);
            for (auto& f : L.allPasses)
                out = f.process (out);

            const float dry = dryGain.getNextValue();
            const float wet1 = wetGain1.getNextValue();
            samples[i] = out * wet1 + samples[i] * dry;
        }
    }

private:
    static constexpr int kCombs = 8, kAllPasses = 4;

    // The framework's guard against denormals on this processor family: adding and taking away
    // 0.1 flushes anything below its rounding step to zero.
    static inline float undenormalise (float v) noexcept
    {
        v += 0.1f;
        v -= 0.1f;
        return v;
    }

    struct Line
    {
        std::vector<float> buffer;
        int size = 0, index = 0;

        void setSize (int n)
        {
            n = std::max (1, n);
            if (n != size)
            {
                buffer.assign ((size_t) n, 0.0f);
                size = n;
                index = 0;
            }
            clear();
        }

        void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f); }

        void advance() noexcept { index = index + 1 < size ? index + 1 : 0; }
    };

    struct Comb : Line
    {
        float last = 0.0f;

        void clear() noexcept
        {
            Line::clear();
            last = 0.0f;
        }

        void setSize (int n)
        {
            Line::setSize (n);
            last = 0.0f;
        }

        inline float process (float input, float damp, float feedbackLevel) noexcept
        {
            float* slot = buffer.data() + index;
            const float output = *slot;
            last = undenormalise (output * (1.0f - damp) + last * damp);
            *slot = undenormalise (input + last * feedbackLevel);
            advance();
            return output;
        }
    };

    struct AllPass : Line
    {
        inline float process (float input) noexcept
        {
            float* slot = buffer.data() + index;
            const float buffered = *slot;
            *slot = undenormalise (input + buffered * 0.5f);
            advance();
            return buffered - input;
        }
    };

    struct Channel
    {
        std::array<Comb, kCombs> combs;
        std::array<AllPass, kAllPasses> allPasses;
    };

    std::array<Channel, 2> channels;
    float gain = 0.015f;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};
} // namespace nolvdsp
