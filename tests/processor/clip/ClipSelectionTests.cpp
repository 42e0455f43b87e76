// Selections and the clip editor's block operations on the clip model: pruning, moving and copying
// blocks (refused or held at the edges), the clipboard's origin and span, pasting with the
// 256-note limit, deleting and quantising.
#include <gtest/gtest.h>

#include "processor/clip/ClipSelection.h"
#include "tests/ClipNote.h"

#include <vector>

using nolvclip::Clip;
using nolvclip::Note;
using nolvclip::Selection;

namespace
{
// Copies the notes in the order given, then normalises, so the operations under test start from a
// clip in the model's own form. The default of one bar is 384 ticks long, which is the clip end
// the edge cases below work against.
Clip clipOf (std::vector<Note> notes, int bars = 1)
{
    Clip c;
    c.bars = bars;
    for (const auto& n : notes)
        c.notes[(size_t) c.count++] = n;
    nolvclip::normalise (c);
    return c;
}

// A selection holds one bit per start tick, not note indices. Bits may be set on ticks where no
// note starts, and several tests do so on purpose.
Selection sel (std::vector<int> ticks)
{
    Selection s;
    for (int t : ticks)
        s.set ((size_t) t);
    return s;
}

// Takes just the first count entries, so the unused tail of the array never enters a comparison
// and a wrong count shows up as a different length.
std::vector<Note> notesOf (const Clip& c) { return { c.notes.begin(), c.notes.begin() + c.count }; }
} // namespace

TEST (ClipSelection, SelectAllAndPruneKeepOnlyStartsOfNotes)
{
    const auto c = clipOf ({ cliptest::note (0, 24, 40), cliptest::note (24, 24, 41), cliptest::note (96, 24, 42) });
    EXPECT_EQ (nolvclip::selectAll (c), sel ({ 0, 24, 96 }));
    // A bit inside a note (30) or on an empty tick (1000) means nothing.
    EXPECT_EQ (nolvclip::prune (c, sel ({ 24, 30, 1000 })), sel ({ 24 }));
    // The note at 24 runs to 48, so tick 30 lies inside it and adds nothing: the starts at 24 and
    // 96 make two.
    EXPECT_EQ (nolvclip::countSelected (c, sel ({ 24, 30, 96 })), 2);
    EXPECT_TRUE (nolvclip::selectAll (Clip()).none());
}

