// The clip panel's numbered commands and the edit funnel every command that changes notes goes
// through: one call, one undo step, and the clip handed to the render thread.
#include "ui/clip/ClipPanel.h"

#include "ui/clip/ClipCommand.h"

using Selection = std::bitset<nolvclip::kMaxTicks>;

bool ClipPanel::edit (const std::function<bool (nolvclip::Clip&, Selection&)>& fn)
{
    auto& doc = document;
    Selection sel;
    nolvclip::Clip before;
    const auto now = doc.editClip ([&] (nolvclip::Clip& work)
    {
        before = work;
        sel = nolvclip::prune (work, selection);
        return fn (work, sel);
    });
    if (! now.has_value())
        return false;

    selection = nolvclip::prune (*now, sel);
    repaint();
    return *now != before;
}

void ClipPanel::fillClipboard (const nolvclip::Clip& clip, const Selection& sel, int grid)
{
    int origin = 0;
    board.notes = nolvclip::copySelection (clip, sel, grid, origin);
    board.filled = true;
    board.nextTick = origin + board.notes.span;   // a Paste right after lands just after the block
}

bool ClipPanel::pasteAt (int at)
{
    if (! board.filled || board.notes.count <= 0)
        return false;
    if (at < 0 || at >= clipTicks())
        return false;

    // Repeated pastes tile the block forward, whatever this one's outcome.
    board.nextTick = at + board.notes.span;
    const auto notes = board.notes;
    return edit ([&notes, at] (nolvclip::Clip& c, Selection& s)
    {
        s = nolvclip::paste (c, notes, at);
        return true;
    });
}

bool ClipPanel::perform (int command, int tick)
{
    if (drag.gestureActive)
        return false;

    const auto clip = document.clipCopy();
    const auto sel = nolvclip::prune (clip, selection);
    const int n = (int) sel.count();
    const int k = gridTicks();

    if (command < ClipCommand::SelectAll || command > ClipCommand::numCommands)
        return false;

    const auto moveBy = [this, n] (int ticks, int semitones)
    {
        if (n == 0)
            return false;
        return edit ([ticks, semitones] (nolvclip::Clip& c, Selection& s)
        {
            if (s.none())
                return false;
            s = nolvclip::move (c, s, ticks, semitones, false, true);
            return true;
        });
    };

    const auto toggleFlag = [this, n] (uint8_t mask)
    {
        if (n == 0)
            return false;
        return edit ([mask] (nolvclip::Clip& c, Selection& s)
        {
            bool all = s.any();
            for (int i = 0; i < c.count; ++i)
                if (s.test ((size_t) c.notes[(size_t) i].start) && (c.notes[(size_t) i].flags & mask) == 0)
                    all = false;
            for (int i = 0; i < c.count; ++i)
                if (s.test ((size_t) c.notes[(size_t) i].start))
                    c.notes[(size_t) i].flags = (uint8_t) (all ? c.notes[(size_t) i].flags & ~mask
                                                               : c.notes[(size_t) i].flags | mask);
            return true;
        });
    };

    const auto setVelocity = [this, n] (int v)
    {
        if (n == 0)
            return false;
        const auto velocity = (uint8_t) juce::jlimit (1, 100, v);
        return edit ([velocity] (nolvclip::Clip& c, Selection& s)
        {
            for (int i = 0; i < c.count; ++i)
                if (s.test ((size_t) c.notes[(size_t) i].start))
                    c.notes[(size_t) i].velocity = velocity;
            return true;
        });
    };

    const auto removeSelection = [] (nolvclip::Clip& c, Selection& s)
    {
        nolvclip::removeSelected (c, s);
        s.reset();
        return true;
    };

    switch (command)
    {
        case ClipCommand::SelectAll:
            selection = nolvclip::selectAll (clip);
            repaint();
            return clip.count > 0;

        case ClipCommand::Deselect:
            if (n == 0)
                return false;
            selection.reset();
            repaint();
            return true;

        case ClipCommand::Cut:
            if (n == 0)
                return false;
            fillClipboard (clip, sel, k);
            return edit (removeSelection);

        case ClipCommand::Copy:
            if (n == 0)
                return false;
            fillClipboard (clip, sel, k);
            return true;

        case ClipCommand::Paste:     return pasteAt (board.nextTick);
        case ClipCommand::PasteHere: return pasteAt (tick);

        case ClipCommand::Duplicate:
        {
            if (n == 0)
                return false;
            const int step = k < 2 ? 1 : k;
            return edit ([step] (nolvclip::Clip& c, Selection& s)
            {
                int origin = 0;
                const auto block = nolvclip::copySelection (c, s, step, origin);
                if (origin + block.span >= c.endTick())
                    return false;
                s = nolvclip::paste (c, block, origin + block.span);
                return true;
            });
        }

        case ClipCommand::Delete:
            if (n == 0)
                return false;
            return edit (removeSelection);

        case ClipCommand::Quantize:
            if (n == 0)
                return false;
            return edit ([k] (nolvclip::Clip& c, Selection& s)
            {
                s = nolvclip::quantise (c, s, k);
                return true;
            });

        case ClipCommand::SemitoneUp:   return moveBy (0, 1);
        case ClipCommand::SemitoneDown: return moveBy (0, -1);
        case ClipCommand::OctaveUp:     return moveBy (0, 12);
        case ClipCommand::OctaveDown:   return moveBy (0, -12);
        case ClipCommand::GridEarlier:  return moveBy (-k, 0);
        case ClipCommand::GridLater:    return moveBy (k, 0);
        case ClipCommand::BarEarlier:   return moveBy (-nolvclip::kTicksPerBar, 0);
        case ClipCommand::BarLater:     return moveBy (nolvclip::kTicksPerBar, 0);

        case ClipCommand::Undo:
        case ClipCommand::Redo:
        {
            auto& doc = document;
            if (! (command == ClipCommand::Undo ? doc.undoClip() : doc.redoClip()))
                return false;
            selection.reset();
            repaint();
            return true;
        }

        case ClipCommand::ToggleAccent: return toggleFlag (nolvclip::kFlagAccent);
        case ClipCommand::ToggleSlide:  return toggleFlag (nolvclip::kFlagSlide);
        case ClipCommand::Velocity100:  return setVelocity (100);
        case ClipCommand::Velocity90:   return setVelocity (90);
        case ClipCommand::Velocity75:   return setVelocity (75);
        case ClipCommand::Velocity50:   return setVelocity (50);
        case ClipCommand::Velocity25:   return setVelocity (25);
        default: break;
    }
    return false;
}
