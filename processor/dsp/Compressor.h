#pragma once
// Effect unit 4: feed-forward, stereo-linked peak compressor with a hard knee, makeup gain and a
// dry/wet mix for parallel compression.
#include <array>
#include <tuple>

#include "processor/dsp/FastMath.h"
#include "processor/dsp/FxCommon.h"
#include "processor/dsp/FxSilence.h"
#include "processor/dsp/FxUnitFace.h"
#include "processor/dsp/Memo.h"

namespace nolvdsp
{
class CompressorUnit
{
public:
    static constexpr nolvfx::FxUnit kNumber = nolvfx::kFxCompressor;

    struct Settings
    {
        float on = 1.0f;
        float threshold = 0.0f; // dB
        float ratio = 4.0f;
        float attack = 0.01f;  // s
        float release = 0.1f;  // s
        float makeup = 0.0f;   // dB
        float mix = 1.0f;
    };

    void prepare (const ProcessSpec& spec, const Settings& s) noexcept;

    // Silence: the detector starts from rest.
    void reset() noexcept
    {
        clearSignal (*this);
        silence.forget();
    }

    // The block's settings: the smoothers' targets, and the detector's coefficients, threshold
    // and slope, which are read once per block.
    void take (const Settings& s) noexcept;

    void snapSmoothers() noexcept;

    void process (const StereoBlock& block, FxMeterRow& meters) noexcept;

    // Switched off or fully dry and resting there, it leaves its input alone (only its detector
    // runs).
    FxPassing passesInputThrough() const noexcept
    {
        return restsAtZero (onAmount) || restsAtZero (mix) ? FxPassing::leavesAsIs : FxPassing::changes;
    }

    // Resting silent (FxSilence.h): the detector at +0, every smoother resting, and no chunk of
    // +0 left to clear overBefore (a chunk that passes its input never does).
    bool restsSilent() const noexcept
    {
        const bool rest = ! onAmount.isSmoothing() && ! makeupDb.isSmoothing() && ! thresholdDb.isSmoothing()
                       && ! ratio.isSmoothing() && ! mix.isSmoothing();
        return silence.silent() && rest && (! overBefore || passesInputThrough() == FxPassing::leavesAsIs);
    }

    // A block of +0 left out: the threshold and slope the chunks would leave for the meter, and
    // the meters.
    void skipSilence (const StereoBlock& block, FxMeterRow& meters) noexcept;

    // Chunks that wrote smoothed values (tests: resting values are kept), and forgetting them.
    uint64_t valueFills() noexcept { return ChunkValues::fillsOf (chunkValues()); }
    void forgetKeptValues() noexcept { ChunkValues::forgetAll (chunkValues()); }

    // The detector's level in dB (20 log10, held above -120 dB), from FastMath's log2: within
    // 4e-5 dB.
    static float levelDb (float env) noexcept { return 6.0205999f * fastLog2 (std::max (env, 0.000001f)); }

private:
    friend struct CompressorProbe;
    friend struct SignalAccess;

    float envelope = 0.0f; // detector level, linear
    SilenceWatch silence;

    // Its signal state (SignalState.h): the detector.
    template <typename Self>
    static auto signalState (Self& self) noexcept { return std::tie (self.envelope); }

    float attackCoef = 0.0f, releaseCoef = 0.0f;
    float threshold = 0.0f, slope = 0.75f;
    bool overBefore = false; // the last chunk that worked out its gain had a sample over the threshold
    Smoother onAmount, makeupDb, thresholdDb, ratio, mix;

    // Makeup gain and slope for the last smoothed makeup and ratio: they rest most of the time.
    Memo<float> makeupGain, slopeOfRatio;
    // The detector's coefficients for the last attack and release times at coefRate.
    Memo<float> attackOfTime, releaseOfTime;
    double coefRate = 0.0;

    double sampleRate = 44100.0;

    // The smoothers' values for the chunk step (see ChunkValues).
    ChunkValues onValues, makeupValues, thresholdValues, ratioValues, mixValues;

    std::array<ChunkValues*, 5> chunkValues() noexcept { return { &onValues, &makeupValues, &thresholdValues, &ratioValues, &mixValues }; }

    // Gain reduction in dB (0 or more) for the detector's present level.
    float gainReductionDb() const noexcept;

    // Once per block: coefficients from the times, threshold and slope from the raw values.
    void blockUpdate (const Settings& s, double rateHz) noexcept;

    // One chunk of m samples; true when a gain was applied to it.
    template <typename Len>
    bool runChunk (float* left, float* right, Len len) noexcept;

    // The detector over a chunk: the stereo-linked peak into the envelope.
    void detect (const float* left, const float* right, float* env, int m) noexcept;

    // True when no sample of the chunk is over its threshold, judged from the loudest envelope
    // value.
    static bool underThroughout (float loudest, const float* thr, int m) noexcept;

    static void applyGain (float* d, const float* gain, const float* wetMix, const float* on, int m) noexcept;
};
} // namespace nolvdsp
