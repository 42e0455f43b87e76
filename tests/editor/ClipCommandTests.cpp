// The clip editor's 26 commands through ClipPanel::perform: what each does to the clip and the
// selection, that each edit is one undo step, that a refused command changes nothing, and that
// the result is what the render thread plays after the next block.
#include "tests/editor/ClipTestSupport.h"
#include "tests/ClipDocumentProbe.h"

#include <functional>

using namespace cliptest;
using nolvclip::Note;
using Selection = std::bitset<nolvclip::kMaxTicks>;

namespace
{
// Three notes of one bar: a plain one at velocity 70, an accented one, a long one.
nolvclip::Clip base()
{
    // A bar is 384 ticks and the grid step is 24. The notes cover 0-24, 48-72 and 96-144, so the
    // gap at 24-48 is free for a pasted or duplicated first note. The last note takes the default
    // velocity, 90, which the refused Velocity 90 case relies on. Flag 1 is accent and flag 2 is
    // slide.
    return clipOf ({ note (0, 24, 40, 70), note (48, 24, 45, 90, 1), note (96, 48, 50) });
}

// One table row: the state to set up, the command, and the state expected afterwards. Both tests
// feed such rows to ClipCommands::run.
struct CommandCase
{
    const char* what;
    // Valid numbers run from 1 to 26; 0 and 27 are used as refused ones.
    int command;
    nolvclip::Clip clip;
    // A bit stands for a note's start tick, not its place in the clip. A bit may be set where no
    // note starts, as in the refused Deselect case.
    Selection selected;
    std::function<void (nolvui::clip::ClipPanel&)> prepare;   // runs after the clip and selection are set
    // The second argument of perform. Only the Paste Here cases give a position; the others pass
    // -1.
    int tick;
    std::vector<Note> after;
    Selection selectedAfter;
    // 1 for an edit or Redo, -1 for Undo, and 0 for a refused command or one that only touches the
    // selection or the clipboard.
    int undoSteps;                               // change of the undo history's depth
};

class ClipCommands : public ClipPanelTest
{
protected:
    // Runs one case on the fixture's shared panel, so it first sets clip, gesture flag and
    // selection anew. The outcome is checked in the document first and then, after one block, on
    // the render side.
    void run (const CommandCase& k, bool expectedResult)
    {
        SCOPED_TRACE (k.what);
        setClip (k.clip);
        // An earlier case may have left a gesture active, and then every command here would be
        // refused.
        gesture().gestureActive = false;
        selection() = k.selected;
        // A case that gives {} holds an empty function, which must not be called.
        if (k.prepare)
            k.prepare (*panel);
        // Read after prepare, so the steps prepare adds are not counted. For Undo, the deletion in
        // deleteLast comes before this line and the case sees -1, not 0.
        const auto undoBefore = (int) ClipDocumentProbe::undo (doc()).size();

        EXPECT_EQ (panel->perform (k.command, k.tick), expectedResult);
        EXPECT_EQ (notesOf (ClipDocumentProbe::clip (doc())), k.after);
        EXPECT_EQ (selection(), k.selectedAfter);
        EXPECT_EQ ((int) ClipDocumentProbe::undo (doc()).size() - undoBefore, k.undoSteps);

        // Refused commands go through this too: the render thread must still hold the unchanged
        // clip.
        block();
        EXPECT_TRUE (playing() == ClipDocumentProbe::clip (doc())) << "the render thread plays another clip";
    }
};

// The lowest selected tick, or -1 when nothing is selected. A paste selects the notes it placed,
// so this tells where the block landed.
int firstBit (const Selection& s)
{
    for (int t = 0; t < nolvclip::kMaxTicks; ++t)
        if (s.test ((size_t) t))
            return t;
    return -1;
}

// Fills the clipboard with the note at 0 and leaves that note selected. That is why the refused
// Paste Here case expects bit 0 set although it starts with no selection. Copy adds no undo step.
void copyFirst (nolvui::clip::ClipPanel& p)
{
    ClipPanelProbe::selection (p) = bits ({ 0 });
    ASSERT_TRUE (p.perform (nolvui::clip::ClipCommand::Copy, -1));
}

// Removes the note at 96, which adds one undo step and leaves nothing selected. Undo and Redo
// cases use it to get a history.
void deleteLast (nolvui::clip::ClipPanel& p)
{
    ClipPanelProbe::selection (p) = bits ({ 96 });
    ASSERT_TRUE (p.perform (nolvui::clip::ClipCommand::Delete, -1));
}
} // namespace

