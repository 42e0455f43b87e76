// Clip model, text form, factory basslines, editing with undo, and the hand-over to the render
// thread.
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "tests/ClipNote.h"
#include "tests/EngineAccess.h"
#include "tests/ClipDocumentProbe.h"
#include "tests/ClipHandOverProbe.h"

#include <atomic>
#include <random>
#include <thread>

using nolvclip::Clip;
using nolvclip::Note;

namespace
{
// Copies the notes in the order given and does not sort, clamp or normalise, so a test can hand in
// defects on purpose. The tick table keeps its default contents until nolvclip::normalise runs.
// The copy has no bounds check, so a list may hold at most kMaxNotes notes.
Clip makeClip (int bars, std::initializer_list<Note> notes)
{
    Clip c;
    c.bars = bars;
    for (const auto& n : notes)
        c.notes[(size_t) c.count++] = n;
    return c;
}

// Every property a stored clip must have.
::testing::AssertionResult isNormalised (const Clip& c)
{
    if (c.bars != 1 && c.bars != 2 && c.bars != 4)
        return ::testing::AssertionFailure() << "bars " << c.bars;
    if (c.count < 0 || c.count > nolvclip::kMaxNotes)
        return ::testing::AssertionFailure() << "count " << c.count;
    // A bar is 384 ticks, which makes a sixteenth 24 ticks and a thirty-second 12. The end is
    // exclusive: in one bar the last usable start is 383.
    const int end = c.bars * 384;
    for (int i = 0; i < c.count; ++i)
    {
        const auto& n = c.notes[(size_t) i];
        // The last note is measured against the clip end, the others against the next start, so
        // one length check below covers both limits.
        const int next = i + 1 < c.count ? c.notes[(size_t) i + 1].start : end;
        // Equal starts fail too. The tick table has one slot per tick, so two notes on a tick
        // could not both be found through it.
        if (i + 1 < c.count && next <= n.start)
            return ::testing::AssertionFailure() << "not strictly sorted at " << i;
        if (n.start < 0 || n.start >= end)
            return ::testing::AssertionFailure() << "start " << n.start << " outside the clip";
        // A note may touch the next one but not overlap it: with starts at 0 and 96, a length of
        // 96 passes and 97 fails.
        if (n.length < 1 || n.length > next - n.start)
            return ::testing::AssertionFailure() << "length " << n.length << " at " << n.start;
        if (n.pitch > 127 || n.velocity < 1 || n.velocity > 100)
            return ::testing::AssertionFailure() << "pitch/velocity at " << n.start;
    }
    // Checks the table in one direction: an entry is either -1 or the index of a note that starts
    // on exactly that tick. The loop runs to kMaxTicks rather than the clip end, so entries left
    // over from a longer clip are caught as well.
    for (int t = 0; t < nolvclip::kMaxTicks; ++t)
    {
        const int idx = c.startIndex[(size_t) t];
        const bool expected = idx >= 0 && idx < c.count && c.notes[(size_t) idx].start == t;
        if (idx != -1 && ! expected)
            return ::testing::AssertionFailure() << "tick table wrong at " << t;
    }
    // Checks the other direction: each note must be reachable from its start tick. Indexing with
    // the start is in range because the first loop has already rejected starts outside the clip.
    for (int i = 0; i < c.count; ++i)
        if (c.startIndex[(size_t) c.notes[(size_t) i].start] != i)
            return ::testing::AssertionFailure() << "tick table misses note " << i;
    return ::testing::AssertionSuccess();
}

// Any clip value at all, including counts beyond the array and fields out of every range.
Clip randomRawClip (std::mt19937& rng)
{
    // Both bounds are inclusive.
    auto pick = [&rng] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); };
    Clip c;
    c.bars = pick (-2, 9);
    // About one clip in ten gets a wild count, from negative to far above the array size. The
    // others stay within 0 to 300, which still passes kMaxNotes now and then.
    c.count = pick (0, 9) == 0 ? pick (-5, 100000) : pick (0, 300);
    // Fills the whole array whatever the count says, so a wild count is clamped onto random notes
    // rather than default ones. The ranges reach past both ends: a four-bar clip ends at 1536,
    // starts run from -200 to 1700, and pitches above 127 must be dropped.
    for (auto& n : c.notes)
        n = cliptest::note (pick (-200, 1700), pick (-10, 600), pick (0, 255), pick (0, 255), pick (0, 255));
    return c;
}

// A normalised clip; half of them plain one-bar clips on the sixteenth or thirty-second grid, so
// the legacy text form is exercised as often as the "v3|" form.
Clip randomClip (std::mt19937& rng)
{
    auto pick = [&rng] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); };
    if (pick (0, 1) == 0)
    {
        // Only the accent and slide bits are kept by the text form; the others carry nothing.
        auto c = randomRawClip (rng);
        // Without this the round trip would fail on bits that the text cannot carry, since the
        // tests compare the decoded clip with this one.
        for (auto& n : c.notes)
            n.flags &= 3;
        nolvclip::normalise (c);
        return c;
    }

    Clip c;
    // 24 ticks is the sixteenth grid and 12 the thirty-second grid.
    const int grid = pick (0, 1) == 0 ? 24 : 12;
    const int notes = pick (0, 20);
    // Starts are whole grid steps inside the bar, at most 360 on the sixteenth grid and 372 on the
    // thirty-second grid. Two notes may land on one tick and lengths may overlap; normalise
    // settles both, and since the cuts fall on other starts or the bar end, lengths stay multiples
    // of the grid.
    for (int i = 0; i < notes; ++i)
        c.notes[(size_t) c.count++] = cliptest::note (pick (0, 384 / grid - 1) * grid, pick (1, 8) * grid, pick (0, 127));
    nolvclip::normalise (c);
    return c;
}

// The position in this list is the row index, the same number that encode writes into a clip's
// text. Moving or inserting a row therefore changes which bassline a stored index refers to, and
// this list is what makes such a change show up.
const char* const kExpectedNames[] = {
    "Afterhour Roll", "Roll & Lift", "Octave Roll", "Third Roll", "Fifth Roll", "Minor Lift Roll",
    "Seventh Roll", "Rising Roll", "Falling Roll", "Roll Turnaround", "Warehouse Pump",
    "Pump Octave", "Pump Climb", "Pump Fifth", "Pump Minor", "Pump Low G", "Pump Walkdown",
    "Pump Walkup", "Pump Push", "Pump & Fall", "Classic Bounce", "Bounce 16", "Lazy Bounce",
    "Bounce & Third", "Bounce Down G", "Triplet Feel", "Dotted Bounce", "High Bounce", "Double Up",
    "Bounce Fill", "Deep Fifth", "Fifth & Back", "Fifth Roll 16", "Low Five", "Fifth Climb",
    "Fifth Pump", "Andalusia", "Fifth Gallop", "Fifth Offset", "Wide Fifth", "Am Arp Up",
    "Am Arp Down", "Arp Up 16", "Arp Up-Down", "Arp Wide", "Arp Sus", "Arp Sparse", "Broken Arp",
    "Arp & Rest", "Night Arp", "Tulum Walk", "Minor Walk", "Walk & Skip", "Aegean Line",
    "Dusk Melody", "Moonline", "Sirocco", "Cliffside", "Ivory Steps", "Caldera", "Sync Stab",
    "Push Stab", "Low G Stab", "Broken Pump", "Displaced", "Stab & Return", "Clave Bass",
    "Off Grid", "Tension Stab", "Late Night", "Machine Drive", "Drive Fifths", "Drive Octaves",
    "Drive & Dip", "Drive Minor", "Gallop Drive", "Drive Build", "Drive Lift", "Relentless",
    "Drive Turn", "Call Response", "Question Mark", "Echo Answer", "Deep Reply", "Verse Chorus",
    "Mirror Line", "Half & Half", "Trade Fours", "Skyline", "Duologue", "Deep One", "Deep Two",
    "Sub Drop", "Slow Rise", "Heartbeat", "Deep Swell", "Patience", "Fog Light", "Undertow",
    "Abyss", "Meridian", "Corridor", "Oracle", "Titan", "Doctrine", "Nectar",
};

