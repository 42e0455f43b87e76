// nolv-render's MIDI file reader: for files the framework reads whole it gives the same events at
// the same times in the same order as the framework's reader and merge did (so renders stay as
// they were); where the framework drops a track or a file it goes on and says what it skipped;
// what it cannot read it refuses with a reason.
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>
#include <random>
#include <tuple>
#include <algorithm>

#include "tools/MidiBufferAppend.h"
#include "tools/MidiFileReader.h"

namespace
{
using Bytes = std::vector<uint8_t>;

void put32 (Bytes& b, uint32_t v) { for (int s = 24; s >= 0; s -= 8) b.push_back ((uint8_t) (v >> s)); }
void put16 (Bytes& b, uint16_t v) { b.push_back ((uint8_t) (v >> 8)); b.push_back ((uint8_t) v); }
void putVarLen (Bytes& b, uint32_t v)
{
    uint8_t groups[5];
    int n = 0;
    do { groups[n++] = (uint8_t) (v & 0x7f); v >>= 7; } while (v != 0);
    while (n > 1)
        b.push_back ((uint8_t) (groups[--n] | 0x80));
    b.push_back (groups[0]);
}

Bytes header (uint16_t format, uint16_t tracks, uint16_t division)
{
    Bytes b { 'M', 'T', 'h', 'd' };
    put32 (b, 6);
    put16 (b, format);
    put16 (b, tracks);
    put16 (b, division);
    return b;
}

void addTrack (Bytes& file, const Bytes& body)
{
    file.insert (file.end(), { 'M', 'T', 'r', 'k' });
    put32 (file, (uint32_t) body.size());
    file.insert (file.end(), body.begin(), body.end());
}

nolvrender::MidiFileContents read (const Bytes& file, bool expectOk = true)
{
    nolvrender::MidiFileContents contents;
    juce::String error;
    const bool ok = nolvrender::readStandardMidiFile (file.data(), file.size(), contents, error);
    EXPECT_EQ (ok, expectOk) << error;
    return contents;
}

//==============================================================================
// The reading nolv-render did before (the framework's reader, its conversion to seconds, the
// tracks merged one by one, meta and system exclusive events left out): the reference for files it
// reads whole.
struct Reference
{
    std::vector<juce::MidiMessage> events;
    double endSeconds = 0.0;
};

bool readWithTheFramework (const Bytes& file, Reference& out)
{
    juce::MemoryInputStream in (file.data(), file.size(), false);
    juce::MidiFile mf;
    if (! mf.readFrom (in))
        return false;
    mf.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence merged;
    for (int t = 0; t < mf.getNumTracks(); ++t)
        merged.addSequence (*mf.getTrack (t), 0.0);
    merged.sort();
    for (int e = 0; e < merged.getNumEvents(); ++e)
    {
        const auto& m = merged.getEventPointer (e)->message;
        out.endSeconds = juce::jmax (out.endSeconds, m.getTimeStamp());
        if (! m.isMetaEvent() && ! m.isSysEx())
            out.events.push_back (m);
    }
    return true;
}

// An ordinary file of random content: up to six tracks, tempo changes and time signatures on any
// track, running status, notes whose on and off meet at one tick in either order, controllers and
// text events at the same ticks, system exclusive messages, now and then SMPTE timing.
Bytes randomOrdinaryFile (std::mt19937& rng)
{
    auto pick = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); };
    const bool smpte = pick (0, 9) == 0;
    const int fps[] = { 24, 25, 30 };
    const uint16_t division = smpte ? (uint16_t) (((256 - fps[pick (0, 2)]) << 8) | pick (1, 80)) : (uint16_t) pick (24, 960);
    const int trackCount = pick (1, 6);
    Bytes file = header (trackCount == 1 ? 0 : 1, (uint16_t) trackCount, division);

    for (int t = 0; t < trackCount; ++t)
    {
        Bytes body;
        uint8_t running = 0;
        const bool useRunning = pick (0, 1) == 1;
        auto channel = [&] (uint8_t status, std::initializer_list<uint8_t> data)
        {
            if (! (useRunning && status == running))
                body.push_back (status);
            body.insert (body.end(), data);
            running = status;
        };
        std::vector<int> held;
        const int events = pick (0, 120);
        for (int i = 0; i < events; ++i)
        {
            putVarLen (body, (uint32_t) (pick (0, 3) == 0 ? 0 : pick (1, 200)));
            const uint8_t ch = (uint8_t) pick (0, 2);
            switch (pick (0, 11))
            {
                case 0: case 1: case 2: case 3:
                {
                    const int note = pick (24, 60);
                    channel ((uint8_t) (0x90 | ch), { (uint8_t) note, (uint8_t) pick (1, 127) });
                    held.push_back (note);
                    break;
                }
                case 4: case 5: case 6:
                    if (! held.empty())
                    {
                        const int note = held[(size_t) pick (0, (int) held.size() - 1)];
                        if (pick (0, 1) == 0)
                            channel ((uint8_t) (0x80 | ch), { (uint8_t) note, 64 });
                        else
                            channel ((uint8_t) (0x90 | ch), { (uint8_t) note, 0 });
                    }
                    else
                    {
                        channel ((uint8_t) (0xb0 | ch), { 1, (uint8_t) pick (0, 127) });
                    }
                    break;
                case 7: channel ((uint8_t) (0xb0 | ch), { (uint8_t) pick (0, 127), (uint8_t) pick (0, 127) }); break;
                case 8: channel ((uint8_t) (0xe0 | ch), { (uint8_t) pick (0, 127), (uint8_t) pick (0, 127) }); break;
                case 9: channel ((uint8_t) (0xc0 | ch), { (uint8_t) pick (0, 127) }); break;
                case 10:
                {
                    const int kind = pick (0, 2);
                    if (kind == 0)
                    {
                        const uint32_t us = (uint32_t) pick (200000, 1500000);
                        body.insert (body.end(), { 0xff, 0x51, 0x03, (uint8_t) (us >> 16), (uint8_t) (us >> 8), (uint8_t) us });
                    }
                    else if (kind == 1)
                    {
                        body.insert (body.end(), { 0xff, 0x58, 0x04, (uint8_t) pick (1, 12), 2, 24, 8 });
                    }
                    else
                    {
                        body.insert (body.end(), { 0xff, 0x01, 0x03, 'a', 'b', 'c' });
                    }
                    break;
                }
                default:
                    body.insert (body.end(), { 0xf0, 0x04, 0x7e, 0x7f, 0x09, 0xf7 });
                    break;
            }
        }
        body.insert (body.end(), { 0x00, 0xff, 0x2f, 0x00 });
        addTrack (file, body);
    }
    return file;
}

