#pragma once
// The tests' way to read the FX page's panel and chain rows, which keep their state private: one
// probe per class, by the class's own names.
#include "ui/fx/FXPanel.h"
#include "ui/fx/FXSlot.h"

// The shown unit as the page last gave it to the panel.
struct FXPanelProbe
{
    static int shownUnit (const FXPanel& p) { return p.shownUnit; }   // as given, not clamped
};

// What a row's lamp, mark and drop outline show.
struct FXSlotProbe
{
    static bool dragOver (const FXSlot& s) { return s.dragOver; }
    static bool unitOn (const FXSlot& s) { return s.unitOn; }
    static bool selected (const FXSlot& s) { return s.selected; }   // its unit is the one shown
};
