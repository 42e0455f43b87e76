#pragma once
// A reader of standard MIDI files for nolv-render (outside input): every length and offset is
// checked against the bytes that are there, nothing is trusted. Reading, timing and ordering
// take n log n in the number of events, whatever the number of tracks or tempo changes.
//
// What it plays matches the framework's MidiFile reading followed by merging the tracks into one
// time-ordered sequence: the same channel messages at the same times in seconds (bit for bit) and
// in the same order, for every file the framework reads whole (including the note-off it adds
// before a note struck again while it sounds). Where the framework gives up on a
// track or the file, this reader goes on as far as it safely can and says what it skipped:
// - a data byte where a status byte is due and no running status is in force (the framework drops
//   the rest of the track): the byte is skipped and reading goes on with the next event;
// - a track that ends inside an event or a delta time: the events before it are kept;
// - a track that claims more bytes than the file holds: what is there is read as above;
// - bytes where a chunk is due that are no chunk (a name that is not four letters, or a length
//   past the end: the track before claimed too few bytes): skipped up to the next track;
// - a tempo of 0 (every later event would fall at one instant): ignored, the tempo before holds;
// - chunks that are not tracks are passed over; more or fewer tracks than the header announces,
//   or bytes after the last chunk, are read as they are and reported.
// It refuses (with a reason) what would be misread: no header, a header that runs past the end,
// a time division of 0, SMPTE timing other than 24, 25 or 30 frames per second with at least one
// subframe.
#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nolvrender
{
// One channel message (status 0x80 .. 0xef and its one or two data bytes).
struct MidiFileEvent
{
    double seconds = 0.0;
    std::array<uint8_t, 3> bytes {};
    int size = 0;   // 2 or 3
};

struct MidiFileContents
{
    // In time order; events at one time in track order, and within a track in the order the
    // framework's reader gives them (a note-off before a note-on at the same tick).
    std::vector<MidiFileEvent> events;
    double endSeconds = 0.0;        // the last event of any kind (meta events included)
    juce::StringArray warnings;     // what was skipped or looked wrong, one line each
};

// False with a reason in error when the bytes cannot be read as a standard MIDI file.
bool readStandardMidiFile (const uint8_t* data, size_t size, MidiFileContents& out, juce::String& error);
} // namespace nolvrender