// Bits of a 16-step mask, as a list of steps.
std::vector<int> stepsOf (uint16_t mask)
{
    // Bit 0 is step 0. For example 0x8282 has bits 1, 7, 9 and 15 set, which gives those four
    // steps. Comparing lists instead of masks lets a failing test print the steps themselves.
    std::vector<int> s;
    for (int i = 0; i < 16; ++i)
        if ((mask >> i) & 1)
            s.push_back (i);
    return s;
}

// One factory row written out by hand, to be compared value by value with the table entry of the
// same index.
struct GivenRow
{
    int index;
    // Semitones relative to A1 (pitch 33), one value per sixteenth, or R for a rest. So 12 is
    // pitch 45 and -5 is pitch 28.
    int steps[16];
    // One bit per step, bit 0 for step 0. A bit belongs only on a step that has a note.
    uint16_t accents, slides;
};

// Compared directly with the table's raw step values, so it has to equal nolvclip::kRest. It lies
// well outside the -5 to 15 range that real steps may use.
constexpr int R = -100;
// A sample of rows covering plain ones, accents alone, slides with accents, negative steps and
// sparse rows. Row 36, for instance, turns into the pitches 33, 40, 31, 38, 29, 36, 28, 33 that
// another test checks.
const GivenRow kGivenRows[] = {
    { 0, { R, 0, 0, 0, R, 0, 0, 0, R, 0, 0, 0, R, 0, 0, 0 }, 0x8282, 0 },
    { 1, { R, 0, 0, 0, R, 0, 0, 0, R, 0, 0, 0, R, 0, 0, 12 }, 0, 0 },
    { 2, { R, 0, 0, 0, R, 0, 0, 12, R, 0, 0, 0, R, 0, 0, 12 }, 0x8282, 0x4040 },
    { 10, { R, R, 0, R, R, R, 0, R, R, R, 0, R, R, R, 0, R }, 0x0404, 0 },
    { 21, { 0, 12, 0, 12, 0, 12, 0, 12, 0, 12, 0, 12, 0, 12, 0, 12 }, 0x1111, 0x4208 },
    { 36, { 0, R, 7, R, -2, R, 5, R, -4, R, 3, R, -5, R, 0, R }, 0, 0 },
    { 70, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 0x4241, 0 },
    { 90, { 0, R, R, R, R, R, R, R, 0, R, R, R, R, R, R, R }, 0x0001, 0 },
    { 102, { 0, 0, 12, 0, 0, 10, 0, 0, 0, 0, 12, 0, 7, 0, 10, R }, 0x1505, 0x2210 },
    { 105, { 0, 0, 0, R, 0, 0, R, 0, 0, 0, R, 0, 0, 0, 0, R }, 0, 0 },
};

// Compares the tick table explicitly, so a stale table fails here whether or not operator== looks
// at it.
bool sameIncludingTable (const Clip& a, const Clip& b)
{
    return a == b && a.startIndex == b.startIndex;
}
} // namespace

//==============================================================================
TEST (FactoryBasslines, EveryRowHasItsNameAndStaysInsideTheTableRules)
{
    // An assertion and not an expectation, because the loop below indexes the name list with the
    // table's row numbers.
    ASSERT_EQ (std::size (kExpectedNames), (size_t) nolvclip::kNumClipPatterns);
    // The literal count matters on its own: the index wrapping test has numbers such as 212 and
    // -107 worked out for 106 rows.
    ASSERT_EQ (nolvclip::kNumClipPatterns, 106);

    int rowsWithMarks = 0;
    for (int i = 0; i < nolvclip::kNumClipPatterns; ++i)
    {
        const auto& row = nolvclip::kClipPatterns[i];
        SCOPED_TRACE (testing::Message() << "row " << i << " " << row.name);
        EXPECT_STREQ (row.name, kExpectedNames[i]);

        int notes = 0;
        for (int s = 0; s < 16; ++s)
        {
            const int v = row.steps[s];
            // A rest has no note that could carry an accent or slide, so a bit set here would be
            // lost when the row becomes a clip. Rests are skipped before the range check because
            // kRest lies outside it.
            if (v == nolvclip::kRest)
            {
                EXPECT_EQ ((row.accentMask >> s) & 1, 0) << "accent on the rest at step " << s;
                EXPECT_EQ ((row.slideMask >> s) & 1, 0) << "slide on the rest at step " << s;
                continue;
            }
            // With A1 as pitch 33, steps from -5 to 15 give pitches 28 to 48.
            EXPECT_GE (v, -5);
            EXPECT_LE (v, 15);
            ++notes;
        }
        EXPECT_GE (notes, 2);
        EXPECT_LE (notes, 16);
        if (row.accentMask != 0 || row.slideMask != 0)
            ++rowsWithMarks;

        // The clip a row loads is the row, note for note.
        const auto c = nolvclip::patternClip (i);
        EXPECT_TRUE (isNormalised (c));
        EXPECT_EQ (c.bars, 1);
        // An equal count shows that normalising dropped nothing: each step that is not a rest
        // became one note.
        EXPECT_EQ (c.count, notes);

        // Plain rows keep the short legacy text; rows with accents or slides need the "v3|" form.
        const auto text = nolvclip::encode (c, i);
        EXPECT_EQ (text.startsWith ("v3|"), row.accentMask != 0 || row.slideMask != 0) << text;
        Clip back;
        // Starts with values no row has, so a decode that leaves the index unwritten fails the
        // check below.
        int index = -1, grid = -1;
        ASSERT_TRUE (nolvclip::decode (text, back, index, grid));
        EXPECT_EQ (back, c);
        EXPECT_EQ (index, i);
    }
    // A total over the whole table. Giving a plain row its first mark, or clearing a row's last
    // one, changes it even if the row is not among those spelled out in kGivenRows.
    EXPECT_EQ (rowsWithMarks, 25);
}

TEST (FactoryBasslines, GivenRowsAreExact)
{
    for (const auto& g : kGivenRows)
    {
        const auto& row = nolvclip::kClipPatterns[g.index];
        SCOPED_TRACE (row.name);
        for (int s = 0; s < 16; ++s)
            EXPECT_EQ ((int) row.steps[s], g.steps[s]) << "step " << s;
        EXPECT_EQ (stepsOf (row.accentMask), stepsOf (g.accents));
        EXPECT_EQ (stepsOf (row.slideMask), stepsOf (g.slides));
    }
}

