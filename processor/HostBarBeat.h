#pragma once
// An LV2 host's bar and the place in it, as a time:Position gives them (render thread: the LV2
// wrapper's play head reads every report through these). No allocation.
#include <cstdint>
#include <optional>

namespace nolvhost
{
// A count a host sends as a number of any type (a bar, a frame): none unless it is finite and
// within 64 bits; a fraction is cut towards minus infinity. No cast can overflow.
std::optional<int64_t> wholeNumber (double) noexcept;
} // namespace nolvhost
