#pragma once
// The clip: a monophonic bassline of one, two or four bars on a grid of 96 ticks per quarter note.
//
// A clip is a plain value of fixed size with no heap storage, so it can be copied whole into
// preallocated storage (undo snapshots, the hand-over slots the render thread plays from) and read
// on another thread without any pointer fix-up.
#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace nolvclip
{
constexpr int kTicksPerQuarter = 96;
constexpr int kTicksPerSixteenth = kTicksPerQuarter / 4;   // 24
constexpr int kTicksPerBar = kTicksPerQuarter * 4;         // 384; a clip bar is always 4 quarters
constexpr int kMaxBars = 4;
constexpr int kMaxTicks = kTicksPerBar * kMaxBars;         // 1536
constexpr int kMaxNotes = 256;

constexpr uint8_t kFlagAccent = 1;
constexpr uint8_t kFlagSlide = 2;

struct Note
{
    int16_t start = 0;      // tick from the clip start
    int16_t length = 0;     // ticks
    uint8_t pitch = 0;      // MIDI note, 0..127 in a stored clip
    uint8_t velocity = 90;  // 1..100 in a stored clip; played as velocity / 100
    uint8_t flags = 0;      // kFlagAccent, kFlagSlide
};

inline bool operator== (const Note& a, const Note& b) noexcept
{
    return a.start == b.start && a.length == b.length && a.pitch == b.pitch
        && a.velocity == b.velocity && a.flags == b.flags;
}
inline bool operator!= (const Note& a, const Note& b) noexcept { return ! (a == b); }

struct Clip
{
    Clip() noexcept { startIndex.fill (-1); }

    int32_t bars = 1;                              // 1, 2 or 4
    int32_t count = 0;                             // notes in use, 0..256
    std::array<Note, kMaxNotes> notes {};          // entries from count on mean nothing
    std::array<int16_t, kMaxTicks> startIndex;     // note index starting at each tick, or -1

    int endTick() const noexcept { return bars * kTicksPerBar; }
};

// Two clips are equal when they have the same length and the same notes in use; the tick table and
// the unused note entries are derived or meaningless and take no part.
inline bool operator== (const Clip& a, const Clip& b) noexcept
{
    if (a.bars != b.bars || a.count != b.count)
        return false;
    for (int i = 0; i < a.count && i < kMaxNotes; ++i)
        if (a.notes[(size_t) i] != b.notes[(size_t) i])
            return false;
    return true;
}
inline bool operator!= (const Clip& a, const Clip& b) noexcept { return ! (a == b); }

// Brings any clip value into its stored form: bars 1, 2 or 4; notes inside the clip, sorted by
// start, one per tick, never overlapping; pitch 0..127, velocity 1..100; the tick table rebuilt.
// Notes that cannot be repaired are dropped; a clip never gains notes.
void normalise (Clip& clip) noexcept;

// Places one note into a normalised clip: a note sounding into the new note's start is cut there,
// notes starting under the new note are removed. Refuses (false, clip untouched) a start outside
// the clip, a length of 0 or less, a pitch above 127, or a note that would need a 257th place.
bool put (Clip& clip, Note note) noexcept;

// Text form kept in the state and in preset files: the 66-integer legacy form for one-bar clips on a
// sixteenth or thirty-second grid with plain notes, the "v3|" form for everything else.
juce::String encode (const Clip& clip, int patternIndex);

// Reads either text form. On success writes the normalised clip, the bassline index as read and the
// grid the text was written in (0 eighths, 1 sixteenths, 2 thirty-seconds) and returns true; on
// failure (too few fields, or a form of another version) returns false and writes nothing.
bool decode (const juce::String& text, Clip& clip, int& patternIndex, int& grid);

// True for clip text in the form of another version: "v", a version number other than 3, "|"
// (a later version's clip). decode() refuses such text rather than reading it as the legacy form.
bool isOtherVersion (const juce::String& text) noexcept;

// The grid decode() would report for encode()'s text of this clip: 2 for a one-bar legacy clip with
// a note off the sixteenth grid, else 1.
int impliedGrid (const Clip& clip) noexcept;

// A number read the way the C library's atoi reads one (leading white space, optional sign,
// digits up to the first other character; none reads as 0), saturated to the int range.
int readInt (const juce::String& field) noexcept;

//==============================================================================
// Factory basslines: one bar of sixteenths each.
constexpr int8_t kRest = -100;
constexpr int kNumClipPatterns = 106;

struct ClipPattern
{
    const char* name;
    int8_t steps[16];       // semitones above MIDI note 33 (A1), or kRest
    uint16_t accentMask;    // bit s: the note of step s is accented
    uint16_t slideMask;     // bit s: the note of step s slides into the next note
};

extern const ClipPattern kClipPatterns[kNumClipPatterns];

// Index into the table, wrapped: -1 gives the last bassline, kNumClipPatterns the first.
int wrapPatternIndex (int index) noexcept;

// The normalised clip of bassline index (wrapped): every note a sixteenth long, velocity 90.
Clip patternClip (int index) noexcept;
} // namespace nolvclip