TEST (FactoryBasslines, RowsBecomeClipsNoteForNote)
{
    // Bassline 0: twelve sixteenths on A1 with four accents.
    const auto c0 = nolvclip::patternClip (0);
    // Steps 1, 2, 3, 5, 6, 7 and so on times 24: the row rests on steps 0, 4, 8 and 12, the four
    // beats.
    const int ticks[] = { 24, 48, 72, 120, 144, 168, 216, 240, 264, 312, 336, 360 };
    ASSERT_EQ (c0.count, 12);
    for (int i = 0; i < 12; ++i)
    {
        const auto& n = c0.notes[(size_t) i];
        EXPECT_EQ (n.start, ticks[i]);
        EXPECT_EQ (n.length, 24);
        EXPECT_EQ (n.pitch, 33);
        EXPECT_EQ (n.velocity, 90);
        // Mask 0x8282 marks steps 1, 7, 9 and 15, which start at ticks 24, 168, 216 and 360.
        const bool accented = n.start == 24 || n.start == 168 || n.start == 216 || n.start == 360;
        EXPECT_EQ (n.flags, accented ? nolvclip::kFlagAccent : 0) << "tick " << n.start;
    }

    // Bassline 2: slides on steps 6 and 14, the octave on steps 7 and 15.
    const auto c2 = nolvclip::patternClip (2);
    for (int i = 0; i < c2.count; ++i)
    {
        const auto& n = c2.notes[(size_t) i];
        // Slide mask 0x4040 has bits 6 and 14, and 6 * 24 = 144, 14 * 24 = 336.
        EXPECT_EQ ((n.flags & nolvclip::kFlagSlide) != 0, n.start == 144 || n.start == 336) << n.start;
        // Steps 7 and 15 hold the value 12, so their pitch is 33 + 12 = 45.
        EXPECT_EQ (n.pitch, (n.start == 168 || n.start == 360) ? 45 : 33) << n.start;
    }

    const auto c36 = nolvclip::patternClip (36);
    // The row plays on even steps only, so these are the values 0, 7, -2, 5, -4, 3, -5, 0 added to
    // 33.
    const int pitches[] = { 33, 40, 31, 38, 29, 36, 28, 33 };
    ASSERT_EQ (c36.count, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (c36.notes[(size_t) i].pitch, pitches[i]);

    // Bassline 1 in its legacy text.
    juce::String expected ("1,1,-1,33,33,33,-1,33,33,33,-1,33,33,33,-1,33,33,45");
    // The pitch section has 32 slots whatever the resolution. One bar of sixteenths uses 16, and
    // the rest are filled with -1.
    for (int i = 0; i < 16; ++i)
        expected << ",-1";
    // 32 lengths in steps follow, one per slot. Empty slots also get 1, which brings the text to 2
    // + 32 + 32 = 66 fields.
    for (int i = 0; i < 32; ++i)
        expected << ",1";
    EXPECT_EQ (nolvclip::encode (nolvclip::patternClip (1), 1), expected);
}

//==============================================================================
TEST (ClipNormalise, RepairsEachKindOfDefect)
{
    // One defect per row: the raw clip that goes in, and the bar count and notes that must come
    // out.
    struct Case
    {
        const char* what;
        Clip in;
        int bars;
        std::vector<Note> out;
    };
    // Worked numbers: a note at 300 with length 200 is cut to 384 - 300 = 84, and one at 384 is
    // dropped because the end is exclusive. On a shared tick the later entry in the array wins
    // with all its fields, even though it is shorter. A bad velocity is clamped, whereas a pitch
    // of 128 or a length below 1 drops the note.
    const Case cases[] = {
        { "bars 3 becomes 4", makeClip (3, {}), 4, {} },
        { "bars 0 becomes 1", makeClip (0, {}), 1, {} },
        { "bars -1 becomes 1", makeClip (-1, {}), 1, {} },
        { "bars 8 becomes 4", makeClip (8, {}), 4, {} },
        { "lowering to one bar drops and cuts",
          makeClip (1, { cliptest::note (300, 200, 40), cliptest::note (384, 24, 41), cliptest::note (500, 10, 42) }), 1,
          { cliptest::note (300, 84, 40) } },
        { "a note past the end is cut", makeClip (1, { cliptest::note (380, 100, 40) }), 1, { cliptest::note (380, 4, 40) } },
        { "of two notes on a tick the later survives whole",
          makeClip (1, { cliptest::note (48, 24, 40, 50, 1), cliptest::note (0, 12, 30), cliptest::note (48, 10, 41, 70, 2) }), 1,
          { cliptest::note (0, 12, 30), cliptest::note (48, 10, 41, 70, 2) } },
        { "unusable notes are dropped",
          makeClip (1, { cliptest::note (0, 0, 40), cliptest::note (10, -3, 40), cliptest::note (20, 5, 128), cliptest::note (-1, 5, 40),
                         cliptest::note (30, 5, 40) }), 1,
          { cliptest::note (30, 5, 40) } },
        { "velocity is brought into 1..100",
          makeClip (1, { cliptest::note (0, 5, 40, 0), cliptest::note (10, 5, 40, 200) }), 1,
          { cliptest::note (0, 5, 40, 1), cliptest::note (10, 5, 40, 100) } },
        { "overlaps end where the next note starts",
          makeClip (2, { cliptest::note (100, 50, 40), cliptest::note (0, 300, 41) }), 2,
          { cliptest::note (0, 100, 41), cliptest::note (100, 50, 40) } },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.what);
        // The case table is const and normalise works in place, so it gets a copy.
        auto c = tc.in;
        nolvclip::normalise (c);
        EXPECT_TRUE (isNormalised (c));
        EXPECT_EQ (c.bars, tc.bars);
        // Has to stop the test on a mismatch, since the loop below indexes the notes by the
        // expected size.
        ASSERT_EQ (c.count, (int) tc.out.size());
        for (size_t i = 0; i < tc.out.size(); ++i)
            EXPECT_EQ (c.notes[i], tc.out[i]) << "note " << i;
        // Ticks past the clip end must be empty: for a one-bar clip that starts at tick 384.
        for (int t = c.bars * 384; t < nolvclip::kMaxTicks; ++t)
            ASSERT_EQ (c.startIndex[(size_t) t], -1);
    }
}

TEST (ClipNormalise, NeverReadsPastTheNoteArray)
{
    // A count above 256 is clamped before any note is read.
    Clip c;
    c.bars = 4;
    c.count = 100000;
    // 256 notes of 6 ticks are 1536 ticks, exactly four bars. None is cut or dropped for its
    // position, so the only thing to repair is the count.
    for (int i = 0; i < nolvclip::kMaxNotes; ++i)
        c.notes[(size_t) i] = cliptest::note (i * 6, 6, 40);
    nolvclip::normalise (c);
    EXPECT_EQ (c.count, nolvclip::kMaxNotes);
    EXPECT_TRUE (isNormalised (c));

    // A negative count means an empty clip. The old notes still sit in the array, and isNormalised
    // checks that the table no longer points at them.
    c.count = -7;
    nolvclip::normalise (c);
    EXPECT_EQ (c.count, 0);
    EXPECT_TRUE (isNormalised (c));
}