TEST_F (ClipCommands, EveryCommandActsAsOneUndoStepThatTheNextBlockPlays)
{
    const auto b = base();
    const auto n0 = note (0, 24, 40, 70), n48 = note (48, 24, 45, 90, 1), n96 = note (96, 48, 50);
    // A single note in a clip of 768 ticks, so that moving it by a bar has room.
    const auto twoBars = [] (int start) { return clipOf ({ note (start, 24, 40) }, 2); };
    // A negative argument keeps the field as it is. Flags are replaced as a whole, not combined
    // with the old ones. The note is passed by value, so n0, n48 and n96 stay unchanged.
    const auto with = [] (Note n, int pitch = -1, int velocity = -1, int flags = -1)
    {
        if (pitch >= 0) n.pitch = (uint8_t) pitch;
        if (velocity >= 0) n.velocity = (uint8_t) velocity;
        if (flags >= 0) n.flags = (uint8_t) flags;
        return n;
    };
    const auto moved = [] (Note n, int start) { n.start = (int16_t) start; return n; };

    // Some expected values: Quantize pulls the start from 30 to 24 and also rounds the length from
    // 20 to 24. Up an Octave adds 12, so 50 becomes 62. Earlier by a Bar gives 400 - 384 = 16.
    // Moved, pasted and duplicated notes are selected at their new ticks, while Cut and Delete
    // leave no selection. Accent on a mixed selection changes only n0, since n48 already has it.
    const CommandCase cases[] = {
        { "Select All", nolvui::clip::ClipCommand::SelectAll, b, {}, {}, -1, { n0, n48, n96 }, bits ({ 0, 48, 96 }), 0 },
        { "Deselect", nolvui::clip::ClipCommand::Deselect, b, bits ({ 48 }), {}, -1, { n0, n48, n96 }, {}, 0 },
        { "Cut", nolvui::clip::ClipCommand::Cut, b, bits ({ 48 }), {}, -1, { n0, n96 }, {}, 1 },
        { "Copy", nolvui::clip::ClipCommand::Copy, b, bits ({ 0, 48 }), {}, -1, { n0, n48, n96 }, bits ({ 0, 48 }), 0 },
        { "Paste after the copied block", nolvui::clip::ClipCommand::Paste, b, {}, copyFirst, -1,
          { n0, moved (n0, 24), n48, n96 }, bits ({ 24 }), 1 },
        { "Paste Here", nolvui::clip::ClipCommand::PasteHere, b, {}, copyFirst, 192, { n0, n48, n96, moved (n0, 192) }, bits ({ 192 }), 1 },
        { "Duplicate", nolvui::clip::ClipCommand::Duplicate, b, bits ({ 0 }), {}, -1, { n0, moved (n0, 24), n48, n96 }, bits ({ 24 }), 1 },
        { "Delete", nolvui::clip::ClipCommand::Delete, b, bits ({ 96 }), {}, -1, { n0, n48 }, {}, 1 },
        { "Quantize", nolvui::clip::ClipCommand::Quantize, clipOf ({ note (30, 20, 40) }), bits ({ 30 }), {}, -1, { note (24, 24, 40) }, bits ({ 24 }), 1 },
        { "Up a Semitone", nolvui::clip::ClipCommand::SemitoneUp, b, bits ({ 0 }), {}, -1, { with (n0, 41), n48, n96 }, bits ({ 0 }), 1 },
        { "Down a Semitone", nolvui::clip::ClipCommand::SemitoneDown, b, bits ({ 0 }), {}, -1, { with (n0, 39), n48, n96 }, bits ({ 0 }), 1 },
        { "Up an Octave", nolvui::clip::ClipCommand::OctaveUp, b, bits ({ 0, 96 }), {}, -1, { with (n0, 52), n48, with (n96, 62) }, bits ({ 0, 96 }), 1 },
        { "Down an Octave", nolvui::clip::ClipCommand::OctaveDown, b, bits ({ 0 }), {}, -1, { with (n0, 28), n48, n96 }, bits ({ 0 }), 1 },
        { "Earlier by a grid step", nolvui::clip::ClipCommand::GridEarlier, b, bits ({ 48 }), {}, -1, { n0, moved (n48, 24), n96 }, bits ({ 24 }), 1 },
        { "Later by a grid step", nolvui::clip::ClipCommand::GridLater, b, bits ({ 48 }), {}, -1, { n0, moved (n48, 72), n96 }, bits ({ 72 }), 1 },
        { "Earlier by a Bar", nolvui::clip::ClipCommand::BarEarlier, twoBars (400), bits ({ 400 }), {}, -1, { note (16, 24, 40) }, bits ({ 16 }), 1 },
        { "Later by a Bar", nolvui::clip::ClipCommand::BarLater, twoBars (16), bits ({ 16 }), {}, -1, { note (400, 24, 40) }, bits ({ 400 }), 1 },
        { "Undo", nolvui::clip::ClipCommand::Undo, b, {}, deleteLast, -1, { n0, n48, n96 }, {}, -1 },
        { "Redo", nolvui::clip::ClipCommand::Redo, b, {}, [] (nolvui::clip::ClipPanel& p) { deleteLast (p); ASSERT_TRUE (p.perform (nolvui::clip::ClipCommand::Undo, -1)); },
          -1, { n0, n48 }, {}, 1 },
        { "Accent on a mixed selection sets it on all", nolvui::clip::ClipCommand::ToggleAccent, b, bits ({ 0, 48 }), {}, -1,
          { with (n0, -1, -1, 1), n48, n96 }, bits ({ 0, 48 }), 1 },
        { "Slide", nolvui::clip::ClipCommand::ToggleSlide, b, bits ({ 96 }), {}, -1, { n0, n48, with (n96, -1, -1, 2) }, bits ({ 96 }), 1 },
        { "Velocity 100", nolvui::clip::ClipCommand::Velocity100, b, bits ({ 0 }), {}, -1, { with (n0, -1, 100), n48, n96 }, bits ({ 0 }), 1 },
        { "Velocity 90", nolvui::clip::ClipCommand::Velocity90, b, bits ({ 0 }), {}, -1, { with (n0, -1, 90), n48, n96 }, bits ({ 0 }), 1 },
        { "Velocity 75", nolvui::clip::ClipCommand::Velocity75, b, bits ({ 0 }), {}, -1, { with (n0, -1, 75), n48, n96 }, bits ({ 0 }), 1 },
        { "Velocity 50", nolvui::clip::ClipCommand::Velocity50, b, bits ({ 0, 48 }), {}, -1, { with (n0, -1, 50), with (n48, -1, 50), n96 }, bits ({ 0, 48 }), 1 },
        { "Velocity 25", nolvui::clip::ClipCommand::Velocity25, b, bits ({ 0 }), {}, -1, { with (n0, -1, 25), n48, n96 }, bits ({ 0 }), 1 },
    };
    // Adding a command breaks the build until a case is added here. Only the number is compared,
    // so a command listed twice in place of another would pass.
    static_assert (sizeof (cases) / sizeof (cases[0]) == nolvui::clip::ClipCommand::numCommands);
    for (const auto& k : cases)
        run (k, true);
}

