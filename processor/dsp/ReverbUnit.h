#pragma once
// Effect unit 3: the room (the framework's reverb algorithm, RoomReverb.h) run fully wet on the
// block, then the pre-delay, low cut, high cut and bass-mono filter on the wet signal, added back
// to the untouched dry signal.
#include <array>
#include <tuple>

#include "processor/dsp/FxCommon.h"
#include "processor/dsp/FxSilence.h"
#include "processor/dsp/FxUnitFace.h"
#include "processor/dsp/PreDelay.h"
#include "processor/dsp/RoomReverb.h"
#include "processor/dsp/WetFilters.h"

namespace nolvdsp
{
class ReverbUnit
{
public:
    static constexpr nolvfx::FxUnit kNumber = nolvfx::kFxReverb;

    struct Settings
    {
        float on = 1.0f;
        float amount = 0.2f;
        float size = 0.75f;
        float damp = 0.78f;
        float preDelay = 0.0f; // s
        WetCuts::Settings cuts;
    };

    void prepare (const ProcessSpec& spec, const Settings& s);

    // Silence: its signal state (the room, the pre-delay and the cuts) empties.
    void reset() noexcept;

    // The block's settings: the smoothers' targets, and the room's amount, size and damping,
    // which are given to it once per block.
    void take (const Settings& s) noexcept;

    void snapSmoothers() noexcept;

    // The room's wet signal goes into arrays of its own, chunk by chunk, so the dry signal stays
    // in the block untouched (no copy of it is kept). Nothing runs before the unit is prepared.
    void process (const StereoBlock& block, FxMeterRow& meters) noexcept;

    // Switched off and resting it writes nothing.
    FxPassing passesInputThrough() const noexcept
    {
        return restsAtZero (onAmount) ? FxPassing::leavesAsIs : FxPassing::changes;
    }

    // Resting silent (FxSilence.h): its signal state +0, the room has taken the block's values
    // and every ramp rests.
    bool restsSilent() const noexcept
    {
        return prepared && silence.silent() && blockSize == givenSize && blockDamp == givenDamp
            && blockAmount == givenAmount && reverb.rests() && ! onAmount.isSmoothing()
            && ! preDelaySeconds.isSmoothing() && preDelayLine.restsAt (preDelaySeconds.getTargetValue())
            && cuts.rests();
    }

    // A block of +0 left out: the room's lines and the pre-delay move on, the meters read silence.
    void skipSilence (const StereoBlock& block, FxMeterRow& meters) noexcept
    {
        reverb.skip (block.numSamples, block.right != nullptr ? 2 : 1);
        preDelayLine.skip (block.numSamples);
        storeMeter (meters, FxMeter::wetLeft, 0.0f);
        storeMeter (meters, FxMeter::wetRight, 0.0f);
    }

    // Chunks that wrote smoothed values (tests: resting values are kept); forgetting them, and
    // the room's values, which the next block then hands it whatever they are.
    uint64_t valueFills() noexcept { return ChunkValues::fillsOf (chunkValues()) + cuts.valueFills(); }
    void forgetKeptValues() noexcept
    {
        ChunkValues::forgetAll (chunkValues());
        cuts.forgetValues();
        givenSize = givenDamp = givenAmount = -1.0f;
    }

private:
    friend struct SignalAccess;

    RoomReverb reverb;
    RoomReverb::Parameters params;
    PreDelay preDelayLine;
    WetCuts cuts;
    SilenceWatch silence;

    // Its signal state (SignalState.h): the cuts, the room, the pre-delay.
    template <typename Self>
    static auto signalState (Self& self) noexcept { return std::tie (self.cuts, self.reverb, self.preDelayLine); }

    Smoother onAmount, preDelaySeconds;
    bool prepared = false;

    float blockAmount = 0.2f, blockSize = 0.75f, blockDamp = 0.78f;
    float givenAmount = -1.0f, givenSize = -1.0f, givenDamp = -1.0f;   // what the room last took; -1: nothing

    // The smoothers' values for the chunk step (see ChunkValues).
    ChunkValues onValues, preDelayValues;

    std::array<ChunkValues*, 2> chunkValues() noexcept { return { &onValues, &preDelayValues }; }

    // One chunk of len samples; the wet signal's squares into sum.
    template <typename Len>
    void runChunk (float* l, float* r, SquareSum& sum, Len len) noexcept;
};
} // namespace nolvdsp
