#pragma once
// The tests' one way into the effect chain's and the units' state (they keep it private), one
// probe per class, by the class's own names: what the tests read that a unit's face does not
// show. They sit in the units' namespace, where the units name them their friends.
#include "processor/dsp/FxChain.h"

namespace nolvdsp
{
// A unit of the chain, by its class; the chain's counts of unit runs and of blocks each unit was
// left out of for silence; and its two shortcuts (holding a resting unit's input, leaving silent
// units out) turned off or on again.
struct FxChainProbe
{
    FxChain& c;

    template <typename Unit>
    const Unit& unit() const
    {
        return std::get<Unit> (c.units);
    }

    uint64_t unitRuns() const { return c.unitRuns; }
    const FxSettings& taken() const { return c.taken; }   // every unit's record as last taken
    const auto& silentSkips() const { return c.silentSkips; }

    // Writes: a twin test turns a shortcut off to render the reference it must match bit for bit.
    void holdInput (bool on) { c.holdsInput = on; }
    void skipSilence (bool on) { c.skipsSilence = on; }
};

// The delay's lines (what its feedback wrote) and the smoothers of its on amount and mix.
struct DelayProbe
{
    const DelayUnit& d;

    const std::vector<float>& lineLeft() const { return d.line.left; }
    const std::vector<float>& lineRight() const { return d.line.right; }
    const Smoother& onAmount() const { return d.onAmount; }
    const Smoother& mix() const { return d.mix; }
};

// The reverb's pre-delay: the delay it is at (samples) and its crossfade (1: none running).
struct PreDelayProbe
{
    const PreDelay& p;

    float delay() const { return p.curDelay; }
    float fade() const { return p.fade; }
};

// The chorus's lines.
struct ChorusProbe
{
    const ChorusUnit& c;

    const std::vector<float>& lineLeft() const { return c.line.left; }
    const std::vector<float>& lineRight() const { return c.line.right; }
};

// The compressor's detector: its level and the coefficients the block's times gave, and the on
// amount's smoother.
struct CompressorProbe
{
    const CompressorUnit& c;

    float envelope() const { return c.envelope; }
    float attackCoef() const { return c.attackCoef; }
    float releaseCoef() const { return c.releaseCoef; }
    const Smoother& onAmount() const { return c.onAmount; }
};
} // namespace nolvdsp
