#pragma once
// The header's output knobs, MASTER and PAN, left of the preset buttons. They are set up and bound
// from the editor's control table like every other knob (control() hands them out by parameter).
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include "params/ParamIds.h"
#include "ui/toolkit/ControlRef.h"

struct EditorProbe;

namespace nolvui::header
{
class OutputKnobs
{
public:
    // The knob and caption of MASTER or PAN; nulls for any other parameter.
    nolvui::ControlRef control (nolvparams::ParamId) noexcept;
    // Both knobs, their captions under them, left of x (the preset buttons' left edge).
    void layOut (int x);

private:
    friend struct ::EditorProbe;

    juce::Slider outputKnob, panKnob;
    juce::Label outputCaption, panCaption;
};
} // namespace nolvui::header
