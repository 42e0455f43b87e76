// Selections and the clip editor's block operations (message thread).
#include "processor/clip/ClipSelection.h"

#include <algorithm>
#include <cmath>

namespace nolvclip
{
namespace
{
// The range check comes first because bitset::test throws on a bad position, which would end the
// program from a noexcept function.
bool isSelected (const Selection& sel, const Note& n) noexcept
{
    return n.start >= 0 && n.start < kMaxTicks && sel.test ((size_t) n.start);
}

// Bounds the stored count so that loops over it stay inside the note array.
int noteCount (const Clip& clip) noexcept
{
    return juce::jlimit (0, kMaxNotes, (int) clip.count);
}

// Places notes one at a time, in order; the later of two overlapping notes wins, as in drawing.
Selection putAll (Clip& clip, const Note* notes, int count) noexcept
{
    Selection placed;
    for (int i = 0; i < count; ++i)
        if (put (clip, notes[i]))
            placed.set ((size_t) notes[i].start);
    // A later note may have replaced one placed earlier, whose bit is still set; pruning drops
    // such bits.
    return prune (clip, placed);
}
} // namespace

Selection selectAll (const Clip& clip) noexcept
{
    Selection sel;
    for (int i = 0; i < noteCount (clip); ++i)
    {
        const int s = clip.notes[(size_t) i].start;
        if (s >= 0 && s < kMaxTicks)
            sel.set ((size_t) s);
    }
    return sel;
}

Selection prune (const Clip& clip, const Selection& sel) noexcept
{
    return selectAll (clip) & sel;
}

int countSelected (const Clip& clip, const Selection& sel) noexcept
{
    return (int) prune (clip, sel).count();
}

Selection move (Clip& clip, const Selection& sel, int ticks, int semitones, bool copy,
                bool refuseIfClamped) noexcept
{
    const int count = noteCount (clip);
    if (count == 0)
        return {};

    const int end = clip.endTick();
    // Each extreme starts at the opposite end of its range, so the first selected note replaces
    // it.
    int m = 0, minStart = end, maxEnd = 0, minPitch = 127, maxPitch = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto& n = clip.notes[(size_t) i];
        if (! isSelected (sel, n))
            continue;
        ++m;
        minStart = std::min (minStart, (int) n.start);
        maxEnd = std::max (maxEnd, n.start + n.length);
        minPitch = std::min (minPitch, (int) n.pitch);
        maxPitch = std::max (maxPitch, (int) n.pitch);
    }
    if (m == 0)
        return prune (clip, sel);

    // One offset serves the whole block, so its inner spacing survives. With a clip end of 384 and
    // a block from 24 to 96, -48 becomes -24 and 400 becomes 288.
    const int dt = ticks < -minStart ? -minStart : std::min (ticks, end - maxEnd);
    const int dp = semitones < -minPitch ? -minPitch : std::min (semitones, 127 - maxPitch);
    if (refuseIfClamped && (dt != ticks || dp != semitones))
        return prune (clip, sel);

    // Moved notes are set aside and placed only after the loop; placed at once, one could
    // overwrite a selected neighbour that had not moved yet.
    std::array<Note, kMaxNotes> moved;
    int movedCount = 0;
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto n = clip.notes[(size_t) i];
        if (isSelected (sel, n))
        {
            auto c = n;
            c.start = (int16_t) (n.start + dt);
            c.pitch = (uint8_t) (n.pitch + dp);
            moved[(size_t) movedCount++] = c;
            // kept never runs ahead of i, so compacting in place overwrites no note still to be
            // read.
            if (copy)
                clip.notes[(size_t) kept++] = n;
        }
        else
        {
            clip.notes[(size_t) kept++] = n;
        }
    }
    clip.count = kept;
    normalise (clip);

    return putAll (clip, moved.data(), movedCount);
}

Clipboard copySelection (const Clip& clip, const Selection& sel, int gridTicks, int& origin) noexcept
{
    // A step of at least 1 keeps the remainders below from dividing by zero.
    const int k = std::max (1, gridTicks);
    Clipboard board;
    origin = 0;

    int first = -1, maxEnd = 0;
    for (int i = 0; i < noteCount (clip); ++i)
    {
        const auto& n = clip.notes[(size_t) i];
        if (! isSelected (sel, n))
            continue;
        // The first match is the earliest start because a normalised clip is in start order.
        if (first < 0)
            first = n.start;
        maxEnd = std::max (maxEnd, n.start + n.length);
    }
    if (first < 0)
        return board;

    // With a grid of 24 and notes from 30 to 100, the origin is 24, the end is raised to 120 and
    // the span is 96.
    origin = first - first % k;
    const int raised = maxEnd + k - 1;
    board.span = raised - raised % k - origin;

    for (int i = 0; i < noteCount (clip); ++i)
    {
        auto n = clip.notes[(size_t) i];
        if (! isSelected (sel, n))
            continue;
        n.start = (int16_t) (n.start - origin);
        board.notes[(size_t) board.count++] = n;
    }
    return board;
}

Selection paste (Clip& clip, const Clipboard& board, int at) noexcept
{
    const int end = clip.endTick();
    std::array<Note, kMaxNotes> placed;
    int count = 0;
    for (int i = 0; i < juce::jlimit (0, kMaxNotes, (int) board.count); ++i)
    {
        auto n = board.notes[(size_t) i];
        // Computed as int and tested before narrowing to 16 bits, so an out-of-range position
        // cannot wrap into the clip.
        const int start = at + n.start;
        if (start < 0 || start >= end)
            continue;
        n.start = (int16_t) start;
        placed[(size_t) count++] = n;
    }
    return putAll (clip, placed.data(), count);
}

void removeSelected (Clip& clip, const Selection& sel) noexcept
{
    int kept = 0;
    for (int i = 0; i < noteCount (clip); ++i)
        if (! isSelected (sel, clip.notes[(size_t) i]))
            clip.notes[(size_t) kept++] = clip.notes[(size_t) i];
    clip.count = kept;
    normalise (clip);
}

Selection quantise (Clip& clip, const Selection& sel, int gridTicks) noexcept
{
    const int k = gridTicks;
    // Unlike copySelection(), which falls back to a step of 1, a grid of zero or less changes
    // nothing here.
    if (k <= 0)
        return prune (clip, sel);

    const int end = clip.endTick();
    // Halfway rounds up: with a grid of 24, tick 11 goes to 0 and tick 12 to 24.
    const auto nearestLine = [k] (int t) { return k * (int) std::floor ((double) t / k + 0.5); };

    std::array<Note, kMaxNotes> snapped;
    int count = 0;
    for (int i = 0; i < noteCount (clip); ++i)
    {
        auto n = clip.notes[(size_t) i];
        if (! isSelected (sel, n))
            continue;
        int s = nearestLine (n.start);
        // The last allowed start leaves room for one grid step; the inner max covers a grid longer
        // than the clip.
        s = s < 0 ? 0 : std::min (s, std::max (end - k, 0));
        int e = nearestLine (n.start + n.length);
        // A note at 2 with length 4 has both ends snap to 0 on a grid of 24, so its end is pushed
        // to 24.
        e = e < s + k ? s + k : std::min (e, end);
        n.start = (int16_t) s;
        n.length = (int16_t) (e - s);
        snapped[(size_t) count++] = n;
    }

    // The originals go first, so snapped notes meet only unselected notes and each other. When two
    // snap to the same start, the later one wins and the returned selection is smaller.
    removeSelected (clip, sel);
    return putAll (clip, snapped.data(), count);
}
} // namespace nolvclip