TEST (ClipSelection, MoveRefusesOrHoldsAtTheEdgesAndOverwritesWhatItLandsOn)
{
    struct Case
    {
        const char* what;
        Clip clip;
        Selection selected;
        // Offsets from the present position; negative values mean earlier or lower.
        int ticks, semitones;
        // With refuse set, a move that would leave the clip or the pitches 0 to 127 changes
        // nothing. Without it the offset shrinks to what fits: a 12-tick note at 360 asked to go
        // 48 later has room for 12 and stops at 372.
        bool copy, refuse;
        std::vector<Note> after;
        // The selection follows the notes to their new starts. A refused move gives back the old
        // starts, and bits that matched no note are dropped.
        Selection result;
    };
    // The second note has its own velocity and flags, so a move that lost either would fail the
    // comparison.
    const auto two = clipOf ({ cliptest::note (0, 24, 40), cliptest::note (48, 24, 45, 70, 1) });
    const Case cases[] = {
        { "up a semitone", two, sel ({ 0 }), 0, 1, false, true, { cliptest::note (0, 24, 41), cliptest::note (48, 24, 45, 70, 1) }, sel ({ 0 }) },
        { "later, flags and velocity kept", two, sel ({ 48 }), 24, 0, false, true, { cliptest::note (0, 24, 40), cliptest::note (72, 24, 45, 70, 1) }, sel ({ 72 }) },
        { "above 127 refused", clipOf ({ cliptest::note (0, 24, 127) }), sel ({ 0 }), 0, 1, false, true, { cliptest::note (0, 24, 127) }, sel ({ 0 }) },
        { "above 127 held", clipOf ({ cliptest::note (0, 24, 126) }), sel ({ 0 }), 0, 12, false, false, { cliptest::note (0, 24, 127) }, sel ({ 0 }) },
        { "below 0 refused", clipOf ({ cliptest::note (0, 24, 3) }), sel ({ 0 }), 0, -12, false, true, { cliptest::note (0, 24, 3) }, sel ({ 0 }) },
        { "past the end refused", clipOf ({ cliptest::note (360, 24, 40) }), sel ({ 360 }), 24, 0, false, true, { cliptest::note (360, 24, 40) }, sel ({ 360 }) },
        { "past the end held", clipOf ({ cliptest::note (360, 12, 40) }), sel ({ 360 }), 48, 0, false, false, { cliptest::note (372, 12, 40) }, sel ({ 372 }) },
        { "before the start held", clipOf ({ cliptest::note (10, 12, 40) }), sel ({ 10 }), -48, 0, false, false, { cliptest::note (0, 12, 40) }, sel ({ 0 }) },
        { "copy leaves the original", two, sel ({ 0 }), 96, 0, true, true,
          { cliptest::note (0, 24, 40), cliptest::note (48, 24, 45, 70, 1), cliptest::note (96, 24, 40) }, sel ({ 96 }) },
        { "a moved note replaces the note it lands on", two, sel ({ 0 }), 48, 0, false, true, { cliptest::note (48, 24, 40) }, sel ({ 48 }) },
        { "a moved note cuts the note sounding into it", clipOf ({ cliptest::note (0, 48, 40), cliptest::note (96, 24, 50) }), sel ({ 96 }), -72, 0, false, true,
          { cliptest::note (0, 24, 40), cliptest::note (24, 24, 50) }, sel ({ 24 }) },
        { "nothing selected", two, sel ({ 30 }), 24, 0, false, true, notesOf (two), sel ({}) },
        { "empty clip", Clip(), sel ({ 0 }), 24, 0, false, true, {}, sel ({}) },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        auto c = k.clip;
        // Edits the clip in place and returns the new selection, hence the copy taken from the
        // const case.
        const auto result = nolvclip::move (c, k.selected, k.ticks, k.semitones, k.copy, k.refuse);
        EXPECT_EQ (notesOf (c), k.after);
        EXPECT_EQ (result, k.result);
    }
}

TEST (ClipSelection, ACopiedBlockStartsOnTheGridAndSpansWholeGridSteps)
{
    const auto c = clipOf ({ cliptest::note (0, 10, 30), cliptest::note (30, 20, 40, 50, 2), cliptest::note (50, 20, 41) });
    // Starts at a value no copy should produce, so an origin left unwritten is noticed.
    int origin = -1;
    // Starts are stored relative to the origin: 30 - 24 = 6 and 50 - 24 = 26. The span is measured
    // from there too, 72 - 24 = 48. Notes keep their offsets from the grid.
    const auto board = nolvclip::copySelection (c, sel ({ 30, 50 }), 24, origin);
    EXPECT_EQ (origin, 24);       // 30 floored to the grid
    EXPECT_EQ (board.span, 48);   // the last end, 70, raised to 72
    ASSERT_EQ (board.count, 2);
    EXPECT_EQ (board.notes[0], cliptest::note (6, 20, 40, 50, 2));
    EXPECT_EQ (board.notes[1], cliptest::note (26, 20, 41));
    EXPECT_EQ (board.notes[2], Note());   // unused entries stay default

    const auto none = nolvclip::copySelection (c, sel ({ 5 }), 24, origin);
    EXPECT_EQ (none.count, 0);
    // Still 24 from the first copy unless the empty copy resets it.
    EXPECT_EQ (origin, 0);
}

