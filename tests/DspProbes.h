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

// A cut filter's two sections and the bass-mono filter's one (tests compare their states after
// two runs).
struct CutFilterProbe
{
    const CutFilter& f;

    const SvfCore& left() const { return f.leftCore; }
    const SvfCore& right() const { return f.rightCore; }
};

struct BassMonoFilterProbe
{
    const BassMonoFilter& f;

    const SvfCore& core() const { return f.core; }
};

// The level an envelope's release started from.
struct EnvelopeProbe
{
    const Envelope& e;

    float releaseFrom() const { return e.releaseFrom; }
};
} // namespace nolvdsp
