#pragma once
// Effect unit 1: two-voice stereo chorus with feedback. One sine LFO swings the left and right
// delays in opposite directions around 10 ms; the wet signal's low end is kept mono.
#include <array>
#include <tuple>
#include <vector>

#include "processor/dsp/FxCommon.h"
#include "processor/dsp/FxSilence.h"
#include "processor/dsp/FxUnitFace.h"
#include "processor/dsp/WetFilters.h"

namespace nolvdsp
{
class ChorusUnit
{
public:
    static constexpr nolvfx::FxUnit kNumber = nolvfx::kFxChorus;

    struct Settings
    {
        float on = 1.0f;
        float rate = 1.2f;  // Hz
        float depth = 0.4f; // 1 = +-6 ms
        float feedback = 0.0f;
        float mix = 0.0f;
        float bassMono = 20.0f;
    };

    void prepare (const ProcessSpec& spec, const Settings& s);

    // Silence: its signal state empties and the chorus LFO starts over.
    void reset() noexcept;

    // The block's settings: the smoothers' targets.
    void take (const Settings& s) noexcept;

    void snapSmoothers() noexcept;

    void process (const StereoBlock& block, FxMeterRow& meters) noexcept;

    // Switched off and resting it writes nothing; resting fully dry it writes d (1 - 0) + w 0.
    FxPassing passesInputThrough() const noexcept
    {
        if (restsAtZero (onAmount))
            return FxPassing::leavesAsIs;
        return restsAtZero (mix) ? FxPassing::leavesPlainAsIs : FxPassing::changes;
    }

    // Resting silent (FxSilence.h): its signal state +0 and every smoother resting.
    bool restsSilent() const noexcept
    {
        return silence.silent() && line.length >= 1 && ! onAmount.isSmoothing() && ! lfoRate.isSmoothing()
            && ! depth.isSmoothing() && ! feedback.isSmoothing() && ! mix.isSmoothing() && bassMono.rests();
    }

    // A block of +0 left out: the LFO and the write position move on, the meters read silence.
    void skipSilence (const StereoBlock& block, FxMeterRow& meters) noexcept;

    // Chunks that wrote smoothed values (tests: resting values are kept), and forgetting them.
    uint64_t valueFills() noexcept { return ChunkValues::fillsOf (chunkValues()) + bassMono.valueFills(); }
    void forgetKeptValues() noexcept
    {
        ChunkValues::forgetAll (chunkValues());
        bassMono.forgetValues();
    }

private:
    friend struct ChorusProbe;
    friend struct SignalAccess;

    struct StereoLine
    {
        std::vector<float> left, right;
        int writePos = 0;
        int length = 0;
        float rate = 44100.0f;
        double phase = 0.0; // LFO position in cycles, 0 <= phase < 1
    };

    StereoLine line;
    WetBassMono bassMono;
    SilenceWatch silence;

    // Its signal state (SignalState.h): the bass mono, then the lines.
    template <typename Self>
    static auto signalState (Self& self) noexcept { return std::tie (self.bassMono, self.line.left, self.line.right); }

    float lfoRateFor = -1.0f;   // the LFO rate (Hz) lfoStep was computed for
    double lfoStep = 0.0;       // cycles per sample
    Smoother onAmount, lfoRate, depth, feedback, mix;

    // The smoothers' values for the chunk step (see ChunkValues; the bass mono keeps its own).
    ChunkValues onValues, rateValues, depthValues, feedbackValues, mixValues;

    std::array<ChunkValues*, 5> chunkValues() noexcept
    {
        return { &onValues, &rateValues, &depthValues, &feedbackValues, &mixValues };
    }

    // One chunk of m samples; the wet signal's squares into sum.
    template <typename Len>
    void runChunk (float* left, float* right, SquareSum& sum, Len len) noexcept;

    // The chunk's LFO values, sin (2 pi phase) at each sample (rates r[i] in Hz), and the phase
    // moved on past them.
    void lfoSines (const float* r, float* sines, int m) noexcept;

    // The LFO's step in cycles per sample at rate r (Hz), worked out again only when r moves.
    double lfoStepFor (float r) noexcept
    {
        if (r != lfoRateFor)
        {
            lfoRateFor = r;
            lfoStep = (double) (r / line.rate);
        }
        return lfoStep;
    }

    // One sample of the LFO, rendered or left out: the phase moves on by step within [0, 1);
    // the phase it had is returned.
    static double stepLfo (double& phase, double step) noexcept
    {
        const double had = phase;
        phase += step;
        if (phase >= 1.0)
            phase -= 1.0;
        return had;
    }

    // The tap delaySamples behind the write position of the chunk's sample i.
    float read (const std::vector<float>& buf, float delaySamples, int i) const noexcept;

    // The feedback's tanh into inL, inR and the bass mono on the taps wL, wR, with the bass-mono
    // filter resting in circuit.
    void feedAndMonoBass (const float* l, const float* r, const float* fb, float* wL, float* wR, float* inL, float* inR,
                          int m) noexcept;

    // The chunk's taps (delays in samples, sample i behind the write position + i).
    void readTaps (const float* delayL, const float* delayR, float* wL, float* wR, int m) const noexcept;

    // out[i] = buf[i0[i]] (1 - f[i]) + buf[i1[i]] f[i].
    static void readLine (const float* buf, const int* i0, const int* i1, const float* f, float* out, int m,
                          int length) noexcept;
};
} // namespace nolvdsp
