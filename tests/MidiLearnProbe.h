#pragma once
// The tests' way to read what MIDI learn keeps private: whether learned values are still held for
// the render thread. Controllers are bound as the product binds them (learnOrApplyController
// while a parameter is armed, or a state's table read with deserialiseMidiLearn).
#include "processor/MidiLearn.h"

struct MidiLearnProbe
{
    const nolvprocessor::MidiLearn& m;

    bool holdingLearnedValues() const { return m.learned.holding(); }
};
