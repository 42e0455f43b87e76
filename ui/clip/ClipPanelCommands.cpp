// The clip panel's numbered commands and the edit funnel every command that changes notes goes
// through (one call, one undo step, and the clip handed to the render thread); the keyboard
// shortcuts and the context menu, which only translate into perform calls: the menu's item ids
// are the command ids, and it shows the shortcuts as its key hints.
#include "ui/clip/ClipPanelCommands.h"

#include "ui/clip/ClipCommand.h"

namespace nolvui::clip
{
using Selection = ClipPanelCommands::Selection;

namespace
{
const auto kCmd = juce::ModifierKeys::commandModifier;
const auto kShift = juce::ModifierKeys::shiftModifier;

juce::String hint (int keyCode, int mods = 0)
{
    // The key press is built only to be described, so its text character stays 0. JUCE puts the
    // platform's own modifier symbols or names into the text.
    return juce::KeyPress (keyCode, juce::ModifierKeys (mods), 0).getTextDescriptionWithIcons();
}

// The grid step's name as the menu shows it, e.g. "1/16T" for the triplet sixteenth.
juce::String gridLabel (int snap, bool triplet)
{
    // A snap of 1 has no test of its own: it and any value not listed read as "1/16". Snap 3 with
    // triplet on gives "1/4T".
    return juce::String (snap == 0 ? "1/8" : snap == 2 ? "1/32" : snap == 3 ? "1/4" : "1/16") + (triplet ? "T" : "");
}
} // namespace

ClipPanelCommands::ClipPanelCommands (nolvclip::ClipDocument& d, const ClipPanelView& v, Selection& s, juce::Component& p)
    : document (d), view (v), selection (s), panel (p)
{
}

// Runs fn on the document's working clip with a pruned copy of the selection, which fn may
// replace. The panel's own selection is written only after editClip has handed a clip back, so a
// refused edit leaves it as it was. The result says whether the notes or settings really changed,
// not merely whether fn agreed.
bool ClipPanelCommands::edit (const std::function<bool (nolvclip::Clip&, Selection&)>& fn)
{
    auto& doc = document;
    Selection sel;
    nolvclip::Clip before;
    const auto now = doc.editClip ([&] (nolvclip::Clip& work)
    {
        // Copied inside the callback, so the comparison at the end is with the very clip fn
        // started from.
        before = work;
        sel = nolvclip::prune (work, selection);
        return fn (work, sel);
    });
    if (! now.has_value())
        return false;

    // The selection fn left is pruned once more, this time against the clip editClip returned,
    // because fn may have moved or removed the notes its keys stood for.
    selection = nolvclip::prune (*now, sel);
    panel.repaint();
    // An edit can go through and still return false: setting velocity 90 on notes that already
    // have 90 repaints the panel but reports no change.
    return *now != before;
}

// Shared by Cut and Copy. It reads the given clip and writes only the clipboard, so Cut has to
// call it before it removes the notes.
void ClipPanelCommands::fillClipboard (const nolvclip::Clip& clip, const Selection& sel, int grid)
{
    int origin = 0;
    board.notes = nolvclip::copySelection (clip, sel, grid, origin);
    board.filled = true;
    // A block with origin 96 and span 48 sets the next paste to tick 144.
    board.nextTick = origin + board.notes.span;   // a Paste right after lands just after the block
}

bool ClipPanelCommands::pasteAt (int at)
{
    if (! board.filled || board.notes.count <= 0)
        return false;
    // This refusal comes before nextTick is touched, so a Paste that has run past the end of the
    // clip keeps being refused until a new Copy or Cut, a Paste Here inside the clip, or a longer
    // clip. It also turns away the tick of -1 that the keyboard passes.
    if (at < 0 || at >= view.clipTicks())
        return false;

    // Repeated pastes tile the block forward, whatever this one's outcome.
    board.nextTick = at + board.notes.span;
    const auto notes = board.notes;
    return edit ([&notes, at] (nolvclip::Clip& c, Selection& s)
    {
        // The result of paste replaces the selection, so the next command acts on the pasted block
        // and not on the notes it was copied from.
        s = nolvclip::paste (c, notes, at);
        return true;
    });
}

void ClipPanelCommands::setBars (int n)
{
    edit ([n] (nolvclip::Clip& c, Selection& s)
    {
        // Returning false refuses the edit, so asking for the present length does not go through
        // as a change.
        if (n == c.bars)
            return false;
        // Lengths are limited to 1, 2 or 4 bars: 0 gives 1, and 3 or anything above gives 4.
        const int b = n < 2 ? 1 : (n == 2 ? 2 : 4);
        if (b != c.bars)
        {
            // The repeat needs room for at least one whole further copy of the old clip, as in 1
            // to 2, 1 to 4 and 2 to 4 bars. A shorter clip skips this and goes straight to the new
            // length.
            if (b > c.bars && b / c.bars >= 2)
            {
                // A longer clip repeats what it holds, as far as 256 notes go.
                const int existing = c.count;
                // The number of notes is taken before the loop because count grows with each copy.
                // From 1 to 4 bars, i runs from 1 to 3 and shifts the copies by one, two and three
                // bars. With 200 notes going from 1 to 2 bars, only the first 56 are repeated.
                for (int i = 1; i < b / c.bars && c.count < nolvclip::kMaxNotes; ++i)
                    for (int j = 0; j < existing && c.count < nolvclip::kMaxNotes; ++j)
                    {
                        auto copy = c.notes[(size_t) j];
                        copy.start = (int16_t) (copy.start + c.bars * nolvclip::kTicksPerBar * i);
                        c.notes[(size_t) c.count++] = copy;
                    }
            }
            // The length changes only after the copying, since both the number of copies and their
            // shift are worked out from the old one. normalise then sees the appended notes
            // together with the new length.
            c.bars = b;
            nolvclip::normalise (c);
        }
        s = nolvclip::prune (c, s);
        return true;
    });
}

// The return value tells the caller whether the command did anything. Only PasteHere reads tick;
// other callers can pass -1.
bool ClipPanelCommands::perform (int command, int tick)
{
    // This snapshot serves the early refusals, SelectAll and the clipboard. Commands that change
    // notes do not write to it: they go through edit, which hands them the working clip and a
    // freshly pruned selection.
    const auto clip = document.clipCopy();
    const auto sel = nolvclip::prune (clip, selection);
    const int n = (int) sel.count();
    const int k = view.gridTicks();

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
            // Selection keys are note starts, so a move in time makes the old keys stale. Taking
            // over what move returns keeps the same notes selected, and arrow keys can be pressed
            // repeatedly.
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
            // One selected note without the flag is enough to make this a set and not a clear.
            // With two of three notes accented, the first toggle accents the third and the next
            // one clears all three. The decision needs the whole selection, hence a pass of its
            // own before any note is written.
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
        // Velocity is a percentage from 1 to 100, so a 0 would be stored as 1.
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
        // removeSelected still needs the keys, so they are cleared after it and not before.
        s.reset();
        return true;
    };