TEST (ClipNormalise, RandomClipsComeOutNormalisedAndStayPut)
{
    // The seed is fixed so that a failing case number can be run again.
    std::mt19937 rng (20240611);
    for (int k = 0; k < 400; ++k)
    {
        auto c = randomRawClip (rng);
        // The raw count may be negative or far above the array size, so it is clamped first.
        // Normalising may drop notes but must not invent any.
        const int countBefore = juce::jlimit (0, nolvclip::kMaxNotes, (int) c.count);
        nolvclip::normalise (c);
        ASSERT_TRUE (isNormalised (c)) << "case " << k;
        ASSERT_LE (c.count, countBefore) << "case " << k;

        // A second pass must change nothing, table included. Otherwise a clip would depend on how
        // often it had been normalised.
        auto again = c;
        nolvclip::normalise (again);
        ASSERT_TRUE (sameIncludingTable (again, c)) << "not idempotent, case " << k;
    }
}

//==============================================================================
TEST (ClipPut, PlacesTrimsAndRemoves)
{
    // A long note over three short ones; one note sounds into it, one starts where it ends.
    auto c = makeClip (1, { cliptest::note (0, 60, 30), cliptest::note (60, 12, 32), cliptest::note (84, 12, 33), cliptest::note (144, 24, 34) });
    nolvclip::normalise (c);
    // The new note covers ticks 48 to 144. The note at 0 is cut from 60 to 48 ticks, those at 60
    // and 84 are removed, and the one at 144 stays because the end is exclusive. Velocity 0 is
    // raised to 1 and the flags are kept.
    ASSERT_TRUE (nolvclip::put (c, cliptest::note (48, 96, 50, 0, 2)));
    ASSERT_EQ (c.count, 3);
    EXPECT_EQ (c.notes[0], cliptest::note (0, 48, 30));
    EXPECT_EQ (c.notes[1], cliptest::note (48, 96, 50, 1, 2));
    EXPECT_EQ (c.notes[2], cliptest::note (144, 24, 34));
    EXPECT_TRUE (isNormalised (c));

    // A length running past the end ends at the clip end.
    ASSERT_TRUE (nolvclip::put (c, cliptest::note (370, 100, 40)));
    EXPECT_EQ (c.notes[(size_t) c.count - 1], cliptest::note (370, 14, 40));
}

TEST (ClipPut, RefusalsLeaveTheClipExactlyAsItWas)
{
    auto c = makeClip (1, { cliptest::note (0, 96, 30), cliptest::note (96, 24, 31) });
    nolvclip::normalise (c);
    // A full copy including the table, against which each refusal is compared. The cases run on
    // the same clip, so one that changed it would make the later ones fail too.
    const auto before = c;

    struct Case
    {
        const char* what;
        Note note;
    };
    // A refusal has to be decided before the clip is touched. Cutting neighbours first and finding
    // the note unusable afterwards would already have damaged the clip.
    const Case cases[] = {
        { "start at the clip end", cliptest::note (384, 10, 40) },
        { "negative start", cliptest::note (-1, 10, 40) },
        // These would cut the note at 0 and remove the one at 96, then lose the new note.
        { "pitch above 127", cliptest::note (48, 96, 128) },
        { "length 0", cliptest::note (48, 0, 40) },
        { "negative length", cliptest::note (48, -5, 40) },
    };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.what);
        EXPECT_FALSE (nolvclip::put (c, tc.note));
        EXPECT_TRUE (sameIncludingTable (c, before));
    }
}

TEST (ClipPut, AFullClipTakesANoteOnlyInPlaceOfAnother)
{
    Clip c;
    c.bars = 4;
    // Fills four bars without a gap, 256 notes of 6 ticks, so the array and the time line are both
    // full.
    for (int i = 0; i < nolvclip::kMaxNotes; ++i)
        c.notes[(size_t) c.count++] = cliptest::note (i * 6, 6, 40);
    nolvclip::normalise (c);
    ASSERT_EQ (c.count, 256);
    const auto before = c;

    // Tick 1531 lies inside the last note, which starts at 1530. Placing the note would cut that
    // one and need a 257th entry.
    EXPECT_FALSE (nolvclip::put (c, cliptest::note (1531, 5, 50)));   // no start under it
    EXPECT_TRUE (sameIncludingTable (c, before));

    // Tick 12 is the start of note 2, so the new note takes over its entry and the count stays at
    // 256.
    EXPECT_TRUE (nolvclip::put (c, cliptest::note (12, 3, 50)));
    EXPECT_EQ (c.count, 256);
    EXPECT_EQ (c.notes[2], cliptest::note (12, 3, 50));
    EXPECT_TRUE (isNormalised (c));
}

//==============================================================================
TEST (ClipCodec, RandomClipsSurviveTheRoundTrip)
{
    std::mt19937 rng (7);
    int legacySeen = 0;
    for (int k = 0; k < 300; ++k)
    {
        const auto c = randomClip (rng);
        // Deliberately goes beyond the 106 rows in both directions. The text form carries the
        // index unchanged; wrapping it is the job of applyClipPattern.
        const int index = std::uniform_int_distribution<int> (-3, 200) (rng);
        const auto text = nolvclip::encode (c, index);
        legacySeen += text.startsWith ("v3|") ? 0 : 1;

        Clip back;
        int gotIndex = 0, grid = -1;
        ASSERT_TRUE (nolvclip::decode (text, back, gotIndex, grid)) << text;
        ASSERT_TRUE (sameIncludingTable (back, c)) << text;
        ASSERT_EQ (gotIndex, index);
        // The grid that decode reports must agree with the one impliedGrid derives from the clip,
        // because the view settings are stored only where they differ from it.
        ASSERT_EQ (grid, nolvclip::impliedGrid (c)) << text;
    }
    // Guards the generator, not the codec: if random clips stopped taking the legacy form, the
    // loop would pass without testing it.
    EXPECT_GT (legacySeen, 50);
}

