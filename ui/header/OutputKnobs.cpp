/*
 * Pairs the output and pan parameters with their knobs and captions, and places both pairs
 * leftward from x: at x = 700 the output knob spans 596 to 632.
 */
#include "ui/header/OutputKnobs.h"

namespace nolvui::header
{
nolvui::ControlRef OutputKnobs::control (nolvparams::ParamId param) noexcept
{
    if (param == nolvparams::ParamId::output)
        return { &outputKnob, &outputCaption };
    if (param == nolvparams::ParamId::pan)
        return { &panKnob, &panCaption };
    return { nullptr, nullptr };
}

void OutputKnobs::layOut (int x)
{
    outputKnob.setBounds (x - 104, 26, 36, 36);
    outputCaption.setBounds (x - 120, 62, 68, 14);
    panKnob.setBounds (x - 54, 26, 36, 36);
    panCaption.setBounds (x - 70, 62, 68, 14);
}
} // namespace nolvui::header
