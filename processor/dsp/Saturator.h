#pragma once
#include <algorithm>
#include <array>
#include <cmath>

#include "processor/dsp/ProcessSpec.h"
#include "processor/dsp/Biquad.h"
#include "processor/dsp/Polyphase4.h"

#include "processor/dsp/Simd.h"

namespace nolvdsp
{
// The voice saturator: a 1024-point transfer table read four times oversampled, with a
// level-dependent bias that makes the curve asymmetric as the signal grows. A rebuilt table
// replaces the old one with a 15 ms linear crossfade; a change during a fade waits as one pending
// mode and drive.
class Saturator
{
public:
    static constexpr int kTableSize = 1024;
    enum Mode { soft = 0, hard = 1, tube = 2, fold = 3 };

    // The curve of a mode before normalisation, for the drive shape e (0..1).
    static float curve (int mode, float e, float x) noexcept
    {
        const float f = e * std::sqrt (e);
        switch (mode)
        {
            case hard: return std::clamp ((1.0f + 30.0f * f) * x, -1.0f, 1.0f);
            case tube: return std::tanh ((1.0f + 14.0f * f) * x + 0.6f) - std::tanh (0.6f);
            case fold: return std::sin ((1.0f + 8.0f * f) * x * 1.57079632679f);
            default:   return std::tanh ((1.0f + 24.0f * f) * x + 0.25f) - std::tanh (0.25f);
        }
    }

    // Builds the table for mode and drive d (1..60) at once, fading from the old table when there
    // is one (before the first block, and where a test wants a given curve).
    void buildTable (int mode, float d) noexcept
    {
        satModeRequested = mode;
        buildSatCurve (d);
    }

    // Once per block, before the samples: drive01 is "drive" (0..1), mode "satMode".
    // Drive moves under 0.5 on the 1..60 scale do not rebuild.
    void blockUpdate (int mode, float drive01) noexcept
    {
        satModeRequested = mode;
        const float d = 1.0f + 59.0f * drive01;

        if (std::abs (d - satTableDrive) > 0.5f || satTableMode != satModeRequested)
        {
            if (satFade >= 1.0f)
            {
                satPendingMode = -1;
                buildSatCurve (d);
            }
            else
            {
                satPendingMode = satModeRequested;
                satPendingDrive = d;
            }
        }
        else if (satFade >= 1.0f && satPendingMode >= 0)
        {
            satModeRequested = satPendingMode;
            satPendingMode = -1;
            buildSatCurve (satPendingDrive);
        }
    }

    // Oversampling sections (an eighth-order Butterworth at 0.45·sr for the rate 4·sr), the input
    // follower's coefficients; states cleared. Tables, fade and pending change are kept.
    void prepare (const ProcessSpec& spec) noexcept
    {
        const double sr = spec.sampleRate;
        sampleRate = sr;
        static constexpr double twoQ[4] = { 1.0196, 1.20268, 1.79996, 5.12584 };
        const double w = 2.0 * 3.14159265358979323846 * 0.45 / 4.0;
        BiquadFilter sections[4];
        for (int i = 0; i < 4; ++i)
            sections[i].setLowPass (w, twoQ[i]);
        satUp.setSections (sections);
        satDown.setSections (sections);
        satLevelRise = (float) (1.0 - std::exp (-1.0 / (0.005 * sr)));
        satLevelFall = (float) (1.0 - std::exp (-1.0 / (0.12 * sr)));
        reset();
    }

    // Silence: the oversampling sections and the input follower start from rest.
    void reset() noexcept
    {
        satUp.reset();
        satDown.reset();
        satLevel = 0.0f;
    }

    // Follows the input's magnitude (5 ms up, 120 ms down); returns the level.
    inline float followLevel (float x) noexcept
    {
        const float a = std::abs (x);
        satLevel += (a - satLevel) * (a > satLevel ? satLevelRise : satLevelFall);
        return satLevel;
    }

    // One table read at v (input plus bias, -2..2), crossfaded from the previous table while a
    // fade runs. Out-of-range and non-finite inputs read the table's ends.
    inline float readTable (float v) const noexcept
    {
        float r = ((v * 0.5f) + 1.0f) * 0.5f * 1023.0f;
        r = r > 0.0f ? (r < 1023.0f ? r : 1023.0f) : 0.0f;
        int j = (int) r;
        j = j > 1022 ? 1022 : j;
        const float t = r - (float) j;
        const size_t J = (size_t) j;
        float s = satTable[J] + (satTable[J + 1] - satTable[J]) * t;
        if (satFade < 1.0f)
        {
            const float sb = satTableBefore[J] + (satTableBefore[J + 1] - satTableBefore[J]) * t;
            s = s * satFade + sb * (1.0f - satFade);
        }
        return s;
    }

