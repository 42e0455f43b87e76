// The clip panel's shortcuts and context menu. Each key is checked against the command it stands
// for: the key on one panel and the command on another, from the same start, must leave the
// same clip, selection and history. The menu is checked item by item.
#include "tests/editor/ClipTestSupport.h"
#include "tests/ClipDocumentProbe.h"

using namespace cliptest;

namespace
{
// Each note limits some row of the key table: the one at 0 cannot move earlier, the one at 96 sits
// on pitch 127 and cannot move up, and the one at 48 has room both ways. All starts are multiples
// of 24, the length of a 1/16 step, so Quantize finds nothing to do.
nolvclip::Clip base()
{
    return clipOf ({ note (0, 24, 40, 70), note (48, 24, 45, 90, 1), note (96, 48, 127) });
}

// A snapshot held by value, so it stays valid after start() replaces the panel it was taken from.
// outcome() fills it by position, and undo and redo share a type, so swapping the two fields would
// still compile.
struct Outcome
{
    std::vector<nolvclip::Note> notes;
    std::bitset<nolvclip::kMaxTicks> selection;
    // Number of steps in each history; what the steps contain is not compared.
    size_t undo, redo;
    bool operator== (const Outcome& o) const
    {
        return notes == o.notes && selection == o.selection && undo == o.undo && redo == o.redo;
    }
};

class ClipKeys : public ClipPanelTest
{
protected:
    // The same start for every row: a new instance with the base clip, a selection, a filled
    // clipboard and one undo step.
    void start (std::bitset<nolvclip::kMaxTicks> selected)
    {
        // Must come first: the history, clipboard and edits of the previous row would otherwise
        // carry over into this one.
        restart();
        setClip (base());
        selection() = bits ({ 48 });
        // Only the note at 48 is selected here, so that is what the Paste row has on the
        // clipboard. A failed ASSERT leaves start() alone, not the test that called it.
        ASSERT_TRUE (panel->perform (nolvui::clip::ClipCommand::Copy, -1));
        selection() = bits ({ 0 });
        // Takes the note at 0 from velocity 70 to 50, a real change, so there is a step for the
        // undo row to take back.
        ASSERT_TRUE (panel->perform (nolvui::clip::ClipCommand::Velocity50, -1));
        // Set last, because the two commands above each need a selection of their own.
        selection() = selected;
    }

    Outcome outcome() { return { notesOf (ClipDocumentProbe::clip (doc())), selection(), ClipDocumentProbe::undo (doc()).size(), ClipDocumentProbe::redo (doc()).size() }; }
};
} // namespace

