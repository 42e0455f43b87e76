#pragma once
// The tests' way to read the FX page's panel and chain rows, which keep their state private: one
// probe per class, by the class's own names.
#include "ui/fx/FxPanel.h"
#include "ui/fx/FxSlot.h"

// The shown unit as the page last gave it to the panel.
struct FxPanelProbe
{
    static int shownUnit (const nolvui::fx::FxPanel& p) { return p.shownUnit; }   // as given, not clamped
};

// What a row's lamp, mark and drop outline show.
struct FxSlotProbe
{
    static bool dragOver (const nolvui::fx::FxSlot& s) { return s.dragOver; }
    static bool unitOn (const nolvui::fx::FxSlot& s) { return s.unitOn; }
    static bool selected (const nolvui::fx::FxSlot& s) { return s.selected; }   // its unit is the one shown
};
