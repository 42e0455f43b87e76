// The chain's walk over its units (FxChain.h): every step goes through the list of units,
// FxSlots, and the units' common face. Render thread, except prepare.
#include "processor/dsp/FxChain.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace nolvdsp
{
namespace
{
constexpr size_t kUnits = std::tuple_size_v<FxSlots>;
using EveryUnit = std::make_index_sequence<kUnits>;

template <size_t... I>
constexpr bool numberedInOrder (std::index_sequence<I...>) noexcept
{
    return ((std::tuple_element_t<I, FxSlots>::Unit::kNumber == (int) I) && ...);
}
static_assert (numberedInOrder (EveryUnit {}), "the list holds the units in the order of their numbers");
static_assert (std::is_trivially_copyable_v<FxSettings> && sizeof (FxSettings) % sizeof (float) == 0,
               "take compares settings byte for byte");

// fn (unit, its slot) for every unit, by unit number.
template <typename Units, typename Fn, size_t... I>
void eachUnit (Units& units, Fn&& fn, std::index_sequence<I...>) noexcept
{
    (fn (std::get<I> (units), std::tuple_element_t<I, FxSlots> {}), ...);
}

template <typename Units, typename Fn>
void eachUnit (Units& units, Fn&& fn) noexcept
{
    eachUnit (units, fn, EveryUnit {});
}

// fn (the unit numbered `number`), or `otherwise` for a number that is no unit's.
template <typename R, typename Units, typename Fn, size_t... I>
R withUnit (Units& units, int number, R otherwise, Fn&& fn, std::index_sequence<I...>) noexcept
{
    R result = otherwise;
    (void) ((number == (int) I ? (result = fn (std::get<I> (units)), true) : false) || ...);
    return result;
}

template <typename R, typename Units, typename Fn>
R withUnit (Units& units, int number, R otherwise, Fn&& fn) noexcept
{
    return withUnit (units, number, otherwise, fn, EveryUnit {});
}

bool isUnit (int unit) noexcept
{
    return unit >= 0 && unit < (int) kUnits;
}

// Whether a sample is not plain: not finite, or above 1e30 in size, beyond which no unit's gains
// (a few tens of dB at most) keep it inside what a float holds. And whether one is -0. (On the
// bits: without the sign a NaN's exceed the limit's too; ors over the block, which run in vector
// registers.)
struct InputLook
{
    bool unplain = false, negativeZero = false, plusZeros = false;
};

InputLook lookAt (const StereoBlock& block) noexcept
{
    constexpr int32_t limit = 0x7149f2ca;   // 1e30f
    constexpr int32_t negativeZero = (int32_t) 0x80000000u;
    int32_t beyond = 0, negative = 0, any = 0;
    auto look = [n = block.numSamples, &beyond, &negative, &any] (const float* x)
    {
        for (int i = 0; i < n; ++i)
        {
            int32_t bits;
            std::memcpy (&bits, x + i, sizeof bits);
            beyond |= (int32_t) ((bits & 0x7fffffff) > limit);
            negative |= (int32_t) (bits == negativeZero);
            any |= bits;
        }
    };
    look (block.left);
    if (block.right != nullptr)
        look (block.right);
    return { beyond != 0, negative != 0, any == 0 };
}
} // namespace

void FxChain::prepare (const ProcessSpec& spec, const Settings& s)
{
    for (auto& h : held)
        h.count = 0;
    takenValid = false;
    heardUnplain = false;
    longSilence.prepare (spec);
    eachUnit (units, [&] (auto& unit, auto slot) { unit.prepare (spec, s.*decltype (slot)::settings); });
}

void FxChain::take (const Settings& s, FxMeterTable& meters) noexcept
{
    eachUnit (units, [&] (auto& unit, auto slot)
    {
        const auto& now = s.*decltype (slot)::settings;
        const auto& before = taken.*decltype (slot)::settings;
        if (! takenValid || std::memcmp (&now, &before, sizeof now) != 0)
            giveHeld (unit.kNumber, meters);
    });
    taken = s;
    takenValid = true;
    eachUnit (units, [&] (auto& unit, auto slot) { unit.take (s.*decltype (slot)::settings); });
}

uint64_t FxChain::valueFills() noexcept
{
    uint64_t fills = 0;
    eachUnit (units, [&] (auto& unit, auto) { fills += unit.valueFills(); });
    return fills;
}

void FxChain::forgetKeptValues() noexcept
{
    eachUnit (units, [] (auto& unit, auto) { unit.forgetKeptValues(); });
}

void FxChain::snapSmoothers (FxMeterTable& meters) noexcept
{
    // Every held sample first: a snap changes how a unit works.
    for (int unit = 0; unit < nolvfx::kNumFxUnits; ++unit)
        giveHeld (unit, meters);
    eachUnit (units, [] (auto& unit, auto) { unit.snapSmoothers(); });
}

void FxChain::runUnit (int unit, juce::AudioBuffer<float>& buffer, int numSamples, FxMeterTable& meters) noexcept
{
    if (! isUnit (unit))
        return;
    giveHeld (unit, meters);
    run (unit, StereoBlock::of (buffer, numSamples), meters);
}

void FxChain::process (juce::AudioBuffer<float>& buffer, int numSamples, int order, FxMeterTable& meters) noexcept
{
    auto block = StereoBlock::of (buffer, numSamples);
    const bool mayHold = holdsInput && block.numSamples < HeldInput::kLength;
    // Whether the block, as the next unit hears it, holds a -0: looked for with the check of the
    // chain's input (where a hold may come), and again only after a unit that ran may have
    // changed it.
    NegativeZero negativeZero = NegativeZero::unknown;
    const auto input = lookAt (block);
    heardUnplain = heardUnplain || input.unplain;
    block.inLongSilence = longSilence.hear (input.plusZeros, block.numSamples);
    if (mayHold)
        negativeZero = input.negativeZero ? NegativeZero::some : NegativeZero::none;
    // The same for a block all +0, which a unit resting silent is left out of; a unit left out
    // or holding its input leaves the block as it is.
    PlusZeros zeros = input.plusZeros ? PlusZeros::yes : PlusZeros::no;
    for (int p = 0; p < nolvfx::kNumFxUnits; ++p)
    {
        const int unit = nolvfx::unitAtPosition (order, p);
        if (! isUnit (unit))
            continue;
        if (leavesOut (unit, block, zeros))
        {
            ++silentSkips[(size_t) unit];
            withUnit (units, unit, false, [&] (auto& u)
            {
                u.skipSilence (block, meters[(size_t) u.kNumber]);
                return true;
            });
        }
        else if (mayHold && passesInputThrough (unit, block, negativeZero))
        {
            hold (unit, block, meters);
        }
        else
        {
            giveHeld (unit, meters);
            run (unit, block, meters);
            negativeZero = NegativeZero::unknown;
            zeros = PlusZeros::unknown;
        }
    }
}

bool FxChain::leavesOut (int unit, const StereoBlock& block, PlusZeros& zeros) const noexcept
{
    if (! skipsSilence || zeros == PlusZeros::no || held[(size_t) unit].count > 0
        || ! withUnit (units, unit, false, [] (const auto& u) { return u.restsSilent(); }))
        return false;
    if (zeros == PlusZeros::unknown)
        zeros = allPlusZero (block) ? PlusZeros::yes : PlusZeros::no;
    return zeros == PlusZeros::yes;
}

bool FxChain::passesInputThrough (int unit, const StereoBlock& block, NegativeZero& negativeZero) const noexcept
{
    const auto passing = withUnit (units, unit, FxPassing::changes, [] (const auto& u) { return u.passesInputThrough(); });
    if (passing == FxPassing::leavesAsIs)
        return true;
    if (passing != FxPassing::leavesPlainAsIs || heardUnplain)
        return false;
    if (negativeZero == NegativeZero::unknown)
        negativeZero = lookAt (block).negativeZero ? NegativeZero::some : NegativeZero::none;
    return negativeZero == NegativeZero::none;
}

void FxChain::hold (int unit, const StereoBlock& block, FxMeterTable& meters) noexcept
{
    auto& h = held[(size_t) unit];
    const bool stereo = block.right != nullptr;
    if (h.count + block.numSamples > HeldInput::kLength || (h.count > 0 && h.stereo != stereo))
        giveHeld (unit, meters);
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
        giveHeld (unit, meters);
}

void FxChain::giveHeld (int unit, FxMeterTable& meters) noexcept
{
    if (held[(size_t) unit].count > 0)
        runHeld (unit, meters);
}

// Out of line: once per hold, where the block's own run is inlined into process.
[[gnu::noinline]] void FxChain::runHeld (int unit, FxMeterTable& meters) noexcept
{
    auto& h = held[(size_t) unit];
    StereoBlock b;
    b.left = h.left.data();
    b.right = h.stereo ? h.right.data() : nullptr;
    b.numSamples = h.count;
    h.count = 0;
    run (unit, b, meters);
}

void FxChain::run (int unit, const StereoBlock& block, FxMeterTable& meters) noexcept
{
    ++unitRuns;
    withUnit (units, unit, false, [&] (auto& u)
    {
        u.process (block, meters[(size_t) u.kNumber]);
        return true;
    });
}
} // namespace nolvdsp
