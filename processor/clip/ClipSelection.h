#pragma once
// Selections of notes and the editor's block operations on a clip: select, prune, move or copy,
// copy to and paste from a clipboard, delete and quantise. All are pure functions of their
// arguments (message thread in practice); the clip passed in is expected normalised and is left
// normalised.
//
// A selection is keyed by note start: bit t set means the note starting at tick t is selected. A
// set bit with no note starting there means nothing, and every operation ignores it.
#include <bitset>

#include "processor/clip/Clip.h"

namespace nolvclip
{
using Selection = std::bitset<kMaxTicks>;

// A copied block of notes, held by value by the clip editor (not the system clipboard).
struct Clipboard
{
    int32_t count = 0;                     // valid notes, 0..256
    int32_t span = 0;                      // block length in ticks, a whole number of grid steps
    std::array<Note, kMaxNotes> notes {};  // starts relative to the block's origin; unused entries default
};

// Every note of the clip.
Selection selectAll (const Clip& clip) noexcept;

// The bits of sel that are starts of notes of the clip.
Selection prune (const Clip& clip, const Selection& sel) noexcept;

// Number of selected notes that exist.
int countSelected (const Clip& clip, const Selection& sel) noexcept;

// Moves (or, with copy, duplicates) the selected notes by ticks and semitones. The offsets are
// held inside the clip and the MIDI range; with refuseIfClamped an offset that would need
// holding changes nothing. Moved notes overwrite what they land on. Returns the moved notes.
Selection move (Clip& clip, const Selection& sel, int ticks, int semitones, bool copy,
                bool refuseIfClamped) noexcept;

// The selected notes as a clipboard block: its origin is the first selected start floored to the
// grid, its span reaches the last selected end raised to the grid. origin receives the block's
// origin (0 when nothing is selected; the clipboard is then empty).
Clipboard copySelection (const Clip& clip, const Selection& sel, int gridTicks, int& origin) noexcept;

// Places the clipboard's notes from tick at; notes that would start outside the clip are left
// out, and what does not fit in 256 notes is dropped. Returns the notes placed.
Selection paste (Clip& clip, const Clipboard& board, int at) noexcept;

// Removes the selected notes.
void removeSelected (Clip& clip, const Selection& sel) noexcept;

// Snaps the selected notes' starts and ends to the nearest grid lines (at least one grid step
// long, kept inside the clip). Returns the notes as placed.
Selection quantise (Clip& clip, const Selection& sel, int gridTicks) noexcept;
} // namespace nolvclip
