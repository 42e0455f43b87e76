#pragma once
// The clip panel's inside as the tests set and read it: the view, the gesture in progress, the
// selection, the panel's clipboard and the toolbar's buttons.
#include "ui/clip/ClipPanel.h"

struct ClipPanelProbe
{
    static auto& view (ClipPanel& p) { return p.view.view; }
    static auto& gesture (ClipPanel& p) { return p.gestures.drag; }
    static auto& selection (ClipPanel& p) { return p.selection; }
    static auto& board (ClipPanel& p) { return p.commands.board; }
    static auto& toolbar (ClipPanel& p) { return p.toolbar; }
};
