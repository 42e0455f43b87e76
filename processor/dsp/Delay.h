#pragma once
// Effect unit 0: stereo feedback delay, free or tempo-locked, with ping-pong. The echoes pass the
// low and high cut before they are fed back and are saturated by tanh at every pass, so the
// repeats cannot grow without bound; the bass-mono filter acts only on what is heard.
#include <array>
#include <tuple>
#include <vector>

#include "processor/dsp/FxCommon.h"
#include "processor/dsp/FxSilence.h"
#include "processor/dsp/FxUnitFace.h"
#include "processor/dsp/WetFilters.h"

namespace nolvdsp
{
// Beats per division of the "delayDiv" list: 1/32, 1/16T, 1/16, 1/8T, 1/16D, 1/8, 1/4T, 1/8D,
// 1/4, 1/2T, 1/4D, 1/2, 1/1.
constexpr std::array<double, 13> kDelayDivBeats { 1.0 / 8.0, 1.0 / 6.0, 1.0 / 4.0, 1.0 / 3.0, 3.0 / 8.0, 1.0 / 2.0,
                                                  2.0 / 3.0, 3.0 / 4.0, 1.0,       4.0 / 3.0, 3.0 / 2.0, 2.0,
                                                  4.0 };

// The delay time of one block in seconds: the "delayTime" value, or with sync on the division's
// length at the host tempo (below 20 BPM counted as 20), kept within 0.01..2 s.
inline float delayTimeForBlock (float delayTime, float syncSwitch, float division, double bpm) noexcept
{
    if (! (syncSwitch > 0.5f))
        return delayTime;

    int i = (int) division;
    i = i < 1 ? 0 : (i > 12 ? 12 : i);
    double t = kDelayDivBeats[(size_t) i] * 60.0 / std::max (bpm, 20.0);
    t = t < 0.01 ? 0.01 : std::min (t, 2.0);
    return (float) t;
}

class DelayUnit
{
public:
    static constexpr nolvfx::FxUnit kNumber = nolvfx::kFxDelay;

    // Parameter values of one block.
    struct Settings
    {
        float on = 1.0f;
        float time = 0.3f; // seconds, already synchronised when sync is on
        float feedback = 0.35f;
        float mix = 0.0f;
        float pingPong = 0.0f;
        WetCuts::Settings cuts;
    };

    // Sizes and clears the lines (may allocate), sets the filters and jumps every smoother to
    // its setting.
    void prepare (const ProcessSpec& spec, const Settings& s);

    // Silence: its signal state empties and its read position starts over.
    void reset() noexcept;

    // The block's settings: the smoothers' targets, and the time and ping-pong switch, which are
    // read at the top of the block.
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

    // Resting silent (FxSilence.h): its signal state +0, every smoother resting and the read
    // position no longer moving: it has arrived at the block's delay, or its next step towards it
    // rounds away (the follower then stays a step short for good).
    bool restsSilent() const noexcept
    {
        const float at = line.smoothedDelay;
        return silence.silent() && line.length >= 1 && at >= 0.0f && at + (delayFor (timeSeconds) - at) * line.smoothCoef == at
            && ! onAmount.isSmoothing() && ! feedback.isSmoothing() && ! mix.isSmoothing() && cuts.rests();
    }

    // A block of +0 left out: the write position moves on, the meters read silence.
    void skipSilence (const StereoBlock& block, FxMeterRow& meters) noexcept
    {
        line.writePos = ringPositionAfter (line.writePos, block.numSamples, line.length);
        storeMeter (meters, FxMeter::wetLeft, 0.0f);
        storeMeter (meters, FxMeter::wetRight, 0.0f);
        storeMeter (meters, FxMeter::delayTime, timeSeconds);
    }

    // Chunks that wrote smoothed values (tests: resting values are kept), and forgetting them.
    uint64_t valueFills() noexcept { return ChunkValues::fillsOf (chunkValues()) + cuts.valueFills(); }
    void forgetKeptValues() noexcept
    {
        ChunkValues::forgetAll (chunkValues());
        cuts.forgetValues();
    }

private:
    friend struct DelayProbe;
    friend struct SignalAccess;

    struct StereoLine
    {
        std::vector<float> left, right;
        int writePos = 0;
        int length = 0;
        float rate = 44100.0f;
        float smoothedDelay = -1.0f; // delay in samples actually read; -1 = not yet set
        float smoothCoef = 0.0f;     // 50 ms one-pole follower
    };

    StereoLine line;
    WetCuts cuts;
    SilenceWatch silence;

    // Its signal state (SignalState.h): the cuts, then the lines.
    template <typename Self>
    static auto signalState (Self& self) noexcept { return std::tie (self.cuts, self.line.left, self.line.right); }

    Smoother onAmount, feedback, mix;
    float timeSeconds = 0.3f;
    bool pingPong = false;

    // The smoothers' values for the chunk step (see ChunkValues).
    ChunkValues onValues, feedbackValues, mixValues;

    std::array<ChunkValues*, 3> chunkValues() noexcept { return { &onValues, &feedbackValues, &mixValues }; }

    // The delay in samples for a block of time T: within the line, at least 1.
    float delayFor (float T) const noexcept
    {
        const float wanted = line.rate * T;
        return wanted < 1.0f ? 1.0f : std::min (wanted, (float) (line.length - 2));
    }

    // One chunk of m samples, read D samples behind (where the follower has arrived); the heard
    // echoes' squares into sumL, sumR.
    template <typename Len>
    void runChunk (float* left, float* right, float D, SquareSum& sumL, SquareSum& sumR, Len len) noexcept;
};
} // namespace nolvdsp
