#pragma once
// The clip panel's inside as the tests read it: the view, the gesture in progress, the selection,
// the panel's clipboard and the toolbar's buttons (handed out to be clicked).
//
// Writes: the view, command and key tests start from an exact zoom and scroll, selection or open
// gesture; the panel reaches these only through the mouse gestures and zoom steps those tests are
// not about. The full page and the velocity lane are set through the panel's own face.
#include "ui/clip/ClipPanel.h"

struct ClipPanelProbe
{
    static auto& view (nolvui::clip::ClipPanel& p) { return p.view.view; }
    static auto& gesture (nolvui::clip::ClipPanel& p) { return p.gestures.drag; }
    static auto& selection (nolvui::clip::ClipPanel& p) { return p.selection; }
    static const auto& board (const nolvui::clip::ClipPanel& p) { return p.commands.board; }
    static auto& toolbar (nolvui::clip::ClipPanel& p) { return p.toolbar; }
};