    switch (command)
    {
        // Selecting is not an edit of the clip: SelectAll and Deselect write the selection
        // directly and so add no undo step. On an empty clip this returns false.
        case ClipCommand::SelectAll:
            selection = nolvclip::selectAll (clip);
            panel.repaint();
            return clip.count > 0;

        case ClipCommand::Deselect:
            if (n == 0)
                return false;
            selection.reset();
            panel.repaint();
            return true;

        case ClipCommand::Cut:
            if (n == 0)
                return false;
            // The clipboard is filled from the snapshot while the notes still exist. The removal
            // that follows is the part that can be undone; undo does not restore the earlier
            // clipboard.
            fillClipboard (clip, sel, k);
            return edit (removeSelection);

        case ClipCommand::Copy:
            if (n == 0)
                return false;
            fillClipboard (clip, sel, k);
            return true;

        case ClipCommand::Paste:     return pasteAt (board.nextTick);
        case ClipCommand::PasteHere: return pasteAt (tick);

        // Works on a block of its own and leaves the clipboard alone, so a later Paste still gives
        // what was last copied.
        case ClipCommand::Duplicate:
        {
            if (n == 0)
                return false;
            const int step = k < 2 ? 1 : k;
            return edit ([step] (nolvclip::Clip& c, Selection& s)
            {
                int origin = 0;
                const auto block = nolvclip::copySelection (c, s, step, origin);
                // The copy starts where the block ends and is refused if that is at or past the
                // end of the clip. In a clip ending at tick 384, a block at 288 with span 96 would
                // start at 384 and is refused; one at 192 goes to 288.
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
                // Quantising can change note starts, so the selection is replaced by the one
                // quantise returns, as with a move.
                s = nolvclip::quantise (c, s, k);
                return true;
            });

        case ClipCommand::SemitoneUp:   return moveBy (0, 1);
        case ClipCommand::SemitoneDown: return moveBy (0, -1);
        case ClipCommand::OctaveUp:     return moveBy (0, 12);
        case ClipCommand::OctaveDown:   return moveBy (0, -12);
        // k is the view's grid step at the moment of the command, so the same key moves notes by a
        // different distance after the grid has been changed.
        case ClipCommand::GridEarlier:  return moveBy (-k, 0);
        case ClipCommand::GridLater:    return moveBy (k, 0);
        case ClipCommand::BarEarlier:   return moveBy (-nolvclip::kTicksPerBar, 0);
        case ClipCommand::BarLater:     return moveBy (nolvclip::kTicksPerBar, 0);

        case ClipCommand::Undo:
        case ClipCommand::Redo:
        {
            // History steps go straight to the document, since sending them through edit would
            // treat them as new edits. The selection is dropped afterwards because its keys belong
            // to the clip before the step; if there is nothing to undo or redo, it stays.
            auto& doc = document;
            if (! (command == ClipCommand::Undo ? doc.undoClip() : doc.redoClip()))
                return false;
            selection.reset();
            panel.repaint();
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

// Returning false leaves the key for JUCE to offer to other components. Command shortcuts are
// handled first and work without a selection where their command allows it; the plain keys below
// need one.
bool ClipPanelCommands::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();

    if (mods.isCommandDown())
    {
        // Where Command is a key of its own, Command with Control is no shortcut of ours; where
        // Command is Control, only Alt rules a shortcut out.
        const bool extraCtrl = juce::ModifierKeys::commandModifier != juce::ModifierKeys::ctrlModifier && mods.isCtrlDown();
        // Codes from 256 up are not plain letters, so they are turned away before the cast to a
        // character in the switch.
        if (mods.isAltDown() || extraCtrl || code >= 256)
            return false;

        int command = 0;
        switch (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code))
        {
            case 'a': command = ClipCommand::SelectAll; break;
            case 'c': command = ClipCommand::Copy; break;
            case 'd': command = ClipCommand::Duplicate; break;
            case 'u': command = ClipCommand::Quantize; break;
            case 'v': command = ClipCommand::Paste; break;
            case 'x': command = ClipCommand::Cut; break;
            case 'z': command = mods.isShiftDown() ? ClipCommand::Redo : ClipCommand::Undo; break;
            default: return false;
        }
        // Shift has a meaning only with Z, where it chooses Redo. Command with Shift and C, for
        // example, is not taken as Copy.
        if (mods.isShiftDown() && command != ClipCommand::Redo)
            return false;
        return perform (command, -1);
    }

    if (mods.isAltDown() || mods.isCtrlDown())
        return false;
    // With nothing selected, the plain letters, arrows, Delete and Escape are all passed on, so
    // the panel does not swallow them.
    if (nolvclip::countSelected (document.clipCopy(), selection) == 0)
        return false;

    const bool shift = mods.isShiftDown();
    if (code == juce::KeyPress::escapeKey)
        return perform (ClipCommand::Deselect, -1);
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        return ! shift && perform (ClipCommand::Delete, -1);
    if (code == 'a' || code == 'A')
        return ! shift && perform (ClipCommand::ToggleAccent, -1);
    if (code == 's' || code == 'S')
        return ! shift && perform (ClipCommand::ToggleSlide, -1);

    // 0 stands for no arrow key, which relies on none of the arrow commands having that id.
    int arrow = 0;
    if (code == juce::KeyPress::upKey)         arrow = shift ? ClipCommand::OctaveUp : ClipCommand::SemitoneUp;
    else if (code == juce::KeyPress::downKey)  arrow = shift ? ClipCommand::OctaveDown : ClipCommand::SemitoneDown;
    else if (code == juce::KeyPress::leftKey)  arrow = shift ? ClipCommand::BarEarlier : ClipCommand::GridEarlier;
    else if (code == juce::KeyPress::rightKey) arrow = shift ? ClipCommand::BarLater : ClipCommand::GridLater;
    if (arrow == 0)
        return false;

    // An arrow with a selection is ours even when the move is refused at the edge of the range.
    perform (arrow, -1);
    return true;
}

// Reads the state once, while the menu is being built. A negative hereTick means there is no place
// under the mouse to paste at, and Paste Here is left out.
juce::PopupMenu ClipPanelCommands::buildMenu (int hereTick) const
{
    const auto& doc = document;
    const auto clip = doc.clipCopy();
    // Pruned in the same way as in perform, so the items that need a selection are enabled under
    // the condition perform tests.
    const auto sel = nolvclip::prune (clip, selection);
    const bool any = sel.any();
    // Looks only at whether there is something to paste. Whether the target tick lies in the clip
    // is left to pasteAt.
    const bool canPaste = board.filled && board.notes.count > 0;
    const auto grid = gridLabel (doc.snap(), doc.triplet());

    const auto add = [] (juce::PopupMenu& m, const juce::String& text, int id, bool enabled, const juce::String& shortcut)
    {
        juce::PopupMenu::Item item (text);
        item.itemID = id;
        item.isEnabled = enabled;
        item.shortcutKeyDescription = shortcut;
        m.addItem (std::move (item));
    };

    // Ticked when every selected note carries the flag.
    const auto allFlagged = [&] (uint8_t mask)
    {
        // Without this test an empty selection would pass the loop with no note lacking the flag,
        // and the item would show a tick.
        if (! any)
            return false;
        for (int i = 0; i < clip.count; ++i)
            if (sel.test ((size_t) clip.notes[(size_t) i].start) && (clip.notes[(size_t) i].flags & mask) == 0)
                return false;
        return true;
    };

    juce::PopupMenu m;
    add (m, "Select All", ClipCommand::SelectAll, clip.count > 0, hint ('A', kCmd));
    add (m, "Deselect", ClipCommand::Deselect, any, hint (juce::KeyPress::escapeKey));
    m.addSeparator();
    add (m, "Cut", ClipCommand::Cut, any, hint ('X', kCmd));
    add (m, "Copy", ClipCommand::Copy, any, hint ('C', kCmd));
    add (m, "Paste", ClipCommand::Paste, canPaste, hint ('V', kCmd));
    if (hereTick >= 0)
        add (m, "Paste Here", ClipCommand::PasteHere, canPaste, {});
    add (m, "Duplicate", ClipCommand::Duplicate, any, hint ('D', kCmd));
    add (m, "Delete", ClipCommand::Delete, any, hint (juce::KeyPress::deleteKey));
    m.addSeparator();
    add (m, "Quantize to " + grid, ClipCommand::Quantize, any, hint ('U', kCmd));

    juce::PopupMenu transpose;
    add (transpose, "Up a Semitone", ClipCommand::SemitoneUp, any, hint (juce::KeyPress::upKey));
    add (transpose, "Down a Semitone", ClipCommand::SemitoneDown, any, hint (juce::KeyPress::downKey));
    add (transpose, "Up an Octave", ClipCommand::OctaveUp, any, hint (juce::KeyPress::upKey, kShift));
    add (transpose, "Down an Octave", ClipCommand::OctaveDown, any, hint (juce::KeyPress::downKey, kShift));
    m.addSubMenu ("Transpose", transpose, any);

    juce::PopupMenu move;
    add (move, "Earlier by " + grid, ClipCommand::GridEarlier, any, hint (juce::KeyPress::leftKey));
    add (move, "Later by " + grid, ClipCommand::GridLater, any, hint (juce::KeyPress::rightKey));
    add (move, "Earlier by a Bar", ClipCommand::BarEarlier, any, hint (juce::KeyPress::leftKey, kShift));
    add (move, "Later by a Bar", ClipCommand::BarLater, any, hint (juce::KeyPress::rightKey, kShift));
    m.addSubMenu ("Move", move, any);
    m.addSeparator();

    // These two are built by hand because add has no way to set a tick. Their hints are bare
    // letters, matching the keys that keyPressed takes without a modifier.
    for (const auto& [text, id, mask, key] : { std::tuple<const char*, int, uint8_t, const char*> { "Accent", ClipCommand::ToggleAccent, nolvclip::kFlagAccent, "A" },
                                               std::tuple<const char*, int, uint8_t, const char*> { "Slide", ClipCommand::ToggleSlide, nolvclip::kFlagSlide, "S" } })
    {
        juce::PopupMenu::Item item (text);
        item.itemID = id;
        item.isEnabled = any;
        item.isTicked = allFlagged (mask);
        item.shortcutKeyDescription = key;
        m.addItem (std::move (item));
    }

    juce::PopupMenu velocity;
    add (velocity, "100 %", ClipCommand::Velocity100, any, {});
    add (velocity, "90 %  (default)", ClipCommand::Velocity90, any, {});
    add (velocity, "75 %", ClipCommand::Velocity75, any, {});
    add (velocity, "50 %", ClipCommand::Velocity50, any, {});
    add (velocity, "25 %", ClipCommand::Velocity25, any, {});
    m.addSubMenu ("Velocity", velocity, any);
    m.addSeparator();

    // Undo and Redo depend on the document's history and not on the selection, so they can be
    // enabled while the note commands are greyed out.
    const auto status = doc.status();
    add (m, "Undo", ClipCommand::Undo, status.canUndo, hint ('Z', kCmd));
    add (m, "Redo", ClipCommand::Redo, status.canRedo, hint ('Z', kCmd | kShift));
    return m;
}
} // namespace nolvui::clip
