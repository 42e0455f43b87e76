#include "tools/MidiFileReader.h"

#include "tools/MidiTempoMap.h"

#include <algorithm>
#include <bitset>
#include <cmath>

namespace nolvrender
{
namespace
{
uint32_t bigEndian32 (const uint8_t* p) noexcept
{
    return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
}

uint16_t bigEndian16 (const uint8_t* p) noexcept { return (uint16_t) ((p[0] << 8) | p[1]); }

bool isChunk (const uint8_t* p, const char* name) noexcept { return std::equal (p, p + 4, name); }

constexpr uint8_t trackName[] = { 'M', 'T', 'r', 'k' };

// Chunk names are four printable ASCII characters.
bool isChunkName (const uint8_t* p) noexcept
{
    return std::all_of (p, p + 4, [] (uint8_t c) { return c >= 0x20 && c < 0x7f; });
}

// A variable-length quantity of at most four bytes (at most 0x0fffffff), as delta times and
// event lengths are written. False when it is longer or runs past end.
bool readVarLen (const uint8_t*& p, const uint8_t* end, uint32_t& value) noexcept
{
    value = 0;
    for (int i = 0; i < 4 && p < end; ++i)
    {
        const uint8_t b = *p++;
        value = (value << 7) | (b & 0x7fu);
        if ((b & 0x80) == 0)
            return true;
    }
    return false;
}

// The framework puts a note-off before a note-on at the same tick of a track; nothing else moves.
enum class NoteKind : uint8_t { other, noteOn, noteOff };

NoteKind noteKindOf (uint8_t status, uint8_t velocity) noexcept
{
    const int type = status & 0xf0;
    if (type == 0x80 || (type == 0x90 && velocity == 0))
        return NoteKind::noteOff;
    return type == 0x90 ? NoteKind::noteOn : NoteKind::other;
}

// What an event means for the timing: nothing, a tempo, or a break in the tempo map that keeps
// the tempo (a time signature, or a tempo event too short to hold one). The framework's seconds
// are sums over the map's breaks, so the breaks are kept where it has them.
enum class Timing : uint8_t { none, tempo, mapBreak };

struct TrackEvent
{
    int64_t tick = 0;
    uint32_t microsPerQuarter = 0;      // Timing::tempo
    std::array<uint8_t, 3> bytes {};
    uint8_t size = 0;                   // 2 or 3 for a channel message; 0 for any other event
    NoteKind kind = NoteKind::other;
    Timing timing = Timing::none;
};

// Bytes of a message after its status byte; -1 for the events that carry their own length.
int dataBytesAfter (uint8_t status) noexcept
{
    if (status < 0xf0)
        return (status & 0xe0) == 0xc0 ? 1 : 2;   // program change and channel pressure: one
    switch (status)
    {
        case 0xf0: case 0xf7: case 0xff: return -1;
        case 0xf1: case 0xf3: return 1;
        case 0xf2: return 2;
        default: return 0;
    }
}

class Warnings
{
public:
    explicit Warnings (juce::StringArray& out) : lines (out) {}
    ~Warnings()
    {
        if (dropped > 0)
            lines.add ("(" + juce::String (dropped) + " more warnings like these)");
    }
    void add (const juce::String& line)
    {
        if (lines.size() < kMaxLines)
            lines.add (line);
        else
            ++dropped;
    }

private:
    static constexpr int kMaxLines = 20;   // a file of 60,000 damaged tracks would flood the terminal
    juce::StringArray& lines;
    int dropped = 0;
};

// One track chunk's events in file order. offset: where the chunk's data starts in the file, for
// the messages.
void readTrack (const uint8_t* begin, const uint8_t* end, size_t offset, int trackNumber,
                std::vector<TrackEvent>& events, Warnings& warnings)
{
    const uint8_t* p = begin;
    auto where = [&] (const uint8_t* at) { return juce::String ((juce::int64) (offset + (size_t) (at - begin))); };
    const juce::String track = "track " + juce::String (trackNumber);

    // An event takes at least two bytes (a delta time and a data byte under running status).
    events.reserve (events.size() + (size_t) (end - begin) / 2);
    int64_t tick = 0;
    uint8_t runningStatus = 0;
    int strayBytes = 0, badMessages = 0, zeroTempos = 0;
    juce::String firstStray, firstBad, firstZeroTempo, stoppedAt;

    while (p < end)
    {
        const uint8_t* eventStart = p;
        uint32_t delta = 0;
        if (! readVarLen (p, end, delta))
        {
            stoppedAt = "a delta time at byte " + where (eventStart) + " is longer than four bytes or cut off";
            break;
        }
        tick += delta;
        if (p >= end)
            break;   // a last delta time without an event: nothing is lost

        if (*p < 0x80 && runningStatus == 0)
        {
            // Data bytes with no status in force: their message cannot be known. They are
            // skipped up to the next status byte, where reading goes on.
            if (strayBytes == 0)
                firstStray = where (p);
            const uint8_t* from = p;
            while (p < end && *p < 0x80)
                ++p;
            strayBytes += (int) (p - from);
            if (p >= end)
                break;
        }

        const uint8_t* messageStart = p;
        uint8_t status = *p;
        if (status < 0x80)
            status = runningStatus;
        else
            ++p;

        TrackEvent e;
        e.tick = tick;
        const int fixed = dataBytesAfter (status);
        if (fixed >= 0)
        {
            if (end - p < fixed)
            {
                stoppedAt = "the track ends inside the event at byte " + where (messageStart);
                break;
            }
            const uint8_t* data = p;
            p += fixed;
            if (status < 0xf0)
            {
                runningStatus = status;
                // A status byte where a data byte is due: the message is damaged; its bytes are
                // passed over as the framework would, but it is not played.
                if (std::any_of (data, data + fixed, [] (uint8_t b) { return b >= 0x80; }))
                {
                    if (badMessages++ == 0)
                        firstBad = where (messageStart);
                    e.size = 0;
                }
                else
                {
                    e.bytes = { status, data[0], fixed > 1 ? data[1] : (uint8_t) 0 };
                    e.size = (uint8_t) (fixed + 1);
                    e.kind = noteKindOf (status, fixed > 1 ? data[1] : (uint8_t) 0);
                }
            }
            events.push_back (e);
            continue;
        }

        // System exclusive (0xf0, 0xf7) and meta events (0xff): a length, then that many bytes.
        // Neither changes the running status.
        uint8_t metaType = 0;
        if (status == 0xff)
        {
            if (p >= end)
            {
                stoppedAt = "the track ends inside the meta event at byte " + where (messageStart);
                break;
            }
            metaType = *p++;
        }
        uint32_t length = 0;
        if (! readVarLen (p, end, length) || (uint64_t) length > (uint64_t) (end - p))
        {
            stoppedAt = "the event at byte " + where (messageStart) + " is longer than what is left of the track";
            break;
        }
        if (status == 0xff && metaType == 0x51)
        {
            const uint32_t micros = length >= 3 ? ((uint32_t) p[0] << 16) | ((uint32_t) p[1] << 8) | p[2] : 0;
            if (length >= 3 && micros > 0)
            {
                e.timing = Timing::tempo;
                e.microsPerQuarter = micros;
            }
            else
            {
                // Too short to hold a tempo, or a quarter note of no time (every later event would
                // fall at one instant, the rest of the file silent): the tempo before it holds.
                if (length >= 3 && zeroTempos++ == 0)
                    firstZeroTempo = where (messageStart);
                e.timing = Timing::mapBreak;
            }
        }
        else if (status == 0xff && metaType == 0x58)
        {
            e.timing = Timing::mapBreak;
        }
        p += length;
        events.push_back (e);
    }

    if (strayBytes > 0)
        warnings.add (track + ": skipped " + juce::String (strayBytes) + " data byte" + (strayBytes == 1 ? "" : "s")
                      + " with no status byte in force (the first at byte " + firstStray
                      + "); reading went on at the next status byte");
    if (badMessages > 0)
        warnings.add (track + ": " + juce::String (badMessages) + " damaged message" + (badMessages == 1 ? "" : "s")
                      + " (a status byte among the data bytes; the first at byte " + firstBad + ") not played");
    if (zeroTempos > 0)
        warnings.add (track + ": " + juce::String (zeroTempos) + " tempo event" + (zeroTempos == 1 ? "" : "s")
                      + " of 0 microseconds per quarter note (the first at byte " + firstZeroTempo
                      + ") ignored; the tempo before holds");
    if (stoppedAt.isNotEmpty())
        warnings.add (track + ": " + stoppedAt + "; the events before it are played, the rest of the track is not");
}

// The framework's reader ends a note that is struck again before its note-off: a note-off of
// velocity 0 goes just before the second note-on, at its tick (on a single voice the two orders
// sound different). The same here, in two passes over the track instead of a search onwards
// from every note-on.
void endRestruckNotes (std::vector<TrackEvent>& events)
{
    // Per channel and note: the last of its note-ons and note-offs was a note-on.
    std::array<std::bitset<128>, 16> struck {};
    auto restruck = [&struck] (const TrackEvent& e)
    {
        if (e.kind == NoteKind::other)
            return false;
        auto&& wasStruck = struck[e.bytes[0] & 0x0f][e.bytes[1]];
        const bool again = e.kind == NoteKind::noteOn && wasStruck;
        wasStruck = e.kind == NoteKind::noteOn;
        return again;
    };
    // Counted first, so that the longer list is allocated once at its size.
    const auto added = (size_t) std::count_if (events.begin(), events.end(), restruck);
    if (added == 0)
        return;
    struck = {};
    std::vector<TrackEvent> out;
    out.reserve (events.size() + added);
    for (const auto& e : events)
    {
        if (restruck (e))
        {
            TrackEvent off;
            off.tick = e.tick;
            off.bytes = { (uint8_t) (0x80 | (e.bytes[0] & 0x0f)), e.bytes[1], 0 };
            off.size = 3;
            off.kind = NoteKind::noteOff;
            out.push_back (off);
        }
        out.push_back (e);
    }
    events.swap (out);
}

} // namespace

bool readStandardMidiFile (const uint8_t* data, size_t size, MidiFileContents& out, juce::String& error)
{
    out = {};
    Warnings warnings (out.warnings);
    const uint8_t* const end = data + size;
    const uint8_t* p = data;

    // The header, possibly inside a RIFF wrapper (it is looked for in the next eight words).
    if (size >= 4 && isChunk (p, "RIFF"))
        for (int i = 0; i < 8 && end - p >= 8 && ! isChunk (p, "MThd"); ++i)
            p += 4;
    if (end - p < 8 || ! isChunk (p, "MThd"))
    {
        error = "not a standard MIDI file (no MThd header)";
        return false;
    }
    const uint32_t headerLength = bigEndian32 (p + 4);
    p += 8;
    if (headerLength < 6 || (uint64_t) headerLength > (uint64_t) (end - p))
    {
        error = "its header is cut short";
        return false;
    }
    const int format = bigEndian16 (p);
    const int announcedTracks = bigEndian16 (p + 2);
    const int division = (int16_t) bigEndian16 (p + 4);
    p += headerLength;

    if (format > 2)
    {
        error = "its format " + juce::String (format) + " is not 0, 1 or 2";
        return false;
    }
    if (division == 0)
    {
        error = "its time division is 0";
        return false;
    }
    if (division < 0)
    {
        const int framesPerSecond = -(division >> 8);
        const int subframes = division & 0xff;
        if ((framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 30) || subframes == 0)
        {
            error = "SMPTE timing at " + juce::String (framesPerSecond) + " frames per second and " + juce::String (subframes)
                    + " subframes is not supported (24, 25 or 30, at least 1)";
            return false;
        }
    }

    // Every track chunk's events, track by track; other chunks are passed over.
    std::vector<std::vector<TrackEvent>> tracks;
    while (end - p >= 8)
    {
        uint32_t length = bigEndian32 (p + 4);
        const bool isTrack = isChunk (p, "MTrk");
        const size_t chunkOffset = (size_t) (p - data);
        const auto at = " at byte " + juce::String ((juce::int64) chunkOffset);

        // Not a chunk: a name that is no four letters, or a chunk that runs past the end. A track
        // before it that claimed too few bytes ends there; reading goes on at the next track.
        if (! isTrack && (! isChunkName (p) || (uint64_t) length > (uint64_t) (end - p - 8)))
        {
            const auto next = std::search (p + 1, end, trackName, trackName + 4);
            warnings.add (juce::String ((juce::int64) (next - p)) + " bytes" + at + " are no chunk and were skipped"
                          + (next != end ? juce::String ("; reading went on at the next track") : juce::String()));
            p = next;
            continue;
        }
        p += 8;
        if ((uint64_t) length > (uint64_t) (end - p))
        {
            // A track cut short: what is there is read, as when a track ends inside an event.
            warnings.add ("track " + juce::String ((int) tracks.size() + 1) + at + " claims " + juce::String ((juce::int64) length)
                          + " bytes, but only " + juce::String ((juce::int64) (end - p)) + " follow; those are read");
            length = (uint32_t) (end - p);
        }
        if (isTrack)
        {
            auto& events = tracks.emplace_back();
            readTrack (p, p + length, (size_t) (p - data), (int) tracks.size(), events, warnings);
            // The framework's order within a track: by tick, a note-off before a note-on at the
            // same tick. The same stable sort with the same comparison, so that ties come out as
            // they did there.
            std::stable_sort (events.begin(), events.end(), [] (const TrackEvent& a, const TrackEvent& b)
            {
                if (a.tick != b.tick)
                    return a.tick < b.tick;
                return a.kind == NoteKind::noteOff && b.kind == NoteKind::noteOn;
            });
            endRestruckNotes (events);
        }
        p += length;
    }
    if (p != end)
        warnings.add (juce::String ((int) (end - p)) + " bytes after the last chunk were ignored");
    if ((int) tracks.size() != announcedTracks)
        warnings.add ("the header announces " + juce::String (announcedTracks) + " track" + (announcedTracks == 1 ? "" : "s")
                      + "; the file holds " + juce::String ((int) tracks.size()) + ", which are played");

    std::vector<MidiTempoMap::Point> timingPoints;
    size_t channelEvents = 0;
    for (const auto& track : tracks)
        for (const auto& e : track)
        {
            if (e.timing != Timing::none)
                timingPoints.push_back ({ e.tick, e.timing == Timing::tempo ? (int64_t) e.microsPerQuarter : -1 });
            channelEvents += e.size > 0 ? 1 : 0;
        }
    const MidiTempoMap map (division, std::move (timingPoints));

    // Track by track, each already in time order; a stable sort by time then gives the order of
    // the merged sequence: by time, then by track, then by place in the track.
    out.events.reserve (channelEvents);
    for (const auto& track : tracks)
        for (const auto& e : track)
        {
            const double seconds = map.seconds (e.tick);
            out.endSeconds = std::max (out.endSeconds, seconds);
            if (e.size > 0)
                out.events.push_back ({ seconds, e.bytes, e.size });
        }
    std::stable_sort (out.events.begin(), out.events.end(),
                      [] (const MidiFileEvent& a, const MidiFileEvent& b) { return a.seconds < b.seconds; });

    if (! std::isfinite (out.endSeconds))
    {
        error = "an event time is not a number of seconds";
        return false;
    }
    return true;
}
} // namespace nolvrender