TEST (ClipCodec, LegacyAndV3Fixtures)
{
    // An empty one-bar clip is 66 integers.
    {
        // Index 0 and resolution 1, followed by 32 empty pitch slots and 32 lengths.
        juce::String expected ("0,1");
        for (int i = 0; i < 32; ++i)
            expected << ",-1";
        for (int i = 0; i < 32; ++i)
            expected << ",1";
        EXPECT_EQ (nolvclip::encode (Clip(), 0), expected);

        // Starts from a two-bar clip with a note and odd index and grid values, so anything decode
        // fails to overwrite is noticed.
        Clip back = makeClip (2, { cliptest::note (0, 10, 10) });
        int index = 9, grid = 9;
        ASSERT_TRUE (nolvclip::decode (expected, back, index, grid));
        EXPECT_EQ (back, Clip());
        EXPECT_EQ (index, 0);
        EXPECT_EQ (grid, 1);
    }

    // A note on a thirty-second: resolution 2 and grid 2; a velocity other than 90 needs "v3|".
    {
        // Tick 12 is slot 1 on the thirty-second grid, hence the one empty slot before 40 in the
        // text.
        auto c = makeClip (1, { cliptest::note (12, 12, 40) });
        nolvclip::normalise (c);
        const auto text = nolvclip::encode (c, 3);
        EXPECT_TRUE (text.startsWith ("3,2,-1,40,-1")) << text;
        EXPECT_EQ (nolvclip::impliedGrid (c), 2);

        // The velocity can be set directly without normalising again, as 91 is in range and no
        // start or length moves. The legacy text has no place for a velocity, so the clip switches
        // form and its implied grid falls back to 1.
        c.notes[0].velocity = 91;
        EXPECT_TRUE (nolvclip::encode (c, 3).startsWith ("v3|1|3|12.12.40.91.0"));
        EXPECT_EQ (nolvclip::impliedGrid (c), 1);
    }

    // A two-bar empty clip.
    {
        Clip c;
        c.bars = 2;
        nolvclip::normalise (c);
        // The fields are bars, index and notes. The last separator stays even when there are no
        // notes, and decode needs it: "v3|1" is refused.
        EXPECT_EQ (nolvclip::encode (c, 7), "v3|2|7|");
        Clip back;
        int index = 0, grid = 0;
        ASSERT_TRUE (nolvclip::decode ("v3|2|7|", back, index, grid));
        EXPECT_EQ (back, c);
        EXPECT_EQ (index, 7);
        EXPECT_EQ (grid, 1);
    }

    // The example of the format.
    {
        Clip back;
        int index = -1, grid = -1;
        // Each note is start, length, pitch, velocity and flags joined by dots, and notes are
        // separated by semicolons.
        ASSERT_TRUE (nolvclip::decode ("v3|2|0|0.24.33.90.1;96.48.40.100.2", back, index, grid));
        ASSERT_EQ (back.count, 2);
        EXPECT_EQ (back.bars, 2);
        EXPECT_EQ (back.notes[0], cliptest::note (0, 24, 33, 90, 1));
        EXPECT_EQ (back.notes[1], cliptest::note (96, 48, 40, 100, 2));
    }
}

TEST (ClipCodec, BadTextIsRefusedOrRepaired)
{
    // Not normalised, so even a mere normalise pass on the output clip would show up in the tick
    // table.
    const auto sentinel = makeClip (4, { cliptest::note (5, 5, 5) });

    // The prefix is case-sensitive, so "V3|1|2|" is read as legacy text and has too few fields.
    // The last text has 16 fields, one short of the smallest legacy layout, an index and 16
    // pitches.
    for (const char* text : { "v3|", "v3|1", "", "1,2,3", "V3|1|2|", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15" })
    {
        SCOPED_TRACE (text);
        Clip c = sentinel;
        int index = 77, grid = 77;
        EXPECT_FALSE (nolvclip::decode (text, c, index, grid));
        // A refused text must leave the three outputs alone, so a caller can go on using what it
        // had.
        EXPECT_TRUE (sameIncludingTable (c, sentinel));
        EXPECT_EQ (index, 77);
        EXPECT_EQ (grid, 77);
    }

    struct Repaired
    {
        const char* text;
        int bars, index, grid;
        std::vector<Note> notes;
    };
    // In the fifth text, x and y read as 0, so bars becomes 1. "a.b.c.d.e" has length 0 and "1.2"
    // too few fields, so both go. The last note reads 12, 30, pitch 300 limited to 127, velocity
    // -4 raised to 1, and flags 5 masked to 1. In the sixth, start 65535 ends up outside the clip
    // while 65536 wraps to 0. In the legacy text any negative pitch, such as -2, is a rest.
    const Repaired cases[] = {
        { "v3|1|", 1, 0, 1, {} },
        { "v3|4|3|0.24.40", 4, 3, 1, {} },
        { "v3|4|3|0.24.40.0.7.9", 4, 3, 1, { cliptest::note (0, 24, 40, 1, 3) } },
        { "v3|1|2|96.24.40.90.0;0.24.41.90.0;96.12.42.90.0", 1, 2, 1,
          { cliptest::note (0, 24, 41), cliptest::note (96, 12, 42) } },
        { "v3|x|y|a.b.c.d.e;1.2;;  12abc.+30.300.-4.5|junk", 1, 0, 1, { cliptest::note (12, 30, 127, 1, 1) } },
        { "v3|2|-9|65535.10.40.50.0;65536.10.41.50.0", 2, -9, 1, { cliptest::note (0, 10, 41, 50) } },
        { "5,60,-1,40,-2,41,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1", 1, 5, 1,
          { cliptest::note (0, 24, 60), cliptest::note (48, 24, 40), cliptest::note (96, 24, 41) } },
    };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.text);
        Clip c = sentinel;
        int index = 77, grid = 77;
        ASSERT_TRUE (nolvclip::decode (tc.text, c, index, grid));
        EXPECT_TRUE (isNormalised (c));
        EXPECT_EQ (c.bars, tc.bars);
        EXPECT_EQ (index, tc.index);
        EXPECT_EQ (grid, tc.grid);
        ASSERT_EQ (c.count, (int) tc.notes.size());
        for (size_t i = 0; i < tc.notes.size(); ++i)
            EXPECT_EQ (c.notes[i], tc.notes[i]) << "note " << i;
    }
}

