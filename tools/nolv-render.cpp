// nolv-render: hosts the synthesizer offline, as a host would (prepareToPlay, then processBlock
// with MIDI and a playing transport), writes the result as a WAV file and prints one JSON line of
// measurements: peak and RMS per channel in dBFS, non-finite samples, CPU time and realtime factor.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

#include "processor/PluginProcessor.h"
#include "tools/FixedTempoPlayHead.h"

namespace
{
constexpr int kExitBadOptions = 2;

const char* const kUsage =
    "usage: nolv-render [options]\n"
    "  --out FILE.wav        write the rendered audio (24-bit PCM unless --float)\n"
    "  --float               write 32-bit float samples\n"
    "  --sr RATE             sample rate in Hz (default 48000)\n"
    "  --block N             block size in samples (default 512)\n"
    "  --seconds S           length to render (default: the notes or MIDI file plus 1 s, else 2 s)\n"
    "  --bpm B               host tempo (default 120); the transport plays in 4/4 from position 0\n"
    "  --note P[:V[:S]]      a note: MIDI pitch 0..127, velocity 1..127 (default 100), length in\n"
    "                        seconds (default 0.5); repeatable, notes play one after another\n"
    "  --midi FILE.mid       play a standard MIDI file (all tracks)\n"
    "  --set ID=VALUE        set a parameter to a plain value; repeatable\n"
    "  --preset N            select factory program N first (0 .. programs - 1)\n"
    "  --state FILE          restore a saved plug-in state first\n"
    "  --save-state FILE     save the plug-in state after rendering\n"
    "Order of application: --state, --preset, --set.\n";

int badOptions (const juce::String& message)
{
    std::fprintf (stderr, "nolv-render: %s\n%s", message.toRawUTF8(), kUsage);
    return kExitBadOptions;
}

// A whole-string number, or nothing.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto s = text.trim();
    if (s.isEmpty())
        return {};
    char* end = nullptr;
    const double v = std::strtod (s.toRawUTF8(), &end);
    if (end == nullptr || *end != '\0' || ! std::isfinite (v))
        return {};
    return v;
}

std::optional<int> parseInt (const juce::String& text)
{
    const auto v = parseNumber (text);
    if (! v || *v != std::floor (*v) || std::abs (*v) > 1.0e9)
        return {};
    return (int) *v;
}

struct NoteSpec
{
    int pitch = 60;
    int velocity = 100;
    double seconds = 0.5;
};

struct Options
{
    juce::File out;
    bool floatOut = false;
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::optional<double> seconds;
    double bpm = 120.0;
    std::vector<NoteSpec> notes;
    juce::File midiFile;
    std::vector<std::pair<juce::String, double>> sets;
    std::optional<int> preset;
    juce::File stateIn, stateOut;
};

