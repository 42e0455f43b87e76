#pragma once
// The effect units, run one after the other over a whole block in the order of the order word.
// Every unit is fed whether it is switched on or not; its on amount only fades its output. The
// chain knows its units only through their common face (FxUnitFace.h) and walks them by the list
// below. Render thread, except prepare.
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <tuple>

#include "processor/fx/FxOrder.h"
#include "processor/dsp/Chorus.h"
#include "processor/dsp/Compressor.h"
#include "processor/dsp/Delay.h"
#include "processor/dsp/Distortion.h"
#include "processor/dsp/FxUnitFace.h"
#include "processor/dsp/ReverbUnit.h"

namespace nolvdsp
{
// Every unit's settings, made once per block from the block record (and once at prepare).
struct FxSettings
{
    DelayUnit::Settings delay;
    ChorusUnit::Settings chorus;
    DistortionUnit::Settings distortion;
    ReverbUnit::Settings reverb;
    CompressorUnit::Settings compressor;
};

// A unit of the chain and its record in FxSettings.
template <typename U, typename U::Settings FxSettings::*record>
struct FxSlot
{
    using Unit = U;
    static constexpr auto settings = record;
};

// The chain's units by unit number (nolvfx::FxUnit): the one list of unit classes, in the order
// of the units' descriptions (processor/fx/FxUnits.h), which is checked when it is compiled.
using FxSlots = std::tuple<FxSlot<DelayUnit, &FxSettings::delay>,
                           FxSlot<ChorusUnit, &FxSettings::chorus>,
                           FxSlot<DistortionUnit, &FxSettings::distortion>,
                           FxSlot<ReverbUnit, &FxSettings::reverb>,
                           FxSlot<CompressorUnit, &FxSettings::compressor>>;

namespace detail
{
template <typename Slots>
struct UnitsOf;

template <typename... Slot>
struct UnitsOf<std::tuple<Slot...>>
{
    static_assert ((showsFxUnitFace<typename Slot::Unit> && ...), "every unit of the chain shows the face of FxUnitFace.h");
    using type = std::tuple<typename Slot::Unit...>;
};
} // namespace detail

class FxChain
{
public:
    using Settings = FxSettings;

    // Sizes the lines (may allocate) and jumps every smoother to its setting.
    void prepare (const ProcessSpec& spec, const Settings& s);

    // Once per block, before the units run. A unit whose settings moved is first given what it
    // holds, which it heard before they moved.
    void take (const Settings& s, FxMeterTable& meters) noexcept;

    // Every smoother to its target (after what the units hold).
    void snapSmoothers (FxMeterTable& meters) noexcept;

    // The order word is taken as it is (the editor only ever stores permutations of the unit
    // numbers). A unit that would leave a block as it is has the block held instead (see
    // HeldInput); a block as long as a hold is run at once.
    // inputPlusZero: the caller knows the block to be all +0 (the chain need not look).
    void process (juce::AudioBuffer<float>& buffer, int numSamples, int order, FxMeterTable& meters,
                  bool inputPlusZero = false) noexcept;

    // Whether the chain's input has been silent long enough for tails to end (LongSilence): the
    // stages after the chain (the EQ, the output stage) end theirs on the same clock.
    bool inLongSilence() const noexcept { return longSilence.reached(); }

    // One unit over the block, after what it holds; a number that is no unit's does nothing.
    void runUnit (int unit, juce::AudioBuffer<float>& buffer, int numSamples, FxMeterTable& meters) noexcept;

    // Chunks that wrote smoothed values, over the units (tests), and forgetting what the units
    // keep while their inputs rest: the next block works it out afresh.
    uint64_t valueFills() noexcept;
    void forgetKeptValues() noexcept;

private:
    friend struct FxChainProbe;   // tests read the counts below and turn the shortcuts off

    // Runs of a unit over samples, counted over the units, and whether switched-off units' input
    // is held (tests: without holding, every unit runs in every block).
    uint64_t unitRuns = 0;
    bool holdsInput = true;

    // Blocks each unit (by unit number) was left out of for hearing only +0 with its state at +0
    // (restsSilent), and whether that is done (tests turn it off: every unit then runs).
    std::array<uint64_t, nolvfx::kNumFxUnits> silentSkips {};
    bool skipsSilence = true;

    using Units = detail::UnitsOf<FxSlots>::type;
    static_assert (std::tuple_size_v<Units> == (size_t) nolvfx::kNumFxUnits);
    Units units;

    // A switched-off (or fully dry) unit's output is its input, yet it is still fed, so that
    // switching it on brings in a unit that has settled on what it heard. Nothing of it is heard
    // until then, so its input need only reach it before it could be heard or could work
    // differently: in small blocks it is held here and given in one run when the hold is full,
    // and before the unit takes other settings, snaps, or runs on a block it would change. A
    // host playing in blocks of one to a few dozen samples then pays a resting unit's fixed
    // cost once per hold, not once per block.
    // Every unit's state after its samples is the same however they are split into runs, so
    // this changes no sample; the meters of an off unit tell of its last run. Render thread.
    struct HeldInput
    {
        static constexpr int kLength = 2 * kChunk;
        std::array<float, kLength> left {}, right {};
        int count = 0;
        bool stereo = true;   // whether the held samples came with a right channel
    };
    std::array<HeldInput, nolvfx::kNumFxUnits> held {};
    Settings taken {};        // each unit's settings as last taken, for the check in take
    bool takenValid = false;
    // Set (until prepare) once the chain is given a sample that is not plain: a unit that heard
    // one may hold a value that is not finite, which reaches the output even mixed fully dry
    // (w 0 is then NaN), so from then on no unit is held for being mixed dry.
    bool heardUnplain = false;
    LongSilence longSilence;   // of the chain's input

    enum class NegativeZero : uint8_t { unknown, none, some };
    enum class PlusZeros : uint8_t { unknown, no, yes };

    // The steps of process, defined in FxChain.cpp, the one file that calls them. They are
    // declared inline so that the compiler puts them into process as it did when they were
    // written in this class: called out of line, a one-sample block cost about 160 instructions
    // more (callgrind, INIT). runHeld stays out of line: once per hold, not once per block.

    // Whether the unit leaves the block's samples as they are: what it says of itself, and for a
    // unit that gives back only plain samples as they are, what the chain knows of its input.
    inline bool passesInputThrough (int unit, const StereoBlock& block, NegativeZero& negativeZero) const noexcept;
    // Whether the unit rests silent on a block of +0 that it can be left out of: nothing held
    // for it (which may not be +0), and the block, as it hears it, all +0.
    inline bool leavesOut (int unit, const StereoBlock& block, PlusZeros& zeros) const noexcept;
    inline void hold (int unit, const StereoBlock& block, FxMeterTable& meters) noexcept;
    inline void giveHeld (int unit, FxMeterTable& meters) noexcept;
    void runHeld (int unit, FxMeterTable& meters) noexcept;
    inline void run (int unit, const StereoBlock& block, FxMeterTable& meters) noexcept;
};
} // namespace nolvdsp