TEST (ClipCodec, OlderLegacyLayoutsAndLongTexts)
{
    // Resolution 0: eight eighth-note slots; a length of 40 steps is clamped to 32, then cut.
    {
        // Index 4, resolution 0, then pitches: 40 in slot 0 and 45 in slot 6. A slot is an eighth
        // of 48 ticks, so the second note starts at 6 * 48 = 288.
        juce::StringArray f { "4", "0", "40", "-1", "-1", "-1", "-1", "-1", "45" };
        // Pads the pitch section to its 32 slots, so the field added next is the length of slot 0.
        while (f.size() < 34)
            f.add ("-1");
        f.add ("40");
        while (f.size() < 66)
            f.add ("1");
        Clip c;
        int index = 0, grid = -1;
        ASSERT_TRUE (nolvclip::decode (f.joinIntoString (","), c, index, grid));
        EXPECT_EQ (grid, 0);
        ASSERT_EQ (c.count, 2);
        EXPECT_EQ (c.notes[0], cliptest::note (0, 288, 40));   // cut where the next note starts
        EXPECT_EQ (c.notes[1], cliptest::note (288, 48, 45));
    }

    // 33..65 fields: sixteenths with lengths.
    {
        // This layout has no resolution field: the index is followed directly by 16 pitches and
        // then 16 lengths. The length of 4 sixteenths gives 4 * 24 = 96 ticks.
        juce::StringArray f { "2", "33" };
        while (f.size() < 17)
            f.add ("-1");
        f.add ("4");
        while (f.size() < 33)
            f.add ("1");
        Clip c;
        int index = 0, grid = -1;
        ASSERT_TRUE (nolvclip::decode (f.joinIntoString (","), c, index, grid));
        EXPECT_EQ (grid, 1);
        ASSERT_EQ (c.count, 1);
        EXPECT_EQ (c.notes[0], cliptest::note (0, 96, 33));
    }

    // 300 notes in a "v3|" text: the first 256 are kept.
    {
        juce::StringArray notes;
        // The last start is 299 * 5 = 1495, still inside four bars, so only the note limit can
        // remove any of them.
        for (int i = 0; i < 300; ++i)
            notes.add (juce::String (i * 5) + ".5.40.90.0");
        Clip c;
        int index = 0, grid = 0;
        ASSERT_TRUE (nolvclip::decode ("v3|4|0|" + notes.joinIntoString (";"), c, index, grid));
        EXPECT_EQ (c.count, 256);
        EXPECT_EQ (c.notes[255].start, 255 * 5);
    }

    // Leading blanks and a sign are accepted, reading stops at the first character that is no
    // digit, no digits at all give 0, and numbers too large for an int stick at its limits instead
    // of overflowing. The lenient texts tested above show the same behaviour.
    EXPECT_EQ (nolvclip::readInt (" \t-12x"), -12);
    EXPECT_EQ (nolvclip::readInt ("+7"), 7);
    EXPECT_EQ (nolvclip::readInt ("abc"), 0);
    EXPECT_EQ (nolvclip::readInt ("99999999999999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ (nolvclip::readInt ("-99999999999999999999"), std::numeric_limits<int>::min());
}

//==============================================================================
class ClipEditing : public ::testing::Test
{
protected:
    nolvprocessor::NolvBassSynthAudioProcessor proc;

    // One edit gesture that draws a note, as the clip editor's pencil does.
    void drawGesture (int tick, int length, int pitch)
    {
        // The session has to be open before the note is drawn, since it is what turns the changes
        // up to end() into one undo step.
        nolvclip::ClipDocument::EditSession gesture (proc.clipDocument());
        proc.clipDocument().clipDrawNote (tick, length, pitch);
        gesture.end();
    }

    // Calling this has an effect: it takes a waiting clip, so a check for a fresh publish must
    // come before it. The result refers to the hand-over's own storage and not to a copy, so use
    // it before the next take.
    const Clip& played()
    {
        nolvtest::clipPlayerOf (proc).takePublishedClip();   // the render thread's take step alone
        return proc.shared().clipHandOver.playing();
    }
};

TEST_F (ClipEditing, ConstructionLoadsBasslineZeroForTheFirstBlock)
{
    EXPECT_EQ (ClipDocumentProbe::patternIndex (proc.clipDocument()), 0);
    EXPECT_EQ (ClipDocumentProbe::clip (proc.clipDocument()), nolvclip::patternClip (0));
    // Construction must already have published the clip, because nothing else is called before
    // this take.
    EXPECT_EQ (played(), nolvclip::patternClip (0));
}

TEST_F (ClipEditing, LoadingWrapsTheIndex)
{
    // Indices wrap modulo 106 in both directions: -107 + 2 * 106 = 105. The remainder operator in
    // C++ keeps the sign, so negative values need care there.
    const std::pair<int, int> cases[] = { { -1, 105 }, { 106, 0 }, { -107, 105 }, { 212, 0 }, { 36, 36 } };
    for (const auto& [asked, loaded] : cases)
    {
        proc.clipDocument().applyClipPattern (asked);
        EXPECT_EQ (ClipDocumentProbe::patternIndex (proc.clipDocument()), loaded) << asked;
        EXPECT_EQ (ClipDocumentProbe::clip (proc.clipDocument()), nolvclip::patternClip (loaded)) << asked;
        EXPECT_EQ (played(), ClipDocumentProbe::clip (proc.clipDocument())) << asked;
    }
}

TEST_F (ClipEditing, PencilTrimsReplacesAndShortens)
{
    proc.clipDocument().setClip (makeClip (1, { cliptest::note (0, 96, 30), cliptest::note (96, 24, 31), cliptest::note (192, 24, 32) }));

    // A note sounding across the tick ends there; the new note ends where the next one starts.
    proc.clipDocument().clipDrawNote (48, 500, 50);
    ASSERT_EQ (ClipDocumentProbe::clip (proc.clipDocument()).count, 4);
    EXPECT_EQ (ClipDocumentProbe::clip (proc.clipDocument()).notes[0], cliptest::note (0, 48, 30));
    EXPECT_EQ (ClipDocumentProbe::clip (proc.clipDocument()).notes[1], cliptest::note (48, 48, 50));
    EXPECT_EQ (played(), ClipDocumentProbe::clip (proc.clipDocument()));

    // On an existing start the note is replaced.
    proc.clipDocument().clipDrawNote (96, 12, 60);
    EXPECT_EQ (ClipDocumentProbe::clip (proc.clipDocument()).count, 4);
    EXPECT_EQ (ClipDocumentProbe::clip (proc.clipDocument()).notes[2], cliptest::note (96, 12, 60));
    EXPECT_TRUE (isNormalised (ClipDocumentProbe::clip (proc.clipDocument())));
}

TEST_F (ClipEditing, PencilRefusalsChangeNothingButStillPublish)
{
    proc.clipDocument().setClip (makeClip (1, { cliptest::note (0, 96, 30), cliptest::note (96, 24, 31) }));
    const auto before = ClipDocumentProbe::clip (proc.clipDocument());
    ASSERT_EQ (played(), before);   // taken: a refusal's publish shows as a fresh clip

    struct Case
    {
        const char* what;
        int tick, length, pitch;
    };
    // A refusal must come before any trimming, just as in nolvclip::put. The clip is one bar long,
    // so 384 is the first tick outside it.
    const Case cases[] = {
        { "tick at the clip end", 384, 24, 40 },
        { "negative tick", -1, 24, 40 },
        // These would cut the note at 0 and remove the one at 96 for a note that is never stored.
        { "length 0", 96, 0, 40 },
        { "negative length", 48, -24, 40 },
        { "pitch above 127", 48, 24, 128 },
        { "negative pitch", 48, 24, -1 },
    };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.what);
        proc.clipDocument().clipDrawNote (tc.tick, tc.length, tc.pitch);
        EXPECT_TRUE (sameIncludingTable (ClipDocumentProbe::clip (proc.clipDocument()), before));
        // Has to be checked before played(), which takes the clip and so uses up the mark.
        EXPECT_TRUE (ClipHandOverProbe { proc.shared().clipHandOver }.fresh()) << "no publish";
        EXPECT_EQ (played(), before);
    }

    // A full clip takes a pencil note only on an existing start.
    Clip full;
    full.bars = 4;
    for (int i = 0; i < 256; ++i)
        full.notes[(size_t) full.count++] = cliptest::note (i * 6, 6, 40);
    nolvclip::normalise (full);
    proc.clipDocument().setClip (full);
    // Tick 3 lies inside the note at 0, so the pencil would need a 257th entry. Tick 6 below is
    // the start of note 1 and can be replaced.
    proc.clipDocument().clipDrawNote (3, 2, 50);
    EXPECT_TRUE (sameIncludingTable (ClipDocumentProbe::clip (proc.clipDocument()), full));
    proc.clipDocument().clipDrawNote (6, 2, 50);
    EXPECT_EQ (ClipDocumentProbe::clip (proc.clipDocument()).count, 256);
    EXPECT_EQ (ClipDocumentProbe::clip (proc.clipDocument()).notes[1], cliptest::note (6, 2, 50));
}

