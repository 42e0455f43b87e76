#pragma once
// The tests' way into the clip hand-over's slots (it keeps them private): which slot each side
// holds and whether the exchange holds a fresh clip.
#include "processor/clip/ClipHandOver.h"

struct ClipHandOverProbe
{
    const nolvclip::ClipHandOver& h;

    int back() const { return h.clipSlotBack; }                        // the message thread's
    int front() const { return h.clipSlotFront; }                      // the render thread's
    int exchanged() const { return h.clipSlotShared.load() & 3; }      // the exchange's
    bool fresh() const { return (h.clipSlotShared.load() & 4) != 0; }  // published, not yet taken
};
