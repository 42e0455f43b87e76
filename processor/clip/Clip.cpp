// The clip model: normalisation and note placement.
#include "processor/clip/Clip.h"

#include <algorithm>

namespace nolvclip
{
void normalise (Clip& clip) noexcept
{
    clip.bars = clip.bars < 2 ? 1 : (clip.bars == 2 ? 2 : 4);
    const int end = clip.bars * kTicksPerBar;

    // No writer stores more than 256 notes, but a count from anywhere else must never make us read
    // past the note array.
    int count = juce::jlimit (0, kMaxNotes, (int) clip.count);
    auto& notes = clip.notes;

    // Keep notes that can be placed at all, in their order.
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const Note n = notes[(size_t) i];
        if (n.start >= 0 && n.start < end && n.length >= 1 && n.pitch <= 127)
            notes[(size_t) kept++] = n;
    }
    count = kept;

    // Stable sort by start (insertion sort: at most 256 notes, and no allocation).
    for (int i = 1; i < count; ++i)
    {
        const Note n = notes[(size_t) i];
        int j = i - 1;
        while (j >= 0 && notes[(size_t) j].start > n.start)
        {
            notes[(size_t) j + 1] = notes[(size_t) j];
            --j;
        }
        notes[(size_t) j + 1] = n;
    }

    // One note per tick: of notes on one tick the one that stood last survives whole.
    kept = 0;
    for (int i = 0; i < count; ++i)
    {
        if (kept > 0 && notes[(size_t) kept - 1].start == notes[(size_t) i].start)
            notes[(size_t) kept - 1] = notes[(size_t) i];
        else
            notes[(size_t) kept++] = notes[(size_t) i];
    }
    count = kept;

    for (int i = 0; i < count; ++i)
    {
        auto& n = notes[(size_t) i];
        const int next = i + 1 < count ? notes[(size_t) i + 1].start : end;
        n.length = (int16_t) std::min ((int) n.length, next - (int) n.start);
        if (n.velocity == 0)
            n.velocity = 1;
        else if (n.velocity > 100)
            n.velocity = 100;
    }

    clip.count = count;
    clip.startIndex.fill (-1);
    for (int i = 0; i < count; ++i)
        clip.startIndex[(size_t) notes[(size_t) i].start] = (int16_t) i;
}

bool put (Clip& clip, Note note) noexcept
{
    const int end = clip.endTick();
    if (note.start < 0 || note.start >= end)
        return false;

    // A note that could never be stored is refused before anything else is touched: placing it
    // would cut and remove the notes under it and then lose the note itself.
    if (note.length <= 0 || note.pitch > 127)
        return false;

    const int start = note.start;
    const int length = std::min ((int) note.length, end - start);
    const int spanEnd = start + length;   // one past the last tick of the span

    const int count = juce::jlimit (0, kMaxNotes, (int) clip.count);
    int covered = 0;
    for (int i = 0; i < count; ++i)
        if (clip.notes[(size_t) i].start >= start && clip.notes[(size_t) i].start < spanEnd)
            ++covered;
    if (count - covered >= kMaxNotes)
        return false;

    // Cut the note that sounds into the new one.
    int before = -1;
    for (int i = 0; i < count; ++i)
        if (clip.notes[(size_t) i].start <= start
            && (before < 0 || clip.notes[(size_t) i].start >= clip.notes[(size_t) before].start))
            before = i;
    if (before >= 0)
    {
        auto& n = clip.notes[(size_t) before];
        if (n.start < start && n.start + n.length > start)
            n.length = (int16_t) (start - n.start);
    }

    // Remove what starts under the new note, keeping the order of the rest.
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (! (clip.notes[(size_t) i].start >= start && clip.notes[(size_t) i].start < spanEnd))
            clip.notes[(size_t) kept++] = clip.notes[(size_t) i];

    note.length = (int16_t) length;
    clip.notes[(size_t) kept++] = note;
    clip.count = kept;

    normalise (clip);
    return true;
}

int wrapPatternIndex (int index) noexcept
{
    int idx = index % kNumClipPatterns;
    if (idx < 0)
        idx += kNumClipPatterns;
    return idx;
}

Clip patternClip (int index) noexcept
{
    const auto& row = kClipPatterns[wrapPatternIndex (index)];
    Clip c;
    for (int s = 0; s < 16; ++s)
    {
        if (row.steps[s] == kRest)
            continue;
        Note n;
        n.start = (int16_t) (s * kTicksPerSixteenth);
        n.length = (int16_t) kTicksPerSixteenth;
        n.pitch = (uint8_t) (33 + row.steps[s]);
        n.velocity = 90;
        n.flags = (uint8_t) (((row.accentMask >> s) & 1) | (((row.slideMask >> s) & 1) << 1));
        c.notes[(size_t) c.count++] = n;
    }
    normalise (c);
    return c;
}
} // namespace nolvclip
