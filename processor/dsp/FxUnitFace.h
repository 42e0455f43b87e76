#pragma once
// The face every effect unit shows the chain. FxChain walks its units through it alone, and tests
// and benchmarks drive a unit the same way. A unit is a class with
//
//   static constexpr nolvfx::FxUnit kNumber   its field in the order word, its meter row and its
//                                              description (processor/fx/FxUnits.h)
//   struct Settings                            one block's values, floats only (the chain and the
//                                              engine compare them byte for byte)
//   prepare (const ProcessSpec&, const Settings&)   sizes and clears its lines (may allocate)
//                                              and jumps every smoother to its setting
//   reset() noexcept                           silence: its lines, filters and detectors empty
//   take (const Settings&) noexcept            the block's settings, the only way they reach it
//   snapSmoothers() noexcept                   every smoother jumps to its target
//   process (const StereoBlock&, FxMeterRow&) noexcept   the block in place, and its meters
//   passesInputThrough() const noexcept        an FxPassing: what the next block would do to
//                                              the samples, from the unit's own state alone
//   restsSilent() const noexcept               its signal state (SignalState.h) is all +0 (bit
//                                              for bit; denormals are flushed) and its smoothers
//                                              rest, so a block of +0 would come out as +0 and
//                                              leave all that as it is (FxSilence.h)
//   skipSilence (const StereoBlock&, FxMeterRow&) noexcept   such a block left out: moves on only
//                                              what runs on regardless (write positions, LFO
//                                              phases) exactly as the run would, and stores the
//                                              meters the run would; the samples stay as they are
//   valueFills() noexcept, forgetKeptValues() noexcept   what it keeps while its inputs rest:
//                                              how often it was worked out (tests), and working
//                                              it out afresh in the next block (the twin of
//                                              keeping it, for tests)
//
// Its state is private; tests reach it through one probe per unit (tests/FxProbes.h). A unit
// keeps running while switched off (its on amount fades its output), so that switching it on
// brings in a unit that has settled on what it heard. Render thread, except prepare.
//
// What the chain asks a unit about its next block, so as to put its run off or leave it out
// (passesInputThrough, restsSilent), is a const question answered from the unit's state alone;
// what the block holds is the chain's to know.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "processor/dsp/FxCommon.h"

namespace nolvdsp
{
// What a unit would do to the samples of its next block.
enum class FxPassing : uint8_t
{
    changes,              // its output may differ from its input
    leavesAsIs,           // it writes nothing, or gives every sample back as it is
    // It writes d (1 - 0) + w 0 to each sample d (resting fully dry, its wet signal w still
    // worked out): that is d while w is finite, which it is while the unit has heard only plain
    // samples, except for d = -0, which comes back as +0 (-0 + +0).
    leavesPlainAsIs,
};

namespace detail
{
template <typename U, typename = void>
struct Meets : std::false_type
{
};

template <typename U>
struct Meets<U, std::void_t<decltype (U::kNumber),
                            decltype (std::declval<U&>().prepare (std::declval<const ProcessSpec&>(),
                                                                  std::declval<const typename U::Settings&>())),
                            decltype (std::declval<U&>().reset()),
                            decltype (std::declval<U&>().take (std::declval<const typename U::Settings&>())),
                            decltype (std::declval<U&>().snapSmoothers()),
                            decltype (std::declval<U&>().process (std::declval<const StereoBlock&>(),
                                                                  std::declval<FxMeterRow&>())),
                            decltype (std::declval<const U&>().passesInputThrough()),
                            decltype (std::declval<const U&>().restsSilent()),
                            decltype (std::declval<U&>().skipSilence (std::declval<const StereoBlock&>(),
                                                                      std::declval<FxMeterRow&>())),
                            decltype (std::declval<U&>().valueFills()),
                            decltype (std::declval<U&>().forgetKeptValues())>>
    : std::bool_constant<std::is_same_v<std::decay_t<decltype (U::kNumber)>, nolvfx::FxUnit>
                         && std::is_same_v<decltype (std::declval<const U&>().passesInputThrough()), FxPassing>
                         && std::is_same_v<decltype (std::declval<const U&>().restsSilent()), bool>
                         && std::is_same_v<decltype (std::declval<U&>().valueFills()), uint64_t>
                         && std::is_trivially_copyable_v<typename U::Settings>
                         && sizeof (typename U::Settings) % sizeof (float) == 0
                         && noexcept (std::declval<U&>().reset())
                         && noexcept (std::declval<U&>().take (std::declval<const typename U::Settings&>()))
                         && noexcept (std::declval<U&>().snapSmoothers())
                         && noexcept (std::declval<U&>().process (std::declval<const StereoBlock&>(),
                                                                  std::declval<FxMeterRow&>()))
                         && noexcept (std::declval<const U&>().passesInputThrough())
                         && noexcept (std::declval<const U&>().restsSilent())
                         && noexcept (std::declval<U&>().skipSilence (std::declval<const StereoBlock&>(),
                                                                      std::declval<FxMeterRow&>()))
                         && noexcept (std::declval<U&>().valueFills())
                         && noexcept (std::declval<U&>().forgetKeptValues())>
{
};
} // namespace detail

// Whether U shows the face above, noexcept where it says so (checked for every unit of the chain
// when it is compiled).
template <typename U>
constexpr bool showsFxUnitFace = detail::Meets<U>::value;
} // namespace nolvdsp