TEST (ClipSelection, PasteLeavesOutWhatFallsOffTheClipAndStopsAt256Notes)
{
    nolvclip::Clipboard board;
    board.count = 2;
    board.span = 48;
    board.notes[0] = cliptest::note (0, 24, 40);
    board.notes[1] = cliptest::note (24, 48, 41);

    // The second note would start at 384: left out. The first is placed over an existing note.
    auto c = clipOf ({ cliptest::note (360, 24, 60) });
    EXPECT_EQ (nolvclip::paste (c, board, 360), sel ({ 360 }));
    EXPECT_EQ (notesOf (c), std::vector<Note> ({ cliptest::note (360, 24, 40) }));

    // A pasted note running past the end is cut at it.
    c = clipOf ({});
    // The second note lands at 336 + 24 = 360 and would end at 408; the clip ends at 384, so 24 of
    // its 48 ticks remain.
    nolvclip::paste (c, board, 336);
    EXPECT_EQ (notesOf (c), std::vector<Note> ({ cliptest::note (336, 24, 40), cliptest::note (360, 24, 41) }));

    // 255 one-tick notes leave room for one more: the first pasted note fits, the others do not.
    Clip full;
    // Four bars are 1536 ticks, enough for the last of the 255 notes at 254 x 6 = 1524.
    full.bars = 4;
    for (int i = 0; i < 255; ++i)
        full.notes[(size_t) full.count++] = cliptest::note (i * 6, 1, 40);
    nolvclip::normalise (full);
    nolvclip::Clipboard three;
    three.count = 3;
    // Ticks 1 to 3 fall in the gap between the notes at 0 and 6, so no pasted note replaces
    // another and the limit alone decides what fits.
    for (int i = 0; i < 3; ++i)
        three.notes[(size_t) i] = cliptest::note (1 + i, 1, 50);
    EXPECT_EQ (nolvclip::paste (full, three, 0), sel ({ 1 }));
    EXPECT_EQ (full.count, 256);
}

TEST (ClipSelection, DeleteRemovesOnlyTheSelectedNotes)
{
    auto c = clipOf ({ cliptest::note (0, 24, 40), cliptest::note (24, 24, 41), cliptest::note (48, 24, 42) });
    // No note starts at 100, so that bit must have no effect.
    nolvclip::removeSelected (c, sel ({ 24, 100 }));
    EXPECT_EQ (notesOf (c), std::vector<Note> ({ cliptest::note (0, 24, 40), cliptest::note (48, 24, 42) }));
}

TEST (ClipSelection, QuantiseSnapsBothEndsAndKeepsNotesInsideTheClip)
{
    struct Case
    {
        const char* what;
        Clip clip;
        Selection selected;
        int grid;
        std::vector<Note> after;
        Selection result;
    };
    // Start and end are rounded separately, and the length is at least one step. On the 16 grid,
    // 20 goes to 16 and the end 40, a half, goes up to 48, giving 32. On the 48 grid, 100 and 110
    // both round to 96, so the note gets the minimum of 48.
    const Case cases[] = {
        { "a short note on the grid gets one grid step", clipOf ({ cliptest::note (24, 5, 40, 60, 1) }), sel ({ 24 }), 24,
          { cliptest::note (24, 24, 40, 60, 1) }, sel ({ 24 }) },
        { "halves go up", clipOf ({ cliptest::note (12, 24, 40) }), sel ({ 12 }), 24, { cliptest::note (24, 24, 40) }, sel ({ 24 }) },
        { "near the end the start stays a step inside", clipOf ({ cliptest::note (380, 4, 40) }), sel ({ 380 }), 24, { cliptest::note (360, 24, 40) }, sel ({ 360 }) },
        { "unselected notes stay", clipOf ({ cliptest::note (5, 10, 40), cliptest::note (100, 10, 41) }), sel ({ 100 }), 48,
          { cliptest::note (5, 10, 40), cliptest::note (96, 48, 41) }, sel ({ 96 }) },
        { "a later note landing on an earlier one replaces it", clipOf ({ cliptest::note (0, 10, 40), cliptest::note (10, 10, 41) }), sel ({ 0, 10 }), 24,
          { cliptest::note (0, 24, 41) }, sel ({ 0 }) },
        { "triplet grid", clipOf ({ cliptest::note (20, 20, 40) }), sel ({ 20 }), 16, { cliptest::note (16, 32, 40) }, sel ({ 16 }) },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        auto c = k.clip;
        // Must run before the notes are compared, since it changes the clip as well as returning
        // the selection.
        EXPECT_EQ (nolvclip::quantise (c, k.selected, k.grid), k.result);
        EXPECT_EQ (notesOf (c), k.after);
    }
}