    // readTable (in[i] + bias) for the four sub-samples: the positions side by side in a vector
    // register, the same operations as readTable.
    inline void readTable4 (const float (&in)[4], float bias, float (&out)[4]) const noexcept
    {
#if NOLV_SSE2
        __m128 r = _mm_add_ps (_mm_loadu_ps (in), _mm_set1_ps (bias));
        r = _mm_mul_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (r, _mm_set1_ps (0.5f)), _mm_set1_ps (1.0f)), _mm_set1_ps (0.5f)), _mm_set1_ps (1023.0f));
        r = _mm_min_ps (_mm_max_ps (r, _mm_setzero_ps()), _mm_set1_ps (1023.0f));   // NaN reads the start
        const __m128 jf = _mm_min_ps (_mm_cvtepi32_ps (_mm_cvttps_epi32 (r)), _mm_set1_ps (1022.0f));
        const __m128 t = _mm_sub_ps (r, jf);
        alignas (16) int32_t j[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (j), _mm_cvttps_epi32 (jf));
        auto lerp = [&] (const std::array<float, kTableSize>& table)
        {
            const float* T = table.data();
            const __m128 a = _mm_setr_ps (T[j[0]], T[j[1]], T[j[2]], T[j[3]]);
            const __m128 b = _mm_setr_ps (T[j[0] + 1], T[j[1] + 1], T[j[2] + 1], T[j[3] + 1]);
            return _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), t));
        };
        __m128 s = lerp (satTable);
        if (satFade < 1.0f)
        {
            const __m128 fade = _mm_set1_ps (satFade);
            s = _mm_add_ps (_mm_mul_ps (s, fade), _mm_mul_ps (lerp (satTableBefore), _mm_set1_ps (1.0f - satFade)));
        }
        _mm_storeu_ps (out, s);
#else
        for (int i = 0; i < 4; ++i)
            out[i] = readTable (in[i] + bias);
#endif
    }

    // The scaled and limited input the table sees (also the dry path of the mix).
    static inline float inputOf (float y) noexcept { return std::clamp (0.6546f * y, -2.0f, 2.0f); }

    // One sample: y is the ladder output; returns the saturated sample, with dry set to the
    // scaled input for the mix.
    inline float process (float y, float& dry) noexcept
    {
        const float x = inputOf (y);
        dry = x;
        const float bias = 0.1f * followLevel (x);
        satFade = std::min (1.0f, satFade + satFadeStep);

        // Zero stuffing (the factor 4 restores the level), up through the interpolation filter,
        // the table, down through the decimation filter. The saturated sample is the first of
        // the four; the other three only advance the filter.
        float up[4], shaped[4];
        satUp.upsample (4.0f * x, up);
        readTable4 (up, bias, shaped);
        return satDown.downsample (shaped);
    }

private:
    friend struct SaturatorProbe;   // tests read the tables, the fade and the pending change

    // Rebuilds the table for drive d (1..60) in the mode satModeRequested, fading from the old
    // table when there is one. The normaliser keeps an input of magnitude 0.3 at or below
    // 0.3·(1 + 0.25e) whatever the drive, so the drive changes the character more than the level.
    void buildSatCurve (float d) noexcept
    {
        if (satTableMode >= 0)
        {
            satTableBefore = satTable;
            satFade = 0.0f;
            satFadeStep = 1.0f / std::max (1.0f, 0.015f * (float) sampleRate);
        }

        const float e = std::clamp ((d - 1.0f) / 59.0f, 0.0f, 1.0f);
        const int mode = satModeRequested;

        float u = 1.0e-6f;
        for (int i = -32; i <= 32; ++i)
            u = std::max (u, std::abs (curve (mode, e, 0.3f * (float) i / 32.0f)));

        const float scale = (1.0f + 0.25f * e) * 0.3f / u;
        for (int j = 0; j < kTableSize; ++j)
        {
            const float x = 2.0f * (2.0f * (float) j / 1023.0f - 1.0f);
            satTable[(size_t) j] = curve (mode, e, x) * scale;
        }

        satTableMode = mode;
        satTableDrive = d;
    }

    std::array<float, kTableSize> satTable {};
    std::array<float, kTableSize> satTableBefore {};
    int satModeRequested = 0;
    int satTableMode = -1;        // -1: no table yet
    float satTableDrive = 0.0f;   // the drive (1..60) the table was built for
    float satFade = 1.0f;         // 1: no crossfade
    float satFadeStep = 1.0f;
    int satPendingMode = -1;      // -1: nothing pending
    float satPendingDrive = 0.0f;
    Polyphase4 satUp, satDown;     // the eighth-order oversampling filters, four sub-samples a step
    float satLevel = 0.0f, satLevelRise = 0.0f, satLevelFall = 0.0f;
    double sampleRate = 44100.0;
};
} // namespace nolvdsp
