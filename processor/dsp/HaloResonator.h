#pragma once
// The halo's resonator bank: eight band-pass partials tuned to harmonics 2..24 of the note, each
// slowly detuned by two drift rotors, fed through a 150 Hz high-pass so that only the voice's
// upper content excites them. The envelope, modulation and post filter around it live in the
// halo stage (engine/HaloStage.cpp); this class owns only the bank and its excitation shaping.

#include <array>
#include <cmath>
#include <cstdint>

#include "processor/dsp/ProcessSpec.h"
#include "processor/dsp/Memo.h"

namespace nolvdsp
{
class HaloResonator
{
public:
    static constexpr int kNumPartials = 8;

    // Ratio of each partial to the fundamental, fixed detune in cents, stereo side (+1 leans
    // right, -1 left) and the rates of the two drift rotors in Hz.
    static constexpr float kHarm[kNumPartials] = { 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f, 24.0f };
    static constexpr float kDetune[kNumPartials] = { 2.1f, -2.9f, 1.6f, -2.4f, 3.1f, -1.8f, 2.6f, -3.3f };
    static constexpr float kSide[kNumPartials] = { 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f };
    static constexpr float kDriftRateA[kNumPartials] = { 0.071f, 0.094f, 0.113f, 0.083f, 0.127f, 0.067f, 0.101f, 0.089f };
    static constexpr float kDriftRateB[kNumPartials] = { 0.173f, 0.151f, 0.197f, 0.211f, 0.163f, 0.229f, 0.139f, 0.187f };

    // Coefficients are recomputed once every this many samples and ramped in between.
    static constexpr int kUpdateInterval = 8;

    struct Rotor
    {
        float re = 1.0f, im = 0.0f;
    };

    // The design of one partial for given settings (used by the bank every eighth sample).
    struct PartialDesign
    {
        float freq = 0;   // Hz, after the ceiling
        float g = 0;      // prewarped gain tan(pi f / rate)
        float q = 0;      // resonator Q for the partial's ring time
        float damp = 0;   // 1/Q as the section uses it (Q held to 14..2000)
        float amp = 0;    // band gain before the stereo split
        float gainL = 0, gainR = 0;
    };

    // One trapezoidal state-variable section; returns band-pass, writes low-pass. States whose
    // magnitude falls below 1e-18 are flushed to zero.
    struct SvfOut
    {
        float bp, lp;
    };
    // Inline: it runs up to 24 times per sample (bank, excitation high-pass, post filter).
    static SvfOut svfStep (float u, float a1, float a2, float a3, float& ic1, float& ic2) noexcept
    {
        const float e = u - ic2;
        const float bp = a1 * ic1 + a2 * e;
        const float lp = ic2 + a2 * ic1 + a3 * e;
        ic1 = flushTiny (2.0f * bp - ic1);
        ic2 = flushTiny (2.0f * lp - ic2);
        return { bp, lp };
    }
    static float flushTiny (float v) noexcept { return std::abs (v) < 1.0e-18f ? 0.0f : v; }
    static SvfOut svfStepGK (float u, float g, float k, float& ic1, float& ic2) noexcept
    {
        const float a1 = 1.0f / (1.0f + g * (g + k));
        const float a2 = g * a1;
        return svfStep (u, a1, a2, g * a2, ic1, ic2);
    }

    static float smoothStep (float t) noexcept { return t * t * (3.0f - 2.0f * t); }

    // Ring time in seconds at resonance setting res (0..1): 50 ms .. 2.5 s.
    static float ringTime (float res) noexcept;

    // What the settings make of the whole bank, computed once per coefficient update.
    struct BankShape
    {
        float ringTime = 0;   // seconds at the 500 Hz reference
        float tilt = 0;       // band gain slope above 500 Hz, log2 amplitude per octave
        float decayTilt = 0;  // ring time slope above 500 Hz, log2 per octave
        float c = 1, sn = 0;  // stereo rotation of the width
    };
    static BankShape bankShape (float res, float tone, float width) noexcept;

    // Design of partial k at frequency fk (already detuned; held below 0.45 x rate here).
    static PartialDesign designPartial (int k, float fk, const BankShape& shape, float rate) noexcept;

    //==============================================================================
    void prepare (const ProcessSpec& spec);

    // Back to silence: states, coefficients and increments zeroed, rotors at their start angles,
    // fundamental forgotten, excitation fade-in restarted.
    void reset() noexcept;

    // One sample of the bank. x is the raw excitation, baseFreq the fundamental the bank follows;
    // restart makes the fundamental jump instead of gliding. Adds nothing to L and R but writes them.
    void process (float x, float baseFreq, bool restart, float res, float tone, float width,
                  float& outL, float& outR) noexcept;

    // Recomputes all eight partials for the current fundamental (advancing the drift rotors);
    // ramped spreads the change over the next eight samples.
    void computeCoefficients (float res, float tone, float width, bool ramped) noexcept;

    // The fundamental the bank follows (Hz), as the last sample left it; below 0 after a reset.
    float fundamental() const noexcept { return freq; }

private:
    friend struct HaloResonatorProbe;   // tests read the partials' gains and the states

    // (Aligned: the bank steps them four partials to a register.)
    alignas (16) std::array<float, kNumPartials> ic1 {}, ic2 {};
    alignas (16) std::array<float, kNumPartials> g {}, damp {}, gainL {}, gainR {};
    alignas (16) std::array<float, kNumPartials> dG {}, dDamp {}, dGainL {}, dGainR {};
    int countdown = 0;
    bool coefsReady = false;
    alignas (16) std::array<Rotor, kNumPartials> rotorA {}, rotorB {};
    alignas (16) std::array<Rotor, kNumPartials> stepA {}, stepB {};
    std::array<float, 4> hpState {};
    float hpG = 0.0f;
    std::array<float, 2> hpA1 {}, hpA2 {}, hpA3 {};
    float fadeIn = 0.0f, fadeInStep = 1.0f;
    float rate = 44100.0f;
    float freq = -1.0f;
    float glideCoef = 1.0f;

    // The bank shape for the last res, tone and width (compared bit for bit): it only changes
    // when they do, and costs four transcendental functions.
    BankShape shapeCache {};
    std::array<uint32_t, 3> shapeKey {};
    bool shapeValid = false;

    // Damping of the two high-pass sections: a fourth-order Butterworth.
    static constexpr float kHpDamp[2] = { 1.84775913f, 0.765366912f };
};

// Values of the processor's per-sample halo path kept while their inputs rest.
struct HaloPathCache
{
    Memo<float> follow;                 // final cutoff -> tone follow target
    Memo<std::array<float, 3>> post;    // post filter corner -> a1, a2, a3
};
} // namespace nolvdsp