TEST_F (ClipCommands, ACommandThatCannotActReturnsFalseAndChangesNothing)
{
    const auto b = base();
    const auto same = notesOf (b);
    // One note of a grid step's length in a one-bar clip. Starting at 360 it ends at 360 + 24 =
    // 384, exactly the clip end, which leaves no room for a duplicate or a later step.
    const auto one = [] (int start, int pitch) { return clipOf ({ note (start, 24, pitch) }); };
    // Runs as a prepare step because run() clears the flag first; the next case clears it again.
    const auto hold = [] (nolvui::clip::ClipPanel& p) { ClipPanelProbe::gesture (p).gestureActive = true; };

    // The cases share one panel and run in order, so keep the paste before any copy ahead of the
    // first copyFirst, and the two without history ahead of deleteLast. Limits met here: 127 + 1
    // and 11 - 12 = -1 leave the pitch range, and 96 - 384 falls before the clip. Bit 30 matches
    // no note in base(), so Deselect finds nothing to do and leaves the bit set.
    const CommandCase cases[] = {
        { "Select All on an empty clip", nolvui::clip::ClipCommand::SelectAll, {}, {}, {}, -1, {}, {}, 0 },
        { "Deselect with nothing selected", nolvui::clip::ClipCommand::Deselect, b, bits ({ 30 }), {}, -1, same, bits ({ 30 }), 0 },
        { "Cut with nothing selected", nolvui::clip::ClipCommand::Cut, b, {}, {}, -1, same, {}, 0 },
        { "Copy with nothing selected", nolvui::clip::ClipCommand::Copy, b, {}, {}, -1, same, {}, 0 },
        { "Paste before any copy", nolvui::clip::ClipCommand::Paste, b, bits ({ 0 }), {}, -1, same, bits ({ 0 }), 0 },
        { "Paste Here at the clip end", nolvui::clip::ClipCommand::PasteHere, b, {}, copyFirst, 384, same, bits ({ 0 }), 0 },
        { "Duplicate of a block ending at the clip end", nolvui::clip::ClipCommand::Duplicate, one (360, 40), bits ({ 360 }), {}, -1,
          { note (360, 24, 40) }, bits ({ 360 }), 0 },
        { "Quantize of notes on the grid", nolvui::clip::ClipCommand::Quantize, b, bits ({ 0, 48 }), {}, -1, same, bits ({ 0, 48 }), 0 },
        { "Up a Semitone at 127", nolvui::clip::ClipCommand::SemitoneUp, one (0, 127), bits ({ 0 }), {}, -1, { note (0, 24, 127) }, bits ({ 0 }), 0 },
        { "Down an Octave below 0", nolvui::clip::ClipCommand::OctaveDown, one (0, 11), bits ({ 0 }), {}, -1, { note (0, 24, 11) }, bits ({ 0 }), 0 },
        { "Earlier by a Bar in the first bar", nolvui::clip::ClipCommand::BarEarlier, b, bits ({ 96 }), {}, -1, same, bits ({ 96 }), 0 },
        { "Later by a Bar in a one-bar clip", nolvui::clip::ClipCommand::BarLater, b, bits ({ 0 }), {}, -1, same, bits ({ 0 }), 0 },
        { "Later by a grid step past the end", nolvui::clip::ClipCommand::GridLater, one (360, 40), bits ({ 360 }), {}, -1,
          { note (360, 24, 40) }, bits ({ 360 }), 0 },
        { "Undo with no history", nolvui::clip::ClipCommand::Undo, b, {}, {}, -1, same, {}, 0 },
        { "Redo with no history", nolvui::clip::ClipCommand::Redo, b, {}, {}, -1, same, {}, 0 },
        { "a velocity every selected note has", nolvui::clip::ClipCommand::Velocity90, b, bits ({ 48, 96 }), {}, -1, same, bits ({ 48, 96 }), 0 },
        { "Accent with nothing selected", nolvui::clip::ClipCommand::ToggleAccent, b, {}, {}, -1, same, {}, 0 },
        { "any command during a mouse gesture", nolvui::clip::ClipCommand::Delete, b, bits ({ 0 }), hold, -1, same, bits ({ 0 }), 0 },
        { "Undo during a mouse gesture", nolvui::clip::ClipCommand::Undo, b, {}, [] (nolvui::clip::ClipPanel& p) { deleteLast (p); ClipPanelProbe::gesture (p).gestureActive = true; },
          -1, { note (0, 24, 40, 70), note (48, 24, 45, 90, 1) }, {}, 0 },
        { "command 0", 0, b, bits ({ 0 }), {}, -1, same, bits ({ 0 }), 0 },
        { "command 27", 27, b, bits ({ 0 }), {}, -1, same, bits ({ 0 }), 0 },
    };
    // The same checks as for accepted commands, with false expected from perform.
    for (const auto& k : cases)
        run (k, false);
}

