#pragma once
// Effect unit 2: tanh waveshaper (drive 1..10x), a 600 Hz..7 kHz second-order low-pass tone
// control, a DC blocker (the shaper turns a lopsided bass wave into one with an offset), output
// gain and a dry/wet mix.
#include <array>
#include <tuple>

#include "processor/dsp/Biquad.h"
#include "processor/dsp/DcBlocker.h"
#include "processor/dsp/FxCommon.h"
#include "processor/dsp/FxSilence.h"
#include "processor/dsp/FxUnitFace.h"

namespace nolvdsp
{
// "distOut" in dB to a gain factor: exactly 1 near 0 dB, 0 at -100 dB and below.
inline float distOutputGain (float db) noexcept
{
    if (std::abs (db) < 0.001f)
        return 1.0f;
    if (db > -100.0f)
        return std::pow (10.0f, 0.05f * db);
    return 0.0f;
}

// Tone 0..1 to the low-pass corner in Hz.
inline float distToneFrequency (float tone) noexcept
{
    return 600.0f + 6400.0f * tone;
}

class DistortionUnit
{
public:
    static constexpr nolvfx::FxUnit kNumber = nolvfx::kFxDistortion;

    struct Settings
    {
        float on = 1.0f;
        float drive = 0.4f;
        float tone = 0.5f;
        float mix = 0.0f;
        float outDb = 0.0f;
    };

    // As the voice's blocker after the saturator: 0.16 dB down at 20 Hz, on the wet signal only.
    static constexpr double kDcCornerHz = 3.82;

    void prepare (const ProcessSpec& spec, const Settings& s) noexcept;

    // Silence: the tone filters and the DC blocker start from rest.
    void reset() noexcept;

    // The block's settings: the smoothers' targets, and the tone filters' coefficients.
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
        return silence.silent() && ! onAmount.isSmoothing() && ! drive.isSmoothing() && ! mix.isSmoothing()
            && ! outputGain.isSmoothing();
    }

    // A block of +0 left out: nothing moves on; the meters read silence.
    void skipSilence (const StereoBlock&, FxMeterRow& meters) noexcept
    {
        storeMeter (meters, FxMeter::peakIn, 0.0f);
        storeMeter (meters, FxMeter::peakOut, 0.0f);
    }

    // Chunks that wrote smoothed values (tests: resting values are kept), and forgetting them.
    uint64_t valueFills() noexcept { return ChunkValues::fillsOf (chunkValues()); }
    void forgetKeptValues() noexcept { ChunkValues::forgetAll (chunkValues()); }

private:
    friend struct SignalAccess;

    BiquadFilter toneLeft, toneRight;
    DcBlocker dcBlock;       // on the shaped signal, after the tone filters
    SilenceWatch silence;

    // Its signal state (SignalState.h): the tone filters and the DC blocker.
    template <typename Self>
    static auto signalState (Self& self) noexcept { return std::tie (self.toneLeft, self.toneRight, self.dcBlock); }

    float lastTone = -1.0f; // forces the first block to compute the coefficients
    float rate = 44100.0f;
    Smoother onAmount, drive, mix, outputGain;

    // The smoothers' values for the chunk step (see ChunkValues).
    ChunkValues onValues, driveValues, mixValues, gainValues;

    std::array<ChunkValues*, 4> chunkValues() noexcept { return { &onValues, &driveValues, &mixValues, &gainValues }; }

    // Once per block; the coefficients move only when the tone did, without a ramp, and the
    // filter states carry on.
    void updateTone (float tone) noexcept;

    // One chunk of m samples; true when the wet signal was mixed into it.
    template <typename Len>
    bool runChunk (float* left, float* right, Len len) noexcept;

    // The waveshaper and the tone filters over a chunk: wL[i] = tone (fastTanh (l[i] drv[i])),
    // the same for the right side.
    void shapeAndFilter (const float* l, const float* r, const float* drv, float* wL, float* wR, int m) noexcept;
};
} // namespace nolvdsp
