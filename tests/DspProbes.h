#pragma once
// The tests' one way into the small DSP units' state (they keep it private), one probe per unit,
// by the unit's own names: what the tests read or set that a unit's face does not show. They sit
// in the units' namespace, where the units name them their friends.
#include "processor/dsp/CopySmoothers.h"
#include "processor/dsp/CutFilters.h"
#include "processor/dsp/Envelope.h"

namespace nolvdsp
{
// A copy smoother's ramp as it stands: the step per sample and the samples left.
struct SmootherProbe
{
    const LinearSmoother& s;

    float step() const { return s.step; }
    int countdown() const { return s.countdown; }
};

// A state-variable core's two integrator states.
struct SvfCoreProbe
{
    const SvfCore& c;

    float ic1eq() const { return c.ic1eq; }
    float ic2eq() const { return c.ic2eq; }
};

// The level an envelope's release started from.
struct EnvelopeProbe
{
    const Envelope& e;

    float releaseFrom() const { return e.releaseFrom; }
};
} // namespace nolvdsp