TEST_F (ClipEditing, HistoryKeepsTheLatestHundredSteps)
{
    // Each gesture must change the clip, or it would not be recorded. The start ticks do not
    // repeat, since 7 and 384 share no factor, and a length of 5 differs from the 24 ticks of the
    // notes already there.
    for (int k = 0; k < 150; ++k)
        drawGesture ((k * 7) % 384, 5, 20 + k % 100);
    // Of 150 steps the oldest 50 are gone.
    EXPECT_EQ (ClipDocumentProbe::undo (proc.clipDocument()).size(), 100u);

    for (int k = 0; k < 100; ++k)
        ASSERT_TRUE (proc.clipDocument().undoClip()) << k;
    EXPECT_FALSE (proc.clipDocument().undoClip());
    // Undoing moves steps to the redo side and loses none.
    EXPECT_EQ (ClipDocumentProbe::undo (proc.clipDocument()).size() + ClipDocumentProbe::redo (proc.clipDocument()).size(), 100u);

    // A new edit after undoing drops what could have been redone.
    drawGesture (0, 5, 99);
    EXPECT_TRUE (ClipDocumentProbe::redo (proc.clipDocument()).empty());
    EXPECT_FALSE (proc.clipDocument().redoClip());
}

TEST_F (ClipEditing, BrowsingIsOneUndoStep)
{
    // Neither this load nor setClip comes after a checkpoint, so neither is recorded. setClip also
    // leaves the pattern index at 17, which is why the undo below must restore 17 along with the
    // notes.
    proc.clipDocument().applyClipPattern (17);
    proc.clipDocument().setClip (makeClip (2, { cliptest::note (5, 7, 60) }));
    const auto original = ClipDocumentProbe::clip (proc.clipDocument());

    proc.clipDocument().clipCheckpoint();
    proc.clipDocument().applyClipPattern (3);
    // The first checkpoint is still open, so this one joins it. Undo therefore skips bassline 3
    // and returns to the state before the browsing began.
    proc.clipDocument().clipCheckpoint();
    proc.clipDocument().applyClipPattern (4);

    ASSERT_TRUE (proc.clipDocument().undoClip());
    EXPECT_EQ (ClipDocumentProbe::clip (proc.clipDocument()), original);
    EXPECT_EQ (ClipDocumentProbe::patternIndex (proc.clipDocument()), 17);
    EXPECT_EQ (played(), original);
    // Nothing is left to undo, which shows that two checkpoints made one step.
    EXPECT_FALSE (proc.clipDocument().undoClip());

    ASSERT_TRUE (proc.clipDocument().redoClip());
    EXPECT_EQ (ClipDocumentProbe::clip (proc.clipDocument()), nolvclip::patternClip (4));
    EXPECT_EQ (ClipDocumentProbe::patternIndex (proc.clipDocument()), 4);

    // After the undo closed the step, the next load records again.
    proc.clipDocument().clipCheckpoint();
    proc.clipDocument().applyClipPattern (9);
    ASSERT_TRUE (proc.clipDocument().undoClip());
    // Back to 4 and not 17: the new load became a step of its own.
    EXPECT_EQ (ClipDocumentProbe::patternIndex (proc.clipDocument()), 4);
}

TEST_F (ClipEditing, AGestureThatChangesNothingRecordsNothing)
{
    // Leaves a browsing step open, which the empty gesture below must neither close nor add to.
    proc.clipDocument().clipCheckpoint();
    proc.clipDocument().applyClipPattern (5);
    const auto undoBefore = ClipDocumentProbe::undo (proc.clipDocument()).size();

    nolvclip::ClipDocument::EditSession gesture (proc.clipDocument());
    proc.clipDocument().clipDrawNote (500, 24, 40);   // outside the clip: no change
    gesture.end();

    EXPECT_EQ (ClipDocumentProbe::undo (proc.clipDocument()).size(), undoBefore);
    EXPECT_TRUE (ClipDocumentProbe::checkpointOpen (proc.clipDocument()));
}

// The clip editor's edit funnel: a declined edit changes nothing; a kept one is played, is one
// undo step, and the status the clip page shows (keys, the bassline's " *") follows it.
TEST_F (ClipEditing, AnEditIsOneUndoStepAndADeclinedOneChangesNothing)
{
    auto& doc = proc.clipDocument();
    doc.applyClipPattern (3);
    const auto bassline = ClipDocumentProbe::clip (doc);
    ASSERT_GT (bassline.count, 0);
    const auto undoBefore = ClipDocumentProbe::undo (doc).size();
    EXPECT_FALSE (doc.status().edited);

    // The function does change the clip it is given and then returns false, so the document must
    // not let that change through.
    EXPECT_FALSE (doc.editClip ([] (Clip& c) { c.count = 0; return false; }).has_value());
    EXPECT_EQ (ClipDocumentProbe::clip (doc), bassline);
    EXPECT_EQ (ClipDocumentProbe::undo (doc).size(), undoBefore);

    // On success the result holds the clip as it now stands, and the document and the player must
    // both agree with it.
    const auto now = doc.editClip ([] (Clip& c) { c.count = 0; return true; });
    ASSERT_TRUE (now.has_value());
    EXPECT_EQ (now->count, 0);
    EXPECT_EQ (ClipDocumentProbe::clip (doc), *now);
    EXPECT_EQ (played(), *now);
    EXPECT_EQ (ClipDocumentProbe::undo (doc).size(), undoBefore + 1);
    const auto edited = doc.status();
    EXPECT_TRUE (edited.edited);
    EXPECT_TRUE (edited.canUndo);
    EXPECT_FALSE (edited.canRedo);
    EXPECT_EQ (edited.patternIndex, 3);
    EXPECT_EQ (edited.bars, bassline.bars);

    ASSERT_TRUE (doc.undoClip());
    EXPECT_EQ (ClipDocumentProbe::clip (doc), bassline);
    // The mark goes away with the undo, so it follows the clip's contents and does not just
    // remember that an edit once took place.
    EXPECT_FALSE (doc.status().edited);
    EXPECT_TRUE (doc.status().canRedo);
}

//==============================================================================
TEST_F (ClipEditing, ViewSettingsAreWrittenOnlyWhenTheyDifferFromTheClip)
{
    juce::ValueTree tree ("NolvBassSynth");
    proc.clipDocument().applyClipPattern (0);
    // Bassline 0 lies on the sixteenth grid, which implies grid 1. Snap 1 therefore equals what
    // the clip says by itself and needs no key.
    proc.clipDocument().setSnap (1);
    proc.clipDocument().writeClipView (tree);
    EXPECT_FALSE (tree.hasProperty ("clipSnap"));
    EXPECT_FALSE (tree.hasProperty ("clipTriplet"));
    EXPECT_FALSE (tree.hasProperty ("clipScale"));

    proc.clipDocument().setSnap (3);
    proc.clipDocument().setTriplet (true);
    proc.clipDocument().setScaleRoot (9);
    proc.clipDocument().setScaleType (4);
    proc.clipDocument().writeClipView (tree);
    EXPECT_EQ ((int) tree["clipSnap"], 3);
    EXPECT_EQ ((int) tree["clipTriplet"], 1);
    // Root and type share one property, with the root first.
    EXPECT_EQ (tree["clipScale"].toString(), "9,4");

    // A clip off the sixteenth grid implies thirty-seconds; snapping to those writes no key.
    proc.clipDocument().setClip (makeClip (1, { cliptest::note (12, 12, 40) }));
    proc.clipDocument().setSnap (2);
    proc.clipDocument().setTriplet (false);
    // A new tree, because the first one already holds the keys written above.
    juce::ValueTree fresh ("NolvBassSynth");
    fresh.setProperty ("clipTriplet", 1, nullptr);
    proc.clipDocument().writeClipView (fresh);
    EXPECT_FALSE (fresh.hasProperty ("clipSnap"));
    EXPECT_TRUE (fresh.hasProperty ("clipTriplet"));   // keys are never removed
}