TEST_F (ClipCommands, RepeatedPastesTileTheBlockUntilTheClipEnd)
{
    // Notes from tick 30 to 70 on a 24-tick grid: origin 24, span 48.
    setClip (clipOf ({ note (30, 20, 40), note (50, 20, 43) }));
    selection() = bits ({ 30, 50 });
    ASSERT_TRUE (panel->perform (nolvui::clip::ClipCommand::Copy, -1));
    // The block is widened to whole grid steps: 30 goes down to 24 and the end at 70 goes up to
    // 72. The span is 72 - 24 = 48, and the next paste starts at 72.
    EXPECT_EQ (board().nextTick, 72);
    EXPECT_EQ (board().notes.span, 48);

    std::vector<int> placed;
    // The loop relies on perform returning false once the next position lies past the clip end;
    // otherwise it would never stop.
    while (panel->perform (nolvui::clip::ClipCommand::Paste, -1))
        placed.push_back (firstBit (selection()));
    // Notes keep their offset within the block: the first lies 30 - 24 = 6 ticks in, so pasting at
    // 72 puts it at 78, and each further paste adds 48. The last block starts at 360, still inside
    // the clip, although its second note would start at 360 + 26 = 386, past the end at 384.
    EXPECT_EQ (placed, std::vector<int> ({ 78, 126, 174, 222, 270, 318, 366 }));
    // Every paste is a step of its own. The comparison with the full depth also needs a history
    // that was empty before the first paste, so loading the clip and copying must add nothing.
    EXPECT_EQ (ClipDocumentProbe::undo (doc()).size(), placed.size());
    // Seven pastes move the position to 72 + 7 * 48 = 408. That is beyond 384, which is what ended
    // the loop.
    EXPECT_EQ (board().nextTick, 408);

    // Cut and paste: the block goes after where it was, not back in its place.
    setClip (clipOf ({ note (30, 20, 40), note (200, 20, 43) }));
    selection() = bits ({ 30 });
    ASSERT_TRUE (panel->perform (nolvui::clip::ClipCommand::Cut, -1));
    ASSERT_TRUE (panel->perform (nolvui::clip::ClipCommand::Paste, -1));
    EXPECT_EQ (notesOf (ClipDocumentProbe::clip (doc())), std::vector<Note> ({ note (78, 20, 40), note (200, 20, 43) }));

    // Paste Here refused at the clip end leaves the next paste position alone.
    const int next = board().nextTick;
    EXPECT_FALSE (panel->perform (nolvui::clip::ClipCommand::PasteHere, 384));
    EXPECT_EQ (board().nextTick, next);
}

