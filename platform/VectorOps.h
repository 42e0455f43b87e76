#pragma once
#include <cstddef>

// The three buffer operations the render path uses: clear, element-wise multiply and scale.
// Plain loops the compiler vectorises; same argument order on every platform.
namespace nolvplatform
{
inline void vectorClear (float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = 0.0f;
}

// dst[i] = a[i] * b[i]; dst may alias a or b.
inline void vectorMultiply (const float* a, const float* b, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = a[i] * b[i];
}

// dst[i] = src[i] * scale; dst may alias src.
inline void vectorScale (const float* src, float scale, float* dst, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = src[i] * scale;
}
} // namespace nolvplatform
