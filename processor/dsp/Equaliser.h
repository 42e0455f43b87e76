#pragma once
// The eight-band parametric equaliser after the effect chain: eight biquad bands in series, each
// with smoothed frequency, gain and Q, a 15 ms on/off fade and a 50 ms equal-power crossfade when
// its mode changes (one further change may wait behind a running crossfade).

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <tuple>

#include "processor/dsp/ProcessSpec.h"
#include "processor/dsp/Biquad.h"

namespace nolvdsp
{
class Eq8
{
public:
    static constexpr int kNumBands = 8;

    // Band modes ("eqMode0".."eqMode7").
    enum Mode { bell = 0, lowShelf = 1, highShelf = 2, lowPass = 3, highPass = 4, notch = 5 };

    // Sets the rate, clears every filter state, gives the smoothers their ramps and forgets each
    // band's mode, so the next update takes its settings at once. Coefficients stay as they are.
    void prepare (const ProcessSpec& spec);

    // Silence: every band's filters start from rest.
    void reset() noexcept;

    // Once per block per band, with the band's plain parameter values.
    void updateBand (int band, float freqHz, float gainDb, float q, int mode, bool on);

    // Sets f's coefficients for the mode (cookbook forms, a0 normalised to 1); states untouched.
    // A mode outside 0..5 leaves f unchanged.
    static void applyMode (BiquadFilter& f, int mode, float freqHz, float gainDb, float q, float rate) noexcept;

    // The design limits: 20 Hz .. min(0.45 x rate, 20 kHz), Q 0.1 .. 18.
    float designFreq (float freqHz) const noexcept;
    static float designQ (float q) noexcept;

    // One stereo sample through the eight bands in series.
    void process (float& l, float& r) noexcept;

    // True while nothing moves: no band's frequency, gain, Q or on amount ramps and no mode
    // crossfade runs. A block that starts resting stays so to its end (only updateBand, between
    // blocks, starts ramps).
    bool resting() const noexcept;

    // A resting block of two channels: the same steps on the same values as process() on each
    // sample, without the per-sample ramp and fade checks.
    void processBlock (float* left, float* right, int numSamples) noexcept;

    // The same over a resting block of two channels, handing each sample's result to
    // tail (i, l, r) instead of writing it (EqualiserBlock.h).
    template <typename Tail>
    void processBlockWith (const float* left, const float* right, int numSamples, Tail&& tail) noexcept;

    // Counts the changes that can move a band's coefficients, on/off amount or states from
    // outside the resting path (prepare, reset, updateBand, a sample of process): equal counts
    // mean the coefficients are as they were. Render thread.
    uint32_t changeCount() const noexcept { return changes; }
    // How often the resting path has worked out its plan since construction.
    uint64_t planCount() const noexcept { return plansMade; }

    // A band's coefficients in its current mode (its left and right filters share them), as the
    // editor's graph draws the band.
    BiquadFilter::Coefficients coefficients (int band) const noexcept { return bands[(size_t) band].left.coefficients(); }

private:
    friend struct Eq8Probe;   // tests read a band's mode, crossfade and filters
    friend struct SignalAccess;

    struct Band
    {
        BiquadFilter left, right;        // the filter pair in the current mode
        BiquadFilter oldLeft, oldRight;  // the pair in the previous mode, run during a crossfade
        juce::SmoothedValue<float> freq { 1000.0f }, gain { 0.0f }, q { 0.7f }, onAmount { 0.0f };
        float xfade = 1.0f;              // mode crossfade position; 1 = none running
        float xfadeStep = 1.0f;
        int mode = -1;                   // -1 until the first update after preparation
        int pendingMode = -1;            // mode waiting for the running crossfade; -1 none
        float lastFreq = 1000.0f, lastGain = 0.0f, lastQ = 0.7f;

        // Its signal state (SignalState.h): both pairs. The old pair is cleared when a crossfade
        // ends, as it is not heard again before the next crossfade copies the current pair in.
        template <typename Self>
        static auto signalState (Self& self) noexcept { return std::tie (self.left, self.right, self.oldLeft, self.oldRight); }
    };

    std::array<Band, kNumBands> bands;

    template <typename Self>
    static auto signalState (Self& self) noexcept { return std::tie (self.bands); }
    float rate = 44100.0f;

    void startCrossfade (Band& b, int newMode) noexcept;
    void changed() noexcept
    {
        ++changes;
        plan.valid = false;
    }

    // What the resting path works out from the bands before its first sample (the bands it runs,
    // their coefficients four lanes wide, how each mixes in), kept from one block to the next
    // while nothing has changed: resting bands keep their coefficients and amounts. Only bands
    // whose coefficients alone decide that they run are kept in it (see processBlockWith).
    struct RestingPlan
    {
        struct Unit
        {
            alignas (16) float b0[4], b1[4], b2[4], a1[4], a2[4], amount[4];
            int mixMode = 0;
            bool paired = false;
            size_t first = 0, second = 0;
        };
        Unit units[kNumBands];
        size_t count = 0;
        bool valid = false;
    };
    RestingPlan plan;
    uint32_t changes = 0;
    uint64_t plansMade = 0;
};
} // namespace nolvdsp
