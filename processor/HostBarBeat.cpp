#include "processor/HostBarBeat.h"

#include <cmath>

namespace nolvhost
{
std::optional<int64_t> wholeNumber (double value) noexcept
{
    // 2^63 is the first double beyond int64; -2^63 is the last one within it.
    constexpr double limit = 9223372036854775808.0;
    if (! std::isfinite (value))
        return std::nullopt;
    const double whole = std::floor (value);
    if (whole < -limit || whole >= limit)
        return std::nullopt;
    return (int64_t) whole;
}
} // namespace nolvhost
