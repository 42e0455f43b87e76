#pragma once
// The five effect units, run one after the other over a whole block in the order of the order
// word. Every unit is fed whether it is switched on or not; its on amount only fades its output.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "processor/dsp/Chorus.h"
#include "processor/dsp/Compressor.h"
#include "processor/dsp/Delay.h"
#include "processor/dsp/Distortion.h"
#include "processor/FxOrder.h"
#include "processor/dsp/ReverbUnit.h"

namespace nolvdsp
{
struct FxChain
{
    DelayUnit delay;
    ChorusUnit chorus;
    DistortionUnit distortion;
    ReverbUnit reverb;
    CompressorUnit compressor;

    // Every unit's settings, made once per block from the block record (and once at prepare).
    struct Settings
    {
        DelayUnit::Settings delay;
        ChorusUnit::Settings chorus;
        DistortionUnit::Settings distortion;
        ReverbUnit::Settings reverb;
        CompressorUnit::Settings compressor;
    };

    // Sizes the lines (may allocate) and jumps every smoother to its setting.
    void prepare (double sampleRate, const Settings& s)
    {
        for (auto& h : held)
            h.count = 0;
        takenValid = false;
        heardUnplain = false;
        delay.prepare (sampleRate, s.delay);
        chorus.prepare (sampleRate, s.chorus);
        distortion.prepare (sampleRate, s.distortion);
        reverb.prepare (sampleRate, s.reverb);
        compressor.prepare (sampleRate, s.compressor);
    }

    // Once per block, before the units run. A unit whose settings moved is first given what it
    // holds, which it heard before they moved.
    void take (const Settings& s, FxMeterTable& meters, juce::AudioBuffer<float>& scratch) noexcept
    {
        auto moved = [this] (const auto& now, const auto& before)
        {
            static_assert (std::is_trivially_copyable_v<std::decay_t<decltype (now)>>);
            return ! takenValid || std::memcmp (&now, &before, sizeof now) != 0;
        };
        const bool changed[] = { moved (s.delay, taken.delay), moved (s.chorus, taken.chorus),
                                 moved (s.distortion, taken.distortion), moved (s.reverb, taken.reverb),
                                 moved (s.compressor, taken.compressor) };
        static_assert (std::size (changed) == (size_t) kNumFxUnits);
        for (int unit = 0; unit < kNumFxUnits; ++unit)
            if (changed[unit])
                giveHeld (unit, meters, scratch);
        taken = s;
        takenValid = true;

        delay.take (s.delay);
        chorus.take (s.chorus);
        distortion.take (s.distortion);
        reverb.take (s.reverb);
        compressor.take (s.compressor);
    }

    // Chunks that wrote smoothed values, over the five units (tests), and forgetting them all: the
    // next chunk of each unit writes its values afresh.
    uint64_t valueFills() noexcept
    {
        return delay.valueFills() + chorus.valueFills() + distortion.valueFills() + reverb.valueFills()
               + compressor.valueFills();
    }

    void forgetValues() noexcept
    {
        delay.forgetValues();
        chorus.forgetValues();
        distortion.forgetValues();
        reverb.forgetValues();
        compressor.forgetValues();
    }

    void snapSmoothers (FxMeterTable& meters, juce::AudioBuffer<float>& scratch) noexcept
    {
        giveHeldInput (meters, scratch);
        delay.snapSmoothers();
        chorus.snapSmoothers();
        distortion.snapSmoothers();
        reverb.snapSmoothers();
        compressor.snapSmoothers();
    }

    // Runs of a unit over samples, counted over the five, and whether switched-off units' input
    // is held (tests: without holding, every unit runs in every block).
    uint64_t unitRuns = 0;
    bool holdsInput = true;

    // One unit over the block, after what it holds; a unit number above 4 does nothing.
    void runUnit (int unit, juce::AudioBuffer<float>& buffer, int numSamples, FxMeterTable& meters,
                  juce::AudioBuffer<float>& scratch) noexcept
    {
        if (! isUnit (unit))
            return;
        giveHeld (unit, meters, scratch);
        run (unit, StereoBlock::of (buffer, numSamples), meters, scratch);
    }

    // The order word is taken as it is (the editor only ever stores permutations of 0..4). A
    // unit that would leave a block as it is has the block held instead (see HeldInput); a block
    // as long as a hold is run at once.
    void process (juce::AudioBuffer<float>& buffer, int numSamples, int order, FxMeterTable& meters,
                  juce::AudioBuffer<float>& scratch) noexcept
    {
        const auto block = StereoBlock::of (buffer, numSamples);
        const bool mayHold = holdsInput && block.numSamples < HeldInput::kLength;
        // Whether the block, as the next unit hears it, holds a -0: looked for with the check of
        // the chain's input (where a hold may come), and again only after a unit that ran may
        // have changed it.
        NegativeZero negativeZero = NegativeZero::unknown;
        const auto input = lookAt (block);
        heardUnplain = heardUnplain || input.unplain;
        if (mayHold)
            negativeZero = input.negativeZero ? NegativeZero::some : NegativeZero::none;
        for (int p = 0; p < 5; ++p)
        {
            const int unit = unitAtPosition (order, p);
            if (! isUnit (unit))
                continue;
            if (mayHold && passesInputThrough (unit, block, negativeZero))
            {
                hold (unit, block, meters, scratch);
            }
            else
            {
                giveHeld (unit, meters, scratch);
                run (unit, block, meters, scratch);
                negativeZero = NegativeZero::unknown;
            }
        }
    }

private:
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
    std::array<HeldInput, kNumFxUnits> held {};
    Settings taken {};        // each unit's settings as last taken, for the check in take
    bool takenValid = false;
    // Set (until prepare) once the chain is given a sample that is not plain: a unit that heard
    // one may hold a value that is not finite, which reaches the output even mixed fully dry
    // (w 0 is then NaN), so from then on no unit is held for being mixed dry.
    bool heardUnplain = false;

