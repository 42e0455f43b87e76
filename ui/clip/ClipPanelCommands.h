#pragma once
// The piano roll's numbered commands (ClipCommand), the edit funnel every change of notes goes
// through, the panel's own clipboard, and the keyboard shortcuts and context menu that name the
// commands. One call changes the clip once: one undo step, the clip handed to the render thread.
// Message thread only. The selection is the panel's; the commands read and change it.
#include <juce_gui_basics/juce_gui_basics.h>

#include <bitset>
#include <functional>

#include "processor/clip/ClipDocument.h"
#include "processor/clip/ClipSelection.h"
#include "ui/clip/ClipPanelView.h"

struct ClipPanelProbe;

namespace nolvui::clip
{
class ClipPanelCommands
{
public:
    using Selection = std::bitset<nolvclip::kMaxTicks>;   // keyed by note start

    // panel: repainted after a change.
    ClipPanelCommands (nolvclip::ClipDocument&, const ClipPanelView&, Selection&, juce::Component& panel);

    // Runs one ClipCommand; tick is used only by PasteHere (pass -1 otherwise). False when the
    // command could not act (nothing changed then). The panel refuses commands while a mouse
    // gesture is open.
    bool perform (int command, int tick);
    // The edit funnel: fn changes a copy of the clip and the (pruned) selection and says whether
    // to keep them. A kept result is normalised, handed to the render thread and closed as one
    // undo step. True when the clip changed.
    bool edit (const std::function<bool (nolvclip::Clip&, Selection&)>& fn);
    void setBars (int bars);   // one undo step; a longer clip repeats what it holds

    // A shortcut as a command; true when the key was one of ours.
    bool keyPressed (const juce::KeyPress&);
    // The context menu; pasteTick is the grid-snapped tick under the mouse, or -1 off the grid
    // (then "Paste Here" is left out). Item ids are ClipCommand values.
    juce::PopupMenu buildMenu (int pasteTick) const;

private:
    friend struct ::ClipPanelProbe;   // tests look at the clipboard

    // The panel's own clipboard, not the system's.
    struct PasteBoard
    {
        nolvclip::Clipboard notes;
        bool filled = false;
        int nextTick = 0;             // where the next Paste puts the clipboard
    };

    nolvclip::ClipDocument& document;
    const ClipPanelView& view;
    Selection& selection;
    juce::Component& panel;
    PasteBoard board;

    void fillClipboard (const nolvclip::Clip&, const Selection& sel, int grid);
    bool pasteAt (int at);
};
} // namespace nolvui::clip