TEST_F (ClipKeys, EachShortcutDoesWhatItsCommandDoesAndOnlyThen)
{
    using K = juce::KeyPress;
    // JUCE's commandModifier is Cmd on macOS and Ctrl elsewhere, so the same rows hold on every
    // platform.
    const int cmd = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier,
              alt = juce::ModifierKeys::altModifier;
    const auto some = bits ({ 0, 96 });
    const auto none = bits ({});

    struct Row
    {
        const char* what;
        K key;
        std::bitset<nolvclip::kMaxTicks> selected;
        // What keyPressed() must return. It is independent of whether anything changes: a
        // swallowed key returns true and leaves the clip alone, while a key whose command has
        // nothing to do may return false.
        bool used;
        // Zero works as a marker only as long as no command in the table has that value.
        int command;   // what the key stands for; 0: nothing may change
    };
    // The selection decides many rows. For example, "up" with only the note at 0 can raise pitch
    // 40, but with 0 and 96 selected the second note is already at 127. Redo is unused because
    // start() undoes nothing.
    const Row rows[] = {
        { "command A", K ('A', cmd, 0), none, true, nolvui::clip::ClipCommand::SelectAll },
        { "command C", K ('C', cmd, 0), some, true, nolvui::clip::ClipCommand::Copy },
        { "command C, nothing selected: passed on", K ('C', cmd, 0), none, false, 0 },
        { "command shift C", K ('C', cmd | shift, 0), some, false, 0 },
        { "command D", K ('D', cmd, 0), bits ({ 0 }), true, nolvui::clip::ClipCommand::Duplicate },
        { "command U", K ('u', cmd, 0), some, false, nolvui::clip::ClipCommand::Quantize },   // already on the grid
        { "command V", K ('V', cmd, 0), none, true, nolvui::clip::ClipCommand::Paste },
        { "command X", K ('X', cmd, 0), some, true, nolvui::clip::ClipCommand::Cut },
        { "command Z", K ('Z', cmd, 0), none, true, nolvui::clip::ClipCommand::Undo },
        { "command shift Z, nothing to redo", K ('Z', cmd | shift, 0), none, false, nolvui::clip::ClipCommand::Redo },
        { "command alt A", K ('A', cmd | alt, 0), some, false, 0 },
        { "command F1", K (K::F1Key, cmd, 0), some, false, 0 },
        { "command Q", K ('Q', cmd, 0), some, false, 0 },
        { "escape", K (K::escapeKey), some, true, nolvui::clip::ClipCommand::Deselect },
        { "delete", K (K::deleteKey), some, true, nolvui::clip::ClipCommand::Delete },
        { "backspace", K (K::backspaceKey), some, true, nolvui::clip::ClipCommand::Delete },
        { "shift delete", K (K::deleteKey, shift, 0), some, false, 0 },
        { "a", K ('a'), some, true, nolvui::clip::ClipCommand::ToggleAccent },
        { "A", K ('A'), some, true, nolvui::clip::ClipCommand::ToggleAccent },
        { "s", K ('s'), some, true, nolvui::clip::ClipCommand::ToggleSlide },
        { "shift a", K ('A', shift, 0), some, false, 0 },
        { "a, nothing selected", K ('a'), none, false, 0 },
        { "up", K (K::upKey), bits ({ 0 }), true, nolvui::clip::ClipCommand::SemitoneUp },
        { "up at 127: swallowed", K (K::upKey), some, true, nolvui::clip::ClipCommand::SemitoneUp },
        { "shift up", K (K::upKey, shift, 0), bits ({ 0 }), true, nolvui::clip::ClipCommand::OctaveUp },
        { "down", K (K::downKey), some, true, nolvui::clip::ClipCommand::SemitoneDown },
        { "shift down", K (K::downKey, shift, 0), some, true, nolvui::clip::ClipCommand::OctaveDown },
        { "left at the start: swallowed", K (K::leftKey), some, true, nolvui::clip::ClipCommand::GridEarlier },
        { "right", K (K::rightKey), bits ({ 48 }), true, nolvui::clip::ClipCommand::GridLater },
        { "shift left", K (K::leftKey, shift, 0), some, true, nolvui::clip::ClipCommand::BarEarlier },
        { "shift right", K (K::rightKey, shift, 0), some, true, nolvui::clip::ClipCommand::BarLater },
        { "right, nothing selected: passed on", K (K::rightKey), none, false, 0 },
        { "alt up", K (K::upKey, alt, 0), some, false, 0 },
        { "q", K ('q'), some, false, 0 },
    };

    for (const auto& row : rows)
    {
        // Names the row in every failure below, including those raised inside start().
        SCOPED_TRACE (row.what);
        start (row.selected);
        const auto before = outcome();
        // Stands as it is for rows without a command, which therefore demand that the key changes
        // nothing.
        Outcome expected = before;
        if (row.command != 0)
        {
            // The result is ignored on purpose: rows such as Redo run a command that has nothing
            // to do, and only the state it leaves matters.
            panel->perform (row.command, -1);
            expected = outcome();
            // The command has already changed this panel, so the key needs a fresh one. Without
            // this, "command D" would duplicate a second time and never match.
            start (row.selected);
        }
        EXPECT_EQ (panel->keyPressed (row.key), row.used);
        EXPECT_TRUE (outcome() == expected);
        if (row.command == 0)
        {
            EXPECT_TRUE (outcome() == before);
        }
    }

    // While a mouse gesture is open no key is used.
    start (some);
    // Set directly, without a mouse press. Both keys would otherwise act, since 0 and 96 are
    // selected and start() left one undo step.
    gesture().gestureActive = true;
    EXPECT_FALSE (panel->keyPressed (K (K::deleteKey)));
    EXPECT_FALSE (panel->keyPressed (K ('Z', cmd, 0)));
    // A delete that got through would leave one note.
    EXPECT_EQ (ClipDocumentProbe::clip (doc()).count, 3);
}

namespace
{
// Copies of the item's values, so the list does not depend on the menu staying alive.
struct ItemState
{
    juce::String text, shortcut;
    int id;
    bool enabled, ticked;
};

// Every item of a menu and its submenus, in order, submenus flattened after their own entry.
void listItems (const juce::PopupMenu& menu, std::vector<ItemState>& out)
{
    // The iterator stays on one level by default; the recursion below enters the submenus, after
    // their own entry has been added.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators are left out, so regrouping the menu does not disturb the expected order.
        if (item.isSeparator)
            continue;
        out.push_back ({ item.text, item.shortcutKeyDescription, item.itemID, item.isEnabled, item.isTicked });
        if (item.subMenu != nullptr)
            listItems (*item.subMenu, out);
    }
}

std::vector<ItemState> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<ItemState> out;
    listItems (menu, out);
    return out;
}

// Matches the whole text, so "Quantize to 1/16" does not find "Quantize to 1/16T". The pointer
// leads into the vector and is stale once items is assigned again; null means no such entry.
const ItemState* find (const std::vector<ItemState>& items, const juce::String& text)
{
    for (const auto& i : items)
        if (i.text == text)
            return &i;
    return nullptr;
}
} // namespace

