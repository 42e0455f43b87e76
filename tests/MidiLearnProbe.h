#pragma once
// The tests' way into MIDI learn's table (it keeps it private): a controller bound to a learn
// index directly, as the render thread binds one when it learns, and whether learned values are
// still held for the render thread.
#include "processor/MidiLearn.h"

struct MidiLearnProbe
{
    MidiLearn& m;

    void bind (int cc, int index) { m.ccMap[(size_t) cc].store (index); }
    bool holdingLearnedValues() const { return m.learned.holding(); }
};
