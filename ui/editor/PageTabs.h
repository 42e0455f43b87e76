#pragma once
// The four page tabs (KEYS, FX, CLIP, EQ) under the main panel: one lit at a time, a click asks the
// editor for that page. The page switch itself (what shows, what is raised) is the editor's.
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "ui/toolkit/TabButton.h"

struct EditorProbe;

namespace nolvui::editor
{
class PageTabs
{
public:
    // A click on a tab: the page's index, 0 KEYS .. 3 EQ (set by the editor before the first click).
    std::function<void (int page)> onSelect;

    // The tabs added to the editor above what it holds so far, as one radio group.
    void setUp (juce::Component& editor);
    // Lights the page's tab; below 0 reads as KEYS, above 3 as EQ.
    void show (int page);
    // Side by side, centred on the canvas, at the top of the lower band.
    void layOut (int canvasWidth);

private:
    friend struct ::EditorProbe;

    TabButton keysTab { "KEYS" }, fxTab { "FX" }, clipTab { "CLIP" }, eqTab { "EQ" };
};
} // namespace nolvui::editor
