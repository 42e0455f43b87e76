#pragma once
// The clip editor's numbered commands. The numbers are the context menu's item ids, so they are
// fixed: ClipPanel::perform takes them as ints.

namespace nolvui::clip
{
struct ClipCommand
{
    enum Id
    {
        SelectAll = 1,
        Deselect,
        Cut,
        Copy,
        Paste,
        PasteHere,
        Duplicate,
        Delete,
        Quantize,
        SemitoneUp,
        SemitoneDown,
        OctaveUp,
        OctaveDown,
        GridEarlier,
        GridLater,
        BarEarlier,
        BarLater,
        Undo,
        Redo,
        ToggleAccent,
        ToggleSlide,
        Velocity100,
        Velocity90,
        Velocity75,
        Velocity50,
        Velocity25,
        numCommands = Velocity25
    };
};
} // namespace nolvui::clip
