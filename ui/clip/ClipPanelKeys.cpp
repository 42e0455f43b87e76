// The clip panel's keyboard shortcuts and context menu. Both only translate into perform calls;
// the menu's item ids are the command ids, and it shows the shortcuts as its key hints.
#include "ui/clip/ClipPanel.h"

#include "ui/clip/ClipCommand.h"

namespace
{
// JUCE defines this modifier as Command on macOS and as Control on Windows and Linux, so the hints
// name the same key that isCommandDown tests in keyPressed.
const auto kCmd = juce::ModifierKeys::commandModifier;
const auto kShift = juce::ModifierKeys::shiftModifier;

// Gives display text only and registers no shortcut. A key that changes in keyPressed has to be
// changed in buildMenu by hand too, or the menu will show the old one.
juce::String hint (int keyCode, int mods = 0)
{
    return juce::KeyPress (keyCode, juce::ModifierKeys (mods), 0).getTextDescriptionWithIcons();
}

// The grid step's name as the menu shows it, e.g. "1/16T" for the triplet sixteenth.
juce::String gridLabel (int snap, bool triplet)
{
    // Any snap value other than 0, 2 or 3 falls through to "1/16". Snap 2 with triplets on, for
    // example, reads "1/32T".
    return juce::String (snap == 0 ? "1/8" : snap == 2 ? "1/32" : snap == 3 ? "1/4" : "1/16") + (triplet ? "T" : "");
}
} // namespace

// Returning true consumes the key. Returning false lets JUCE offer it to the parent components, so
// each refusal below leaves the key free for the rest of the window.
bool ClipPanel::keyPressed (const juce::KeyPress& key)
{
    // During a gesture all keys are declined, so no shortcut can change the clip or the selection
    // halfway through a drag.
    if (drag.gestureActive)
        return false;

    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();

    if (mods.isCommandDown())
    {
        // Where Command is a key of its own, Command with Control is no shortcut of ours; where
        // Command is Control, only Alt rules a shortcut out.
        const bool extraCtrl = juce::ModifierKeys::commandModifier != juce::ModifierKeys::ctrlModifier && mods.isCtrlDown();
        // Codes from 256 up, where JUCE puts many keys that are not characters, are turned away
        // before the code is read as a letter.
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
        // Shift is accepted with Z alone, which has already become Redo above. Command+Shift+C,
        // for instance, is passed on and does not copy.
        if (mods.isShiftDown() && command != ClipCommand::Redo)
            return false;
        // The -1 means no tick under the mouse, the same value showMenu uses when a click misses
        // the cells.
        return perform (command, -1);
    }

    if (mods.isAltDown() || mods.isCtrlDown())
        return false;
    // The plain keys below all act on selected notes. Without any, even Escape and the arrows are
    // passed on, while the Command shortcuts above stay available.
    if (nolvclip::countSelected (document.clipCopy(), selection) == 0)
        return false;

    const bool shift = mods.isShiftDown();
    // Escape works with or without Shift, unlike Delete and the letters below, which are passed on
    // when Shift is held.
    if (code == juce::KeyPress::escapeKey)
        return perform (ClipCommand::Deselect, -1);
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        return ! shift && perform (ClipCommand::Delete, -1);
    if (code == 'a' || code == 'A')
        return ! shift && perform (ClipCommand::ToggleAccent, -1);
    if (code == 's' || code == 'S')
        return ! shift && perform (ClipCommand::ToggleSlide, -1);

    // Zero stands for "not an arrow key", so no arrow command may have the id 0.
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

// Enabled and ticked states are fixed when the menu is built, from one copy of the clip. Any
// change to the selection has to be made before the call, as showMenu does.
juce::PopupMenu ClipPanel::buildMenu (int hereTick) const
{
    const auto& doc = document;
    const auto clip = doc.clipCopy();
    // The pruned selection is a local copy. This method is const and leaves the panel's own
    // selection as it is.
    const auto sel = nolvclip::prune (clip, selection);
    const bool any = sel.any();
    const bool canPaste = board.filled && board.notes.count > 0;
    const auto grid = gridLabel (doc.snap(), doc.triplet());

    const auto add = [] (juce::PopupMenu& m, const juce::String& text, int id, bool enabled, const juce::String& shortcut)
    {
        juce::PopupMenu::Item item (text);
        // The id comes back in showMenu's callback and goes straight to perform. It has to be
        // above zero, because JUCE reports a dismissed menu as 0.
        item.itemID = id;
        item.isEnabled = enabled;
        item.shortcutKeyDescription = shortcut;
        m.addItem (std::move (item));
    };

    // Ticked when every selected note carries the flag.
    const auto allFlagged = [&] (uint8_t mask)
    {
        // Without this test an empty selection would pass the loop with no counterexample and show
        // a tick.
        if (! any)
            return false;
        // Selection bits are indexed by a note's start tick, not by its place in the array.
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

    // addSubMenu takes the menu by value, so a submenu must have all its items before it is
    // attached.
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

    // These two items need a tick, which add has no parameter for, so they are filled in here.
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

    // Undo and redo depend on the document's history alone and stay available without a selection.
    const auto status = doc.status();
    add (m, "Undo", ClipCommand::Undo, status.canUndo, hint ('Z', kCmd));
    add (m, "Redo", ClipCommand::Redo, status.canRedo, hint ('Z', kCmd | kShift));
    return m;
}

// The selection is settled first and the menu built afterwards, so that its items apply to the
// note under the mouse.
void ClipPanel::showMenu (const juce::MouseEvent& e)
{
    int hereTick = -1;
    int tick = 0, pitch = 0;
    if (cellFromMouse (e, tick, pitch))
    {
        const int k = gridTicks();
        // Integer division rounds down to the start of the grid cell: with a step of 24, tick 100
        // gives 4 * 24 = 96.
        hereTick = tick / k * k;
        // A right-click on an unselected note makes it the selection; on a selected one it keeps
        // the whole selection.
        if (const int index = noteAtCell (tick, pitch); index >= 0)
        {
            const auto bit = (size_t) document.clipCopy().notes[(size_t) index].start;
            if (! selection.test (bit))
            {
                selection.reset();
                selection.set (bit);
                repaint();
            }
        }
    }

    const auto screen = e.getScreenPosition();
    // The menu is asynchronous and this method returns at once. The panel may be deleted while the
    // menu is open, so the callback holds a SafePointer, which then turns null, and its own copy
    // of hereTick.
    buildMenu (hereTick).showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ screen.x, screen.y, 1, 1 }),
                                        [safe = juce::Component::SafePointer<ClipPanel> (this), hereTick] (int id)
                                        {
                                            if (id > 0 && safe != nullptr)
                                                safe->perform (id, hereTick);
                                        });
}
