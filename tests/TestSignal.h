#pragma once
// A reproducible test signal for comparing two forms of a DSP unit.
#include <cmath>
#include <cstdint>
#include <vector>

namespace nolvtest
{
// Steps, silence and a loud stretch, with a little noise from a fixed seed.
inline std::vector<float> testSignal (int n, uint32_t seed)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = (float) ((double) (int32_t) seed / 2147483648.0);
        const float tone = std::sin (0.013f * (float) i) * (i % 3000 < 1500 ? 0.4f : 1.7f);
        x[(size_t) i] = (i / 700) % 5 == 3 ? 0.0f : tone + 0.2f * noise;
    }
    return x;
}
} // namespace nolvtest