void expectSameAsTheFramework (const Bytes& file)
{
    Reference reference;
    ASSERT_TRUE (readWithTheFramework (file, reference));
    const auto contents = read (file);
    EXPECT_TRUE (contents.warnings.isEmpty()) << contents.warnings.joinIntoString ("\n");
    ASSERT_EQ (contents.events.size(), reference.events.size());
    for (size_t i = 0; i < reference.events.size(); ++i)
    {
        const auto& want = reference.events[i];
        const auto& got = contents.events[i];
        ASSERT_EQ (got.size, want.getRawDataSize()) << "event " << i;
        EXPECT_EQ (std::memcmp (got.bytes.data(), want.getRawData(), (size_t) got.size), 0) << "event " << i;
        EXPECT_EQ (got.seconds, want.getTimeStamp()) << "event " << i;   // bit for bit
    }
    EXPECT_EQ (contents.endSeconds, reference.endSeconds);
}
} // namespace

//==============================================================================
TEST (MidiFileReader, GivesTheFrameworksEventsTimesAndOrderForOrdinaryFiles)
{
    std::mt19937 rng (20240611);
    for (int i = 0; i < 300; ++i)
    {
        SCOPED_TRACE ("random file " + std::to_string (i));
        expectSameAsTheFramework (randomOrdinaryFile (rng));
        if (HasFatalFailure())
            return;
    }

    // A legato line written with each next note-on before the last note-off at the same tick:
    // the framework turns them round (off first), which decides between a glide and a new attack.
    Bytes legato = header (0, 1, 96);
    Bytes body { 0x00, 0x90, 33, 100 };
    for (uint8_t note : { 40, 45, 36 })
        body.insert (body.end(), { 0x60, 0x90, note, 100, 0x00, 0x80, (uint8_t) (note == 40 ? 33 : note == 45 ? 40 : 45), 0 });
    body.insert (body.end(), { 0x60, 0x80, 36, 0, 0x00, 0xff, 0x2f, 0x00 });
    addTrack (legato, body);
    expectSameAsTheFramework (legato);
    const auto contents = read (legato);
    ASSERT_EQ (contents.events.size(), 8u);
    EXPECT_EQ (contents.events[1].bytes[0], 0x80);   // the off of 33 before the on of 40

    // A RIFF-wrapped file (RMID).
    Bytes riff { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a', 0, 0, 0, 0 };
    riff.insert (riff.end(), legato.begin(), legato.end());
    expectSameAsTheFramework (riff);
}

// Damaged tracks: the framework dropped everything from the damage on, silently. Here what can be
// read is kept and each skip is said with the track's number.
TEST (MidiFileReader, DamagedTracksKeepWhatCanBeReadAndSaySo)
{
    const struct
    {
        const char* what;
        Bytes track;
        std::vector<uint8_t> notesPlayed;   // note numbers of the note-ons, in order
        const char* says;
    } cases[] = {
        { "a stray data byte at the start (as the reproduction has it)",
          { 0x00, 0x40, 0x00, 0x90, 0x30, 0x64, 0x60, 0x80, 0x30, 0x00, 0x00, 0x90, 0x32, 0x64, 0x60, 0x80, 0x32, 0x00, 0x00, 0xff, 0x2f, 0x00 },
          { 0x30, 0x32 }, "track 2: skipped 2 data bytes" },
        { "a running-status message with no status before it, after a meta event",
          { 0x00, 0xff, 0x03, 0x01, 'x', 0x00, 0x40, 0x40, 0x00, 0x90, 0x30, 0x64, 0x60, 0x80, 0x30, 0x00 },
          { 0x30 }, "track 2: skipped 3 data bytes" },
        { "a message cut off by the end of the track",
          { 0x00, 0x90, 0x30, 0x64, 0x10, 0x31 },
          { 0x30 }, "track 2: the track ends inside the event" },
        { "a delta time longer than four bytes",
          { 0x00, 0x90, 0x30, 0x64, 0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x31, 0x64 },
          { 0x30 }, "track 2: a delta time at byte" },
        { "a meta event longer than the track",
          { 0x00, 0x90, 0x30, 0x64, 0x00, 0xff, 0x01, 0x7f, 'a' },
          { 0x30 }, "is longer than what is left of the track" },
        { "a status byte where a data byte is due",
          { 0x00, 0x90, 0x30, 0x64, 0x00, 0x90, 0x31, 0xb0, 0x00, 0x90, 0x32, 0x64 },
          { 0x30, 0x32 }, "track 2: 1 damaged message" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A clean first track, so that the damaged one is track 2.
        Bytes file = header (1, 2, 96);
        addTrack (file, { 0x00, 0x90, 0x24, 0x64, 0x60, 0x80, 0x24, 0x00, 0x00, 0xff, 0x2f, 0x00 });
        addTrack (file, c.track);
        const auto contents = read (file);

        std::vector<uint8_t> played;
        for (const auto& e : contents.events)
            if ((e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0 && e.bytes[1] != 0x24)
                played.push_back (e.bytes[1]);
        EXPECT_EQ (played, c.notesPlayed);
        ASSERT_EQ (contents.warnings.size(), 1) << contents.warnings.joinIntoString ("\n");
        EXPECT_TRUE (contents.warnings[0].contains (c.says)) << contents.warnings[0];
    }
}

TEST (MidiFileReader, RefusesWhatWouldBeMisreadAndReportsOddStructure)
{
    auto withTrack = [] (Bytes file)
    {
        addTrack (file, { 0x00, 0x90, 0x30, 0x64, 0x60, 0x80, 0x30, 0x00, 0x00, 0xff, 0x2f, 0x00 });
        return file;
    };
    Bytes shortHeader = header (0, 1, 96);
    shortHeader[7] = 4;   // a header length of 4

    const struct { const char* what; Bytes file; const char* says; } refused[] = {
        { "no bytes", {}, "no MThd" },
        { "not a MIDI file", { 'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E' }, "no MThd" },
        { "a header length below 6", shortHeader, "header is cut short" },
        { "a header cut off", { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1 }, "header is cut short" },
        { "time division 0", withTrack (header (0, 1, 0)), "time division is 0" },
        { "SMPTE at 29.97 drop-frame", withTrack (header (0, 1, 0xe328)), "SMPTE" },
        { "format 3", withTrack (header (3, 1, 96)), "format 3" },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.what);
        nolvrender::MidiFileContents contents;
        juce::String error;
        EXPECT_FALSE (nolvrender::readStandardMidiFile (c.file.data(), c.file.size(), contents, error));
        EXPECT_TRUE (error.contains (c.says)) << error;
    }

    // Read, with a word on what looked wrong: fewer tracks than announced (the framework refused the
    // whole file), a chunk that is not a track among them, and bytes after the last chunk.
    Bytes odd = header (1, 3, 96);
    odd.insert (odd.end(), { 'X', 'X', 'X', 'X', 0, 0, 0, 2, 'a', 'b' });
    odd = withTrack (odd);
    odd.insert (odd.end(), { 'M', 'T' });
    const auto contents = read (odd);
    EXPECT_EQ (contents.events.size(), 2u);
    EXPECT_EQ (contents.warnings.joinIntoString ("\n"),
               "2 bytes after the last chunk were ignored\nthe header announces 3 tracks; the file holds 1, which are played");
}

// Damage to the file's chunks, and a tempo no file can mean: the framework refused the first two
// whole and silenced everything after the third. Here what is whole plays, at its time, and the
// damage is said.
TEST (MidiFileReader, DamagedChunksAndAZeroTempoPlayWhatIsWhole)
{
    const Bytes first { 0x00, 0x90, 0x30, 0x64, 0x60, 0x80, 0x30, 0x00, 0x00, 0xff, 0x2f, 0x00 };
    const Bytes second { 0x00, 0x90, 0x34, 0x64, 0x60, 0x80, 0x34, 0x00, 0x00, 0xff, 0x2f, 0x00 };
    auto twoTracks = [&] { Bytes f = header (1, 2, 96); addTrack (f, first); addTrack (f, second); return f; };

    Bytes lastCut = twoTracks();
    lastCut.resize (lastCut.size() - 6);   // inside the second track's note-off
    Bytes firstTooShort = twoTracks();
    firstTooShort[21] = 4;                 // the first track claims 4 of its 12 bytes
    Bytes firstTooShortAndLastCut = firstTooShort;
    firstTooShortAndLastCut.resize (firstTooShortAndLastCut.size() - 4);
    Bytes zeroTempo = header (0, 1, 96);
    addTrack (zeroTempo, { 0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20,   // 500 000 us: 120 BPM
                           0x60, 0xff, 0x51, 0x03, 0x00, 0x00, 0x00,   // a quarter note later, 0
                           0x00, 0x90, 0x30, 0x64, 0x60, 0x80, 0x30, 0x00, 0x00, 0xff, 0x2f, 0x00 });

    // (note, on at, off at) in seconds; a note with no off is held: -1.
    using Notes = std::vector<std::tuple<int, double, double>>;
    const struct { const char* what; Bytes file; Notes notes; std::vector<const char*> says; } cases[] = {
        { "the last track cut short", lastCut, { { 0x30, 0.0, 0.5 }, { 0x34, 0.0, -1 } },
          { "track 2 at byte 34 claims 12 bytes, but only 6 follow; those are read", "track 2: the track ends inside the event" } },
        { "a chunk length too small before an intact track", firstTooShort, { { 0x30, 0.0, -1 }, { 0x34, 0.0, 0.5 } },
          { "8 bytes at byte 26 are no chunk and were skipped; reading went on at the next track" } },
        { "both, the cut after the last note-off", firstTooShortAndLastCut, { { 0x30, 0.0, -1 }, { 0x34, 0.0, 0.5 } },
          { "are no chunk", "track 2 at byte 34 claims 12 bytes, but only 8 follow" } },
        { "a tempo of 0", zeroTempo, { { 0x30, 0.5, 1.0 } },
          { "track 1: 1 tempo event of 0 microseconds per quarter note (the first at byte 30) ignored; the tempo before holds" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto contents = read (c.file);
        Notes played;
        for (const auto& e : contents.events)
        {
            const int note = e.bytes[1];
            if ((e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0)
                played.emplace_back (note, e.seconds, -1.0);
            else
                for (auto& [n, on, off] : played)
                    if (n == note && off < 0)
                        off = e.seconds;
        }
        std::sort (played.begin(), played.end());
        EXPECT_EQ (played, c.notes);
        ASSERT_EQ (contents.warnings.size(), (int) c.says.size()) << contents.warnings.joinIntoString ("\n");
        for (size_t i = 0; i < c.says.size(); ++i)
            EXPECT_TRUE (contents.warnings[(int) i].contains (c.says[i])) << contents.warnings[(int) i];
    }
}

// A file of thousands of damaged tracks gives a bounded number of lines, the count of the rest.
TEST (MidiFileReader, WarningsAreBounded)
{
    Bytes file = header (1, 500, 96);
    for (int t = 0; t < 500; ++t)
        addTrack (file, { 0x00, 0x40, 0x00, 0x90, 0x30, 0x64 });
    const auto contents = read (file);
    EXPECT_EQ (contents.events.size(), 500u);
    ASSERT_EQ (contents.warnings.size(), 21);
    EXPECT_EQ (contents.warnings[20], "(480 more warnings like these)");
}

// nolv-render fills each block's buffer by appending events already in order; the buffer must be
// exactly what the framework's addEvent makes of the same events (its layout is its own).
TEST (MidiFileReader, AppendedBlockBufferIsWhatAddEventMakes)
{
    const struct { int sample; juce::MidiMessage message; } events[] = {
        { 0, juce::MidiMessage::noteOn (1, 33, (juce::uint8) 100) },
        { 0, juce::MidiMessage::noteOff (1, 33) },
        { 0, juce::MidiMessage::programChange (2, 5) },
        { 17, juce::MidiMessage::pitchWheel (1, 12000) },
        { 17, juce::MidiMessage::controllerEvent (1, 74, 3) },
        { 511, juce::MidiMessage::channelPressureChange (1, 9) },
    };
    juce::MidiBuffer added, appended;
    for (const auto& e : events)
    {
        added.addEvent (e.message, e.sample);
        nolvrender::appendInOrder (appended, e.message, e.sample);
    }
    ASSERT_EQ (appended.data.size(), added.data.size());
    EXPECT_EQ (std::memcmp (appended.data.begin(), added.data.begin(), (size_t) added.data.size()), 0);
    EXPECT_EQ (appended.getNumEvents(), 6);
}
