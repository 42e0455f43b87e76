#pragma once
// The tests' one way into the voice's DSP units' state (they keep it private), one probe per
// unit, by the unit's own names: what the tests read or set that a unit's face does not show.
// They sit in the units' namespace, where the units name them their friends.
#include <cstddef>

#include "processor/dsp/HaloResonator.h"
#include "processor/dsp/LadderFilter.h"
#include "processor/dsp/Saturator.h"

namespace nolvdsp
{
// The saturator's tables, the crossfade between them and the change waiting for it to end.
struct SaturatorProbe
{
    const Saturator& s;

    float table (size_t j) const { return s.satTable[j]; }
    float tableBefore (size_t j) const { return s.satTableBefore[j]; }   // the one fading out
    int tableMode() const { return s.satTableMode; }                      // -1: no table yet
    float tableDrive() const { return s.satTableDrive; }                  // 1..60
    float fade() const { return s.satFade; }                              // 1: no crossfade
    float fadeStep() const { return s.satFadeStep; }
    int pendingMode() const { return s.satPendingMode; }                  // -1: nothing pending
};

// The ladder's body follower's attack and release coefficients (per step at the doubled rate):
// what a plain step of the ladder reads beside the coefficients.
struct LadderProbe
{
    const LadderFilter& f;

    float bodyAttack() const { return f.bodyAttack; }
    float bodyRelease() const { return f.bodyRelease; }
};

// A halo partial's left gain and prewarped section gain as they stand, a section's first
// integrator and the excitation's fade-in after a reset (0..1).
struct HaloResonatorProbe
{
    const HaloResonator& h;

    float gainL (size_t k) const { return h.gainL[k]; }
    float g (size_t k) const { return h.g[k]; }
    float ic1 (size_t k) const { return h.ic1[k]; }
    float fadeIn() const { return h.fadeIn; }
};
} // namespace nolvdsp