    static bool isUnit (int unit) noexcept { return unit >= 0 && unit < kNumFxUnits; }

    // Every held sample given to its unit (before anything that changes how a unit works).
    void giveHeldInput (FxMeterTable& meters, juce::AudioBuffer<float>& scratch) noexcept
    {
        for (int unit = 0; unit < kNumFxUnits; ++unit)
            giveHeld (unit, meters, scratch);
    }

    enum class NegativeZero : uint8_t { unknown, none, some };

    // Whether the unit leaves the block's samples as they are. Switched off and not fading, it
    // writes nothing. Mixed fully dry and resting there, the compressor leaves its input alone,
    // while the delay, chorus and distortion still write d (1 - 0) + w 0 to each sample (the on
    // amount's fade adds (that - d) times it). That is d itself while w is finite, which it is
    // while the chain has heard only plain samples, except for d = -0, which comes back as +0
    // (-0 + +0): a block holding a -0 is run.
    bool passesInputThrough (int unit, const StereoBlock& block, NegativeZero& negativeZero) const noexcept
    {
        auto restsAtZero = [] (const Smoother& s) { return ! s.isSmoothing() && s.getTargetValue() == 0.0f; };
        auto dryGivesBack = [&] (const Smoother& mix)
        {
            if (! restsAtZero (mix) || heardUnplain)
                return false;
            if (negativeZero == NegativeZero::unknown)
                negativeZero = lookAt (block).negativeZero ? NegativeZero::some : NegativeZero::none;
            return negativeZero == NegativeZero::none;
        };
        switch (unit)
        {
            case kFxDelay:       return restsAtZero (delay.onAmount) || dryGivesBack (delay.mix);
            case kFxChorus:      return restsAtZero (chorus.onAmount) || dryGivesBack (chorus.mix);
            case kFxDistortion:  return restsAtZero (distortion.onAmount) || dryGivesBack (distortion.mix);
            case kFxReverb:      return restsAtZero (reverb.onAmount);
            case kFxCompressor:  return restsAtZero (compressor.onAmount) || restsAtZero (compressor.mix);
            default:             return false;
        }
    }

    // Whether a sample is not plain: not finite, or above 1e30 in size, beyond which no unit's
    // gains (a few tens of dB at most) keep it inside what a float holds. And whether one is -0.
    // (On the bits: without the sign a NaN's exceed the limit's too; ors over the block, which
    // run in vector registers.)
    struct InputLook { bool unplain = false, negativeZero = false; };

    static InputLook lookAt (const StereoBlock& block) noexcept
    {
        constexpr int32_t limit = 0x7149f2ca;   // 1e30f
        constexpr int32_t negativeZero = (int32_t) 0x80000000u;
        int32_t beyond = 0, negative = 0;
        auto look = [n = block.numSamples, &beyond, &negative] (const float* x)
        {
            for (int i = 0; i < n; ++i)
            {
                int32_t bits;
                std::memcpy (&bits, x + i, sizeof bits);
                beyond |= (int32_t) ((bits & 0x7fffffff) > limit);
                negative |= (int32_t) (bits == negativeZero);
            }
        };
        look (block.left);
        if (block.right != nullptr)
            look (block.right);
        return { beyond != 0, negative != 0 };
    }

    void hold (int unit, const StereoBlock& block, FxMeterTable& meters, juce::AudioBuffer<float>& scratch) noexcept
    {
        auto& h = held[(size_t) unit];
        const bool stereo = block.right != nullptr;
        if (h.count + block.numSamples > HeldInput::kLength || (h.count > 0 && h.stereo != stereo))
            giveHeld (unit, meters, scratch);
        // One sample is a store; the library's copy costs a call.
        auto copy = [n = block.numSamples, at = h.count] (const float* from, std::array<float, HeldInput::kLength>& to)
        {
            if (n == 1)
                to[(size_t) at] = *from;
            else
                std::copy_n (from, n, to.data() + at);
        };
        copy (block.left, h.left);
        if (stereo)
            copy (block.right, h.right);
        h.stereo = stereo;
        h.count += block.numSamples;
        if (h.count == HeldInput::kLength)
            giveHeld (unit, meters, scratch);
    }

    void giveHeld (int unit, FxMeterTable& meters, juce::AudioBuffer<float>& scratch) noexcept
    {
        if (held[(size_t) unit].count > 0)
            runHeld (unit, meters, scratch);
    }

    // Out of line: once per hold, where the block's own run is inlined into process.
    [[gnu::noinline]] void runHeld (int unit, FxMeterTable& meters, juce::AudioBuffer<float>& scratch) noexcept
    {
        auto& h = held[(size_t) unit];
        StereoBlock b;
        b.left = h.left.data();
        b.right = h.stereo ? h.right.data() : nullptr;
        b.numSamples = h.count;
        h.count = 0;
        run (unit, b, meters, scratch);
    }

    forcedinline void run (int unit, const StereoBlock& block, FxMeterTable& meters, juce::AudioBuffer<float>& scratch) noexcept
    {
        ++unitRuns;
        switch (unit)
        {
            case kFxDelay:       delay.process (block, meters[kFxDelay]); break;
            case kFxChorus:      chorus.process (block, meters[kFxChorus]); break;
            case kFxDistortion:  distortion.process (block, meters[kFxDistortion]); break;
            case kFxReverb:      reverb.process (block, meters[kFxReverb], scratch); break;
            case kFxCompressor:  compressor.process (block, meters[kFxCompressor]); break;
            default: break;
        }
    }
};
} // namespace nolvdsp