bool parseOptions (const juce::StringArray& args, Options& o, juce::String& error)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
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
            const auto pitch = parts.size() >= 1 ? parseInt (parts[0]) : std::nullopt;
            const auto vel = parts.size() >= 2 ? parseInt (parts[1]) : std::optional<int> (100);
            const auto secs = parts.size() >= 3 ? parseNumber (parts[2]) : std::optional<double> (0.5);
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
            const auto number = eq > 0 ? parseNumber (v.substring (eq + 1)) : std::nullopt;
            if (eq <= 0 || ! number) { error = "bad --set '" + v + "': ID=VALUE"; return false; }
            o.sets.emplace_back (v.substring (0, eq), *number);
        }
        else if (a == "--preset")
        {
            if (! value (v)) return false;
            const auto n = parseInt (v);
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

juce::String dbText (double v)
{
    if (! std::isfinite (v) || v <= 0.0)
        return "null";   // silence: JSON has no minus infinity
    return juce::String (20.0 * std::log10 (v), 2);
}

int run (const juce::StringArray& args)
{
    Options o;
    juce::String error;
    if (! parseOptions (args, o, error))
        return badOptions (error);

    // MIDI file events, in seconds.
    juce::MidiMessageSequence fileEvents;
    if (o.midiFile != juce::File())
    {
        juce::FileInputStream in (o.midiFile);
        juce::MidiFile mf;
        if (! in.openedOk() || ! mf.readFrom (in))
            return badOptions ("cannot read MIDI file " + o.midiFile.getFullPathName());
        mf.convertTimestampTicksToSeconds();
        for (int t = 0; t < mf.getNumTracks(); ++t)
            fileEvents.addSequence (*mf.getTrack (t), 0.0);
        fileEvents.sort();
    }

    auto processor = std::make_unique<NolvBassSynthAudioProcessor>();

    if (o.stateIn != juce::File())
    {
        juce::MemoryBlock state;
        if (! o.stateIn.loadFileAsData (state))
            return badOptions ("cannot read state file " + o.stateIn.getFullPathName());
        processor->setStateInformation (state.getData(), (int) state.getSize());
    }

    if (o.preset)
    {
        const int programs = processor->getNumPrograms();
        if (*o.preset < 0 || *o.preset >= programs)
            return badOptions ("--preset must be 0 .. " + juce::String (programs - 1));
        processor->setCurrentProgram (*o.preset);
    }

    for (const auto& [id, plain] : o.sets)
    {
        auto* param = processor->apvts.getParameter (id);
        if (param == nullptr)
            return badOptions ("no parameter '" + id + "'");
        param->setValueNotifyingHost (param->convertTo0to1 ((float) plain));
    }

    // The notes, one after another, then the events of the MIDI file.
    struct Timed
    {
        int64_t sample;
        juce::MidiMessage message;
    };
    std::vector<Timed> events;
    double notesEnd = 0.0;
    for (const auto& n : o.notes)
    {
        events.push_back ({ (int64_t) std::llround (notesEnd * o.sampleRate),
                            juce::MidiMessage::noteOn (1, n.pitch, (juce::uint8) n.velocity) });
        notesEnd += n.seconds;
        events.push_back ({ (int64_t) std::llround (notesEnd * o.sampleRate), juce::MidiMessage::noteOff (1, n.pitch) });
    }
    double fileEnd = 0.0;
    for (int e = 0; e < fileEvents.getNumEvents(); ++e)
    {
        const auto& m = fileEvents.getEventPointer (e)->message;
        fileEnd = juce::jmax (fileEnd, m.getTimeStamp());
        if (m.isMetaEvent() || m.isSysEx())
            continue;
        events.push_back ({ (int64_t) std::llround (m.getTimeStamp() * o.sampleRate), m });
    }
    std::stable_sort (events.begin(), events.end(), [] (const Timed& a, const Timed& b) { return a.sample < b.sample; });

    const double lastEvent = juce::jmax (notesEnd, fileEnd);
    const double seconds = o.seconds ? *o.seconds : (lastEvent > 0.0 ? lastEvent + 1.0 : 2.0);
    const int64_t total = (int64_t) std::llround (seconds * o.sampleRate);

    FixedTempoPlayHead playHead (o.bpm, o.sampleRate);
    processor->setPlayHead (&playHead);
    processor->setRateAndBufferSizeDetails (o.sampleRate, o.blockSize);
    processor->prepareToPlay (o.sampleRate, o.blockSize);

    juce::AudioBuffer<float> output (2, (int) total);
    juce::AudioBuffer<float> block (2, o.blockSize);
    juce::MidiBuffer midi;
    size_t nextEvent = 0;
    double cpuSeconds = 0.0;

    for (int64_t start = 0; start < total; start += o.blockSize)
    {
        const int n = (int) juce::jmin ((int64_t) o.blockSize, total - start);
        block.setSize (2, n, false, false, true);
        midi.clear();
        while (nextEvent < events.size() && events[nextEvent].sample < start + n)
        {
            const auto& e = events[nextEvent++];
            midi.addEvent (e.message, (int) juce::jmax ((int64_t) 0, e.sample - start));
        }

        playHead.samplePosition = start;
        const std::clock_t before = std::clock();
        processor->processBlock (block, midi);
        cpuSeconds += (double) (std::clock() - before) / CLOCKS_PER_SEC;

        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, (int) start, block, ch, 0, n);
    }

    processor->releaseResources();
    processor->setPlayHead (nullptr);

    // Measurements.
    int64_t nonFinite = 0;
    double peaks[2] {}, rmsValues[2] {};
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* x = output.getReadPointer (ch);
        double sum = 0.0;
        for (int64_t i = 0; i < total; ++i)
        {
            if (! std::isfinite (x[i]))
            {
                ++nonFinite;
                continue;
            }
            peaks[ch] = juce::jmax (peaks[ch], (double) std::abs (x[i]));
            sum += (double) x[i] * x[i];
        }
        rmsValues[ch] = total > 0 ? std::sqrt (sum / (double) total) : 0.0;
    }

    if (o.out != juce::File())
    {
        o.out.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (o.out);
        if (! stream->openedOk())
        {
            std::fprintf (stderr, "nolv-render: cannot write %s\n", o.out.getFullPathName().toRawUTF8());
            return 1;
        }
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), o.sampleRate, 2, o.floatOut ? 32 : 24, {}, 0));
        if (writer == nullptr)
        {
            std::fprintf (stderr, "nolv-render: cannot write WAV %s\n", o.out.getFullPathName().toRawUTF8());
            return 1;
        }
        stream.release();   // the writer owns the stream now
        if (! writer->writeFromAudioSampleBuffer (output, 0, (int) total))
        {
            std::fprintf (stderr, "nolv-render: writing %s failed\n", o.out.getFullPathName().toRawUTF8());
            return 1;
        }
    }

    if (o.stateOut != juce::File())
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        if (! o.stateOut.replaceWithData (state.getData(), state.getSize()))
        {
            std::fprintf (stderr, "nolv-render: cannot write %s\n", o.stateOut.getFullPathName().toRawUTF8());
            return 1;
        }
    }

    const double audioSeconds = (double) total / o.sampleRate;
    const juce::String json = "{\"seconds\":" + juce::String (audioSeconds, 3)
        + ",\"sampleRate\":" + juce::String (o.sampleRate, 0)
        + ",\"peakDb\":[" + dbText (peaks[0]) + "," + dbText (peaks[1]) + "]"
        + ",\"rmsDb\":[" + dbText (rmsValues[0]) + "," + dbText (rmsValues[1]) + "]"
        + ",\"nonFinite\":" + juce::String (nonFinite)
        + ",\"cpuSeconds\":" + juce::String (cpuSeconds, 4)
        + ",\"realtimeFactor\":" + (cpuSeconds > 0.0 ? juce::String (audioSeconds / cpuSeconds, 1) : juce::String ("null"))
        + "}";
    std::printf ("%s\n", json.toRawUTF8());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::fputs (kUsage, stdout);
        return 0;
    }

    try
    {
        juce::ScopedJuceInitialiser_GUI juce;
        return run (args);
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "nolv-render: %s\n", e.what());
    }
    catch (...)
    {
        std::fprintf (stderr, "nolv-render: failed\n");
    }
    return 1;
}
