#pragma once
// The result of a pure function kept for its last argument. The render path evaluates
// transcendental functions of values that rest for thousands of samples (a pan position, a
// curve control, a resting cutoff); the same argument gives the same result, so keeping it
// changes nothing in the output. Arguments are compared bit for bit: -0 and +0 count as
// different arguments, and a NaN only matches the very same NaN.
#include <cstdint>
#include <cstring>

namespace nolvdsp
{
inline uint32_t floatBits (float v) noexcept
{
    uint32_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

template <typename Result>
struct Memo
{
    template <typename Fn>
    const Result& get (float x, Fn&& fn) noexcept
    {
        const uint32_t k = floatBits (x);
        if (! valid || k != key)
        {
            value = fn (x);
            key = k;
            valid = true;
        }
        return value;
    }

    void clear() noexcept { valid = false; }

    Result value {};
    uint32_t key = 0;
    bool valid = false;
};
} // namespace nolvdsp
