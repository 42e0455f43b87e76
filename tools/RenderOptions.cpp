/*
 * Turns a command line into an Options value and loads a MIDI file into its parsed contents.
 * parseOptions walks the arguments once, left to right, and overwrites only the fields that are
 * named, so the defaults in Options stand for the rest. Number text passes through parseNumber or
 * parseInt before any range check. For a MIDI file it checks only that the file exists; the bytes
 * are read when readMidiFile is called with that path. Both functions report failure by returning
 * false with a message in error.
 */
#include "tools/RenderOptions.h"
#include "platform/NumberText.h"

#include "platform/NativeFiles.h"

#include <cmath>
#include <cstdlib>

namespace nolvrender
{
// The limits and defaults in this text are typed by hand: 3600 s and 200,000,000 frames repeat
// kMaxSeconds and kMaxFrames, and the defaults repeat the initialisers in Options. Change them
// together.
const char* const kUsage =
    "usage: nolv-render [options]\n"
    "  --out FILE.wav        write the rendered audio (24-bit PCM unless --float)\n"
    "  --float               write 32-bit float samples\n"
    "  --sr RATE             sample rate in Hz (default 48000)\n"
    "  --block N             block size in samples (default 512)\n"
    "  --seconds S           length to render (default: the notes or MIDI file plus 1 s, else 2 s);\n"
    "                        at most 3600 s and 200,000,000 sample frames, whichever is shorter\n"
    "  --bpm B               host tempo (default 120); the transport plays in 4/4 from position 0\n"
    "  --note P[:V[:S]]      a note: MIDI pitch 0..127, velocity 1..127 (default 100), length in\n"
    "                        seconds (default 0.5); repeatable, notes play one after another\n"
    "  --midi FILE.mid       play a standard MIDI file (all tracks; ticks per quarter note, or SMPTE\n"
    "                        at 24, 25 or 30 frames per second); damaged parts of a track are\n"
    "                        skipped, and each skip is named on standard error\n"
    "  --set ID=VALUE        set a parameter to a plain value; repeatable\n"
    "  --preset N            select factory program N first (0 .. programs - 1)\n"
    "  --state FILE          restore a saved plug-in state first\n"
    "  --save-state FILE     save the plug-in state after rendering\n"
    "Order of application: --state, --preset, --set.\n"
    "Files are replaced only once completely written; on any failure the old file stays.\n"
    "Exit codes: 0 done, 1 a file could not be written, 2 bad options or unreadable input.\n";

namespace
{
// A whole-string number, or nothing: one too large for a double (1e999, 3e4294967297) is refused,
// not turned into another number; one too small for it is 0, as "0" is.
std::optional<double> parseNumber (const juce::String& text)
{
    double v = 0.0;
    if (! nolvplatform::readWholeNumber (text, v))
        return {};
    return v;
}

std::optional<int> parseInt (const juce::String& text)
{
    const auto v = parseNumber (text);
    // The 1.0e9 limit keeps the cast below within a 32-bit int; converting a larger double would
    // be undefined. A fraction such as 2.5 differs from its floor and is refused.
    if (! v || *v != std::floor (*v) || std::abs (*v) > 1.0e9)
        return {};
    return (int) *v;
}
} // namespace

bool readMidiFile (const juce::File& file, MidiFileContents& contents, juce::String& error)
{
    const juce::String what = "cannot read MIDI file " + file.getFullPathName();
    // Set before reading, so the read failure below only has to append its reason.
    error = what;
    // Through the careful reader: a FIFO or a device named here is refused, not waited on.
    juce::MemoryBlock bytes;
    const auto read = nolvplatform::readRegularFile (file, bytes, (size_t) kMaxMidiFileBytes);
    if (read != nolvplatform::ReadResult::ok)
    {
        error << " (" << nolvplatform::describe (read) << ")";
        return false;
    }
    juce::String why;
    if (! readStandardMidiFile (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize(), contents, why))
    {
        error = what + ": " + why;
        return false;
    }
    // Clears the failure text stored at the start, which would otherwise outlive a successful
    // read.
    error = {};
    return true;
}

// Stops at the first bad argument, with the options before it already stored in o. Repeating an
// option replaces its value, except that --note and --set append. On success error is left
// untouched.
bool parseOptions (const juce::StringArray& args, Options& o, juce::String& error)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Takes the next argument and moves the loop index past it, so a value is not read again
        // as an option: for "--sr 44100" at i = 0 it returns args[1], and the loop goes on at 2.
        // The reference a was bound earlier and still names the option.
        auto value = [&] (juce::String& v) -> bool
        {
            if (i + 1 >= args.size())
            {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };

        juce::String v;
        if (a == "--float")
        {
            o.floatOut = true;
        }
        else if (a == "--out")
        {
            if (! value (v)) return false;
            if (v.isEmpty()) { error = "--out needs a file name"; return false; }
            // getChildFile keeps an absolute path as it is and resolves a relative one against the
            // working directory.
            o.out = juce::File::getCurrentWorkingDirectory().getChildFile (v);
        }
        else if (a == "--sr")
        {
            if (! value (v)) return false;
            const auto n = parseNumber (v);
            if (! n || *n < 8000.0 || *n > 768000.0) { error = "--sr must be 8000 .. 768000"; return false; }
            o.sampleRate = *n;
        }
        else if (a == "--block")
        {
            if (! value (v)) return false;
            const auto n = parseInt (v);
            if (! n || *n < 1 || *n > 65536) { error = "--block must be 1 .. 65536"; return false; }
            o.blockSize = *n;
        }
        else if (a == "--seconds")
        {
            if (! value (v)) return false;
            const auto n = parseNumber (v);
            // kMaxFrames cannot be checked here, because --sr may still follow: 3600 s is
            // 172,800,000 frames at 48000 Hz but 345,600,000 at 96000 Hz.
            if (! n || *n <= 0.0 || *n > 3600.0) { error = "--seconds must be above 0 and at most 3600"; return false; }
            o.seconds = *n;
        }
        else if (a == "--bpm")
        {
            if (! value (v)) return false;
            const auto n = parseNumber (v);
            if (! n || *n < 1.0 || *n > 999.0) { error = "--bpm must be 1 .. 999"; return false; }
            o.bpm = *n;
        }
        else if (a == "--note")
        {
            if (! value (v)) return false;
            auto parts = juce::StringArray::fromTokens (v, ":", "");
            NoteSpec n;
            // A part that is absent takes its default, while one that is present but unreadable
            // becomes nullopt and fails below. "64:90" gives pitch 64, velocity 90 and 0.5 s.
            const auto pitch = parts.size() >= 1 ? parseInt (parts[0]) : std::nullopt;
            const auto vel = parts.size() >= 2 ? parseInt (parts[1]) : std::optional<int> (100);
            const auto secs = parts.size() >= 3 ? parseNumber (parts[2]) : std::optional<double> (0.5);
            // Each optional is tested before it is dereferenced, so keep that order. Velocity
            // starts at 1 because a MIDI note-on with velocity 0 means note-off.
            if (parts.size() > 3 || ! pitch || *pitch < 0 || *pitch > 127 || ! vel || *vel < 1 || *vel > 127
                || ! secs || *secs <= 0.0 || *secs > 600.0)
            {
                error = "bad --note '" + v + "': PITCH 0..127[:VELOCITY 1..127[:SECONDS > 0]]";
                return false;
            }
            n.pitch = *pitch;
            n.velocity = *vel;
            n.seconds = *secs;
            o.notes.push_back (n);
        }
        else if (a == "--midi")
        {
            if (! value (v)) return false;
            o.midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (v);
            if (! o.midiFile.existsAsFile()) { error = "no MIDI file " + v; return false; }
        }
        else if (a == "--set")
        {
            if (! value (v)) return false;
            const int eq = v.indexOfChar ('=');
            // The first '=' splits the text. indexOfChar gives -1 when there is none and 0 when
            // the ID is empty, so eq > 0 rules out both.
            const auto number = eq > 0 ? parseNumber (v.substring (eq + 1)) : std::nullopt;
            if (eq <= 0 || ! number) { error = "bad --set '" + v + "': ID=VALUE"; return false; }
            o.sets.emplace_back (v.substring (0, eq), *number);
        }
        else if (a == "--preset")
        {
            if (! value (v)) return false;
            const auto n = parseInt (v);
            // Only a whole number is required here; even -1 passes, so the program range is left
            // to the code that uses preset.
            if (! n) { error = "bad --preset '" + v + "'"; return false; }
            o.preset = *n;
        }
        else if (a == "--state")
        {
            if (! value (v)) return false;
            o.stateIn = juce::File::getCurrentWorkingDirectory().getChildFile (v);
            if (! o.stateIn.existsAsFile()) { error = "no state file " + v; return false; }
        }
        else if (a == "--save-state")
        {
            if (! value (v)) return false;
            if (v.isEmpty()) { error = "--save-state needs a file name"; return false; }
            o.stateOut = juce::File::getCurrentWorkingDirectory().getChildFile (v);
        }
        else
        {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    return true;
}
} // namespace nolvrender