TEST_F (ClipKeys, TheMenuOffersWhatCanActShowsTheShortcutsAndTicksSharedFlags)
{
    setClip (base());
    panel->clearSelection();
    auto items = itemsOf (panel->buildMenu (-1));

    const char* const order[] = { "Select All", "Deselect", "Cut", "Copy", "Paste", "Duplicate", "Delete", "Quantize to 1/16",
                                  "Transpose", "Up a Semitone", "Down a Semitone", "Up an Octave", "Down an Octave",
                                  "Move", "Earlier by 1/16", "Later by 1/16", "Earlier by a Bar", "Later by a Bar",
                                  "Accent", "Slide", "Velocity", "100 %", "90 %  (default)", "75 %", "50 %", "25 %",
                                  "Undo", "Redo" };
    // Fatal, because the loop below indexes order by the size of items.
    ASSERT_EQ (items.size(), std::size (order));
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ (items[i].text, order[i]);

    // Nothing selected, nothing copied, no history: only Select All.
    for (const auto& i : items)
        EXPECT_EQ (i.enabled, i.text == "Select All") << i.text;

    // Shortcut hints as this platform names the keys.
    const auto hint = [] (int code, int mods) { return juce::KeyPress (code, juce::ModifierKeys (mods), 0).getTextDescriptionWithIcons(); };
    EXPECT_EQ (find (items, "Select All")->shortcut, hint ('A', juce::ModifierKeys::commandModifier));
    EXPECT_EQ (find (items, "Redo")->shortcut, hint ('Z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (find (items, "Down an Octave")->shortcut, hint (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (find (items, "Accent")->shortcut, "A");
   #if ! JUCE_MAC
    // Spelled out, unlike the hints above, which would accept any text JUCE produced for the key.
    // macOS words it differently.
    EXPECT_EQ (find (items, "Copy")->shortcut, "ctrl + C");
   #endif
    // An item's id is the command number itself, the same value perform() takes.
    EXPECT_EQ (find (items, "Select All")->id, nolvui::clip::ClipCommand::SelectAll);
    EXPECT_EQ (find (items, "25 %")->id, nolvui::clip::ClipCommand::Velocity25);

    // A mixed selection: Accent unticked; after a copy and an edit Paste, Paste Here and Undo
    // are offered; the triplet grid shows in the names.
    selection() = bits ({ 0, 48 });
    // Copy fills the clipboard for Paste, and the toggle after it supplies the step for Undo; both
    // must run before the menu is built again.
    ASSERT_TRUE (panel->perform (nolvui::clip::ClipCommand::Copy, -1));
    ASSERT_TRUE (panel->perform (nolvui::clip::ClipCommand::ToggleAccent, -1));
    doc().setTriplet (true);
    items = itemsOf (panel->buildMenu (96));
    // By now the toggle has run on both selected notes, so the accent is shared and ticked. Slide
    // is not on both.
    EXPECT_TRUE (find (items, "Accent")->ticked);
    EXPECT_FALSE (find (items, "Slide")->ticked);
    EXPECT_TRUE (find (items, "Paste")->enabled);
    // Missing from the first list, which was built with -1; passing a tick, here 96, brings it in.
    // Fatal, since the next lines dereference the result.
    ASSERT_NE (find (items, "Paste Here"), nullptr);
    EXPECT_TRUE (find (items, "Paste Here")->enabled);
    EXPECT_EQ (find (items, "Paste Here")->shortcut, "");
    EXPECT_TRUE (find (items, "Undo")->enabled);
    // There is an edit to undo, but nothing has been undone yet.
    EXPECT_FALSE (find (items, "Redo")->enabled);
    EXPECT_NE (find (items, "Quantize to 1/16T"), nullptr);
    EXPECT_NE (find (items, "Later by 1/16T"), nullptr);
    EXPECT_TRUE (find (items, "Velocity")->enabled);
}

TEST_F (ClipKeys, ARightClickSelectsTheNoteUnderItUnlessItIsPartOfTheSelection)
{
    setClip (base());
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto rightClick = [&] (juce::Point<float> p)
    {
        // Only the press is sent: the selection must already be settled and no gesture opened at
        // this point, with no release to tidy up.
        panel->mouseDown (mouse (p, right));
        EXPECT_EQ (gesture().mode, nolvui::clip::ClipPanelGestures::None);
        EXPECT_FALSE (gesture().gestureActive);
        // A menu opened by the press would otherwise still be up at the next click.
        juce::PopupMenu::dismissAllActiveMenus();
    };

    selection() = bits ({ 0, 96 });
    // Tick 50 on pitch 45 lies inside the note that spans 48 to 72. It is outside the selection {
    // 0, 96 }, so it replaces it; in the next case it belongs to { 0, 48 } and both stay selected.
    rightClick (cell (50, 45));
    EXPECT_EQ (selection(), bits ({ 48 }));
    selection() = bits ({ 0, 48 });
    rightClick (cell (50, 45));
    EXPECT_EQ (selection(), bits ({ 0, 48 }));
    rightClick ({ 100.0f, 500.0f });   // beside the grid
    EXPECT_EQ (selection(), bits ({ 0, 48 }));
    // Covers all three clicks: they may change the selection, but neither the notes nor the
    // history.
    EXPECT_TRUE (ClipDocumentProbe::clip (doc()) == base());
    EXPECT_TRUE (ClipDocumentProbe::undo (doc()).empty());
}