TEST_F (ClipCommands, TogglingAccentTwiceClearsItAndAPastedNoteSoundsInTheNextBlock)
{
    setClip (base());
    selection() = bits ({ 0, 48 });
    // The first toggle finds a mixed selection and sets both accents; the second finds both set
    // and clears both. The note at 48 therefore ends without the accent it had in base().
    ASSERT_TRUE (panel->perform (nolvui::clip::ClipCommand::ToggleAccent, -1));
    ASSERT_TRUE (panel->perform (nolvui::clip::ClipCommand::ToggleAccent, -1));
    // The mask looks at the accent bit alone and ignores other flags.
    EXPECT_EQ (ClipDocumentProbe::clip (doc()).notes[0].flags & 1, 0);
    EXPECT_EQ (ClipDocumentProbe::clip (doc()).notes[1].flags & 1, 0);

    // Listen: the clip previewing from its start is silent while empty; a note pasted at tick 0
    // is heard in the very next block.
    auto* clipOn = proc->apvts().getParameter ("clipOn");
    ASSERT_NE (clipOn, nullptr);
    clipOn->setValueNotifyingHost (1.0f);
    // The copy has to come before the deletion. The clipboard keeps the note while the clip is
    // emptied, and Paste Here uses it further down.
    selection() = bits ({ 0 });
    ASSERT_TRUE (panel->perform (nolvui::clip::ClipCommand::Copy, -1));
    ASSERT_TRUE (panel->perform (nolvui::clip::ClipCommand::SelectAll, -1));
    ASSERT_TRUE (panel->perform (nolvui::clip::ClipCommand::Delete, -1));

    // Returns the level of one block played from the clip's start. It also leaves clipPreview on,
    // which the paste check below depends on.
    const auto previewBlock = [this]
    {
        proc->shared().clipPreview = true;
        proc->shared().clipPreviewRestart = true;
        for (int i = 0; i < 20; ++i)
            block();   // let any tail die away
        // The blocks above moved the play position on, so it is sent back to the start for the
        // block that is measured.
        proc->shared().clipPreviewRestart = true;
        block();
        return buffer.getRMSLevel (0, 0, buffer.getNumSamples());
    };
    // Shows that the clip is silent before the paste, so the level measured afterwards can only
    // come from the pasted note.
    EXPECT_LT (previewBlock(), 1.0e-4f);

    ASSERT_TRUE (panel->perform (nolvui::clip::ClipCommand::PasteHere, 0));
    // The note sits at tick 0, so playback has to start over to reach it in this one block. No
    // extra blocks are run here: the paste must be heard at once. The limit is ten times the one
    // for silence.
    proc->shared().clipPreviewRestart = true;
    block();
    EXPECT_GT (buffer.getRMSLevel (0, 0, buffer.getNumSamples()), 1.0e-3f);
    EXPECT_EQ (proc->shared().clipPlayState.load(), 1);
}