TEST_F (ClipEditing, ViewSettingsAreReadLeniently)
{
    struct Case
    {
        const char* snap;   // nullptr: absent
        const char* scale;
        int snapOut, rootOut, typeOut;
    };
    // The expected values follow from the state set before each read. An absent snap keeps 2, and
    // "9" and "-2" are limited to 3 and 0. A scale without exactly two fields sets the type to 0
    // and keeps root 5. In "-4,12" the root is raised to 0 and the type lowered to 7.
    const Case cases[] = {
        { nullptr, "3", 2, 5, 0 },      // one field: no scale, root kept
        { "abc", "1,2,3", 0, 5, 0 },    // no digits read as 0; three fields: no scale
        { "9", "-4,12", 3, 0, 7 },
        { "-2", "11,3", 0, 11, 3 },
    };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.scale);
        // Each round starts from settings that differ from the expected results wherever the read
        // should change something, so nothing carries over from the case before.
        proc.clipDocument().setSnap (2);
        proc.clipDocument().setScaleRoot (5);
        proc.clipDocument().setScaleType (6);
        proc.clipDocument().setTriplet (true);
        juce::ValueTree tree ("NolvBassSynth");
        if (tc.snap != nullptr)
            tree.setProperty ("clipSnap", tc.snap, nullptr);
        tree.setProperty ("clipScale", tc.scale, nullptr);
        proc.clipDocument().readClipView (tree);
        EXPECT_EQ (proc.clipDocument().snap(), tc.snapOut);
        EXPECT_EQ (proc.clipDocument().scaleRoot(), tc.rootOut);
        EXPECT_EQ (proc.clipDocument().scaleType(), tc.typeOut);
        // Unlike the snap, a missing triplet key is not left as it was: it turns triplets off.
        EXPECT_FALSE (proc.clipDocument().triplet());
    }
}

//==============================================================================
TEST_F (ClipEditing, TheRenderThreadTakesOnlyTheNewestClipAtABlockBoundary)
{
    // Two publishes without a take in between: the second replaces the first, and bassline 10 is
    // never played.
    proc.clipDocument().applyClipPattern (10);
    proc.clipDocument().applyClipPattern (21);
    EXPECT_EQ (played(), nolvclip::patternClip (21));

    // Nothing new: the same slot keeps playing.
    const ClipHandOverProbe handOver { proc.shared().clipHandOver };
    const int front = handOver.front();
    nolvtest::clipPlayerOf (proc).takePublishedClip();   // the render thread's take step alone
    EXPECT_EQ (handOver.front(), front);

    // Three different slot numbers that add up to 3 can only be 0, 1 and 2. If two roles shared a
    // slot, the writer could fill the clip that the render thread is reading.
    const int slots[] = { handOver.back(), handOver.exchanged(), handOver.front() };
    EXPECT_EQ (slots[0] + slots[1] + slots[2], 3);
    EXPECT_TRUE (slots[0] != slots[1] && slots[1] != slots[2] && slots[0] != slots[2]);
}

TEST_F (ClipEditing, HandOverNeverShowsATornClip)
{
    // Each published clip carries its serial number in every field, so a clip mixed from two
    // publishes cannot pass the check.
    auto clipFor = [] (int serial)
    {
        Clip c;
        c.bars = 1 << (serial % 3);
        // At most 50 notes of 6 ticks reach tick 300, which fits even one bar, so normalise leaves
        // them as they are and the check below can expect exact values.
        c.count = 1 + serial % 50;
        // Pitch and velocity together hold the serial number. Serial 1000 gives pitch 104 and
        // velocity 8, and reading back gives 104 + 128 * 7 = 1000.
        for (int i = 0; i < c.count; ++i)
            c.notes[(size_t) i] = cliptest::note (i * 6, 6, serial % 128, 1 + (serial / 128) % 100, serial & 3);
        nolvclip::normalise (c);
        return c;
    };
    // Returns the serial number of an intact clip, or -1. The serial is read from the first note,
    // and the bar count, note count, remaining notes and tick table must then all match it.
    auto whole = [] (const Clip& c) -> int
    {
        if (c.count < 1)
            return -1;
        const auto& first = c.notes[0];
        const int serial = first.pitch + 128 * (first.velocity - 1);
        if (c.bars != 1 << (serial % 3) || c.count != 1 + serial % 50)
            return -1;
        for (int i = 0; i < c.count; ++i)
        {
            const auto& n = c.notes[(size_t) i];
            if (n.start != i * 6 || n.length != 6 || n.pitch != first.pitch || n.velocity != first.velocity
                || n.flags != (serial & 3) || c.startIndex[(size_t) i * 6] != i)
                return -1;
        }
        // The tick where a further note would start must be empty. An entry here would come from
        // the table of a longer clip.
        if (c.startIndex[(size_t) c.count * 6] != -1)
            return -1;
        return serial;
    };

    // Must come before the render side starts taking. The bassline loaded at construction does not
    // follow the numbering and would count as torn.
    proc.clipDocument().setClip (clipFor (0));

    // Must stay at or below 128 * 100 = 12800, the number of different pitch and velocity pairs,
    // or serials would repeat and a newer clip could look older.
    constexpr int kPublishes = 12000;
    std::atomic<bool> done { false };
    // This thread alone uses the document while it runs. The test's own thread plays the render
    // thread and touches only the hand-over.
    std::thread writer ([&]
    {
        for (int k = 1; k < kPublishes; ++k)
        {
            proc.clipDocument().setClip (clipFor (k));
        }
        done.store (true);
    });

    int torn = 0, takes = 0, last = -1, wentBack = 0;
    for (;;)
    {
        // Read before the take, not after. The flag is set after the last publish, so once it
        // reads true the take below is sure to see the newest clip.
        const bool finished = done.load();
        nolvtest::clipPlayerOf (proc).takePublishedClip();   // the render thread's take step alone
        const int serial = whole (proc.shared().clipHandOver.playing());
        ++takes;
        // Taking the same serial twice is fine, since nothing new may have arrived. Only a smaller
        // one means that an older clip came back.
        if (serial < 0)
            ++torn;
        else if (serial < last)
            ++wentBack;
        // The maximum keeps a torn clip's -1 from lowering the mark for later comparisons.
        last = juce::jmax (last, serial);
        if (finished)
            break;
    }
    // The loop above has no assertion that could return early: destroying a thread that was not
    // joined would end the whole program.
    writer.join();

    EXPECT_EQ (torn, 0);
    EXPECT_EQ (wentBack, 0);
    EXPECT_EQ (last, kPublishes - 1);   // the newest clip always arrives
    EXPECT_GT (takes, 1);
}
