#pragma once
// The tests' one way into the filter stage's state (the stage keeps it private): what the
// tests read of the cutoff's smoother and the crossfade's waiting change, which its public face
// (FilterStage::view) does not show.
#include "processor/engine/FilterStage.h"

struct FilterProbe
{
    const FilterStage& f;

    float smoothedCutoff() const { return f.cutoffNow; }   // Hz, before the envelope and LFO
    // The mode and slope waiting for the running crossfade to end (-1: none).
    int pendingLowPass() const { return f.ladderPendingLP; }
    int pendingPoles() const { return f.ladderPendingPoles; }
};
