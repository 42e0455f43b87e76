#pragma once
// The tests' way into the EQ's bands (it keeps them private): a band as it stands, its mode, the
// mode waiting behind its crossfade, the crossfade, its smoothers and its filter pairs.
#include "processor/dsp/Equaliser.h"

namespace nolvdsp
{
struct Eq8Probe
{
    const Eq8& e;

    const auto& band (size_t k) const { return e.bands[k]; }
};
} // namespace nolvdsp
