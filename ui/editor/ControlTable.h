#pragma once
// The editor's knobs and faders as one table: a row per control (caption, parameter, value format,
// LFO flag, fader or knob, panel look), in the order the editor sets them up. What else names a
// control's parameter finds its row here. Constant data.
#include "params/ParamIds.h"
#include "ui/editor/ControlText.h"

namespace nolvui::editor
{
struct ControlTable
{
    using ParamId = nolvparams::ParamId;
    using Fmt = ControlText::Fmt;

    // The main panel's three knob looks (the look-and-feel reads the number); effect knobs and
    // the faders have none.
    enum class PanelRole
    {
        none = -1,
        large = 0,
        standard = 1,
        small = 2
    };

    // One knob or fader: caption, parameter, value format, the LFO flag, fader or knob, and its
    // look on the main panel.
    struct ControlRow
    {
        const char* caption;
        ParamId param;
        Fmt fmt;
        bool lfo;
        bool fader;
        PanelRole role;
        // The parameter's ID text, for the framework and the component properties.
        const char* id() const noexcept { return nolvparams::idOf (param); }
    };
    static constexpr int kNumControls = 79;
    // Every knob and fader in set-up order, each parameter at most once.
    static const ControlRow kControlTable[kNumControls];
    // The row of a parameter's control; null for a parameter without a knob or fader.
    static const ControlRow* controlRowOf (ParamId) noexcept;
};
} // namespace nolvui::editor
