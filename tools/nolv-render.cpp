// nolv-render: hosts the synthesizer offline, as a host would (prepareToPlay, then processBlock
// with MIDI and a playing transport), writes the result as a WAV file and prints one JSON line of
// measurements: peak and RMS per channel in dBFS, non-finite samples, CPU time and realtime factor.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <sys/stat.h>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/NativeFiles.h"
#include "platform/Utf8.h"
#include "processor/PluginProcessor.h"
#include "platform/SafeXml.h"
#include "tools/FixedTempoPlayHead.h"
#include "tools/MidiBufferAppend.h"
#include "tools/RenderOptions.h"

namespace
{
using namespace nolvrender;
constexpr int kExitBadOptions = 2;

int badOptions (const juce::String& message)
{
    std::fprintf (stderr, "nolv-render: %s\n%s", message.toRawUTF8(), kUsage);
    return kExitBadOptions;
}

// A file could not be written: the old one (if any) is untouched.
int writeFailed (const juce::File& file, const juce::String& why)
{
    std::fprintf (stderr, "nolv-render: writing %s failed%s%s; the file was left as it was\n",
                  file.getFullPathName().toRawUTF8(), why.isNotEmpty() ? ": " : "", why.toRawUTF8());
    return 1;
}

// Two paths are one file: the same file (device and inode, links followed) where both exist,
// else the same name in the same folder.
bool sameDestination (const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    if (::stat (a.c_str(), &sa) == 0 && ::stat (b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    auto canonical = [] (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        const auto folder = slash == std::string::npos ? std::string (".") : path.substr (0, juce::jmax<size_t> (slash, 1));
        char* real = ::realpath (folder.c_str(), nullptr);
        const std::string resolved = real != nullptr ? std::string (real) : folder;
        std::free (real);
        return resolved + "/" + (slash == std::string::npos ? path : path.substr (slash + 1));
    };
    return canonical (a) == canonical (b);
}

// SIGINT, SIGTERM or SIGHUP during a render: the render stops at the next block, the temporary
// files are removed as the writers go, and the process then ends by the same signal.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal (int sig) { stopSignal = sig; }

constexpr int kStoppedBySignal = -1;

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

    // MIDI file events, in seconds. What the reader had to skip is said, never passed over.
    MidiFileContents fileEvents;
    if (o.midiFile != juce::File())
    {
        if (! readMidiFile (o.midiFile, fileEvents, error))
            return badOptions (error);
        for (const auto& warning : fileEvents.warnings)
            std::fprintf (stderr, "nolv-render: %s: %s\n", o.midiFile.getFileName().toRawUTF8(), warning.toRawUTF8());
    }

    // Where the files go is checked before anything is rendered: an unwritable --out or
    // --save-state would otherwise be found only after the whole render.
    std::unique_ptr<nolvplatform::AtomicFileWriter> wavFile, stateFile;
    for (auto [target, writer] : { std::pair (o.out, &wavFile), std::pair (o.stateOut, &stateFile) })
    {
        if (target == juce::File())
            continue;
        *writer = std::make_unique<nolvplatform::AtomicFileWriter> (target);
        if (! (*writer)->isOpen())
            return badOptions ("cannot write " + target.getFullPathName() + ": " + (*writer)->error());
    }
    // One file for both would get the state over the WAV.
    if (wavFile != nullptr && stateFile != nullptr && sameDestination (wavFile->destination(), stateFile->destination()))
        return badOptions ("--out and --save-state name the same file (" + o.out.getFullPathName() + ")");
    // An output over an input would replace what the render reads (a state or MIDI file lost
    // under a WAV), whatever the names, links or folders that lead to it.
    for (const auto& [output, writer] : { std::pair ("--out", wavFile.get()), std::pair ("--save-state", stateFile.get()) })
        for (const auto& [input, file] : { std::pair ("--state", o.stateIn), std::pair ("--midi", o.midiFile) })
            if (writer != nullptr && file != juce::File() && sameDestination (writer->destination(), file.getFullPathName().toStdString()))
                return badOptions (juce::String (output) + " names the same file as " + input + " ("
                                   + file.getFullPathName() + "); the render would replace its own input");

    auto processor = std::make_unique<nolvprocessor::NolvBassSynthAudioProcessor>();

    if (o.stateIn != juce::File())
    {
        // A FIFO or a device is refused, not waited on; nothing past the largest state is read.
        juce::MemoryBlock state;
        const auto read = nolvplatform::readRegularFile (o.stateIn, state, nolvplatform::kMaxDocumentBytes + 64);
        if (read != nolvplatform::ReadResult::ok)
            return badOptions ("cannot read a plug-in state from " + o.stateIn.getFullPathName() + ": " + nolvplatform::describe (read));
        if (! processor->restoreState (state.getData(), (int) state.getSize()))
            return badOptions ("cannot read a plug-in state from " + o.stateIn.getFullPathName());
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
        auto* param = processor->apvts().getParameter (id);
        if (param == nullptr)
            return badOptions ("no parameter '" + id + "'");
        param->setValueNotifyingHost (param->convertTo0to1 ((float) plain));
    }

    // The notes, one after another, then the events of the MIDI file.
    double notesEnd = 0.0;
    for (const auto& n : o.notes)
        notesEnd += n.seconds;
    const double fileEnd = fileEvents.endSeconds;

    const double maxSeconds = juce::jmin (kMaxSeconds, (double) kMaxFrames / o.sampleRate);
    const double lastEvent = juce::jmax (notesEnd, fileEnd);
    const double seconds = o.seconds ? *o.seconds : (lastEvent > 0.0 ? lastEvent + 1.0 : 2.0);
    if (seconds > maxSeconds)
        return badOptions ("the render would last " + juce::String (seconds, 1) + " s; at "
                           + juce::String (o.sampleRate, 0) + " Hz at most " + juce::String (maxSeconds, 1)
                           + " s can be rendered (give a shorter --seconds)");
    const int64_t total = (int64_t) std::llround (seconds * o.sampleRate);

    // Events past the end are never played; everything here is within the bound above.
    struct Timed
    {
        int64_t sample;
        juce::MidiMessage message;
    };
    std::vector<Timed> events;
    double noteStart = 0.0;
    auto addEvent = [&] (double when, const juce::MidiMessage& m)
    {
        if (when < seconds)
            events.push_back ({ (int64_t) std::llround (when * o.sampleRate), m });
    };
    for (const auto& n : o.notes)
    {
        addEvent (noteStart, juce::MidiMessage::noteOn (1, n.pitch, (juce::uint8) n.velocity));
        noteStart += n.seconds;
        addEvent (noteStart, juce::MidiMessage::noteOff (1, n.pitch));
    }
    for (const auto& e : fileEvents.events)
        addEvent (e.seconds, juce::MidiMessage (e.bytes.data(), e.size, e.seconds));
    std::stable_sort (events.begin(), events.end(), [] (const Timed& a, const Timed& b) { return a.sample < b.sample; });

    nolvrender::FixedTempoPlayHead playHead (o.bpm, o.sampleRate);
    processor->setPlayHead (&playHead);
    processor->setRateAndBufferSizeDetails (o.sampleRate, o.blockSize);
    processor->prepareToPlay (o.sampleRate, o.blockSize);

    // The WAV is written block by block as it is rendered; nothing holds the whole render.
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (wavFile != nullptr)
    {
        auto stream = wavFile->createStream();
        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (stream.get(), o.sampleRate, 2, o.floatOut ? 32 : 24, {}, 0));
        if (writer == nullptr)
            return writeFailed (o.out, "cannot start a WAV file");
        stream.release();   // the writer owns the stream now
    }

    juce::AudioBuffer<float> block (2, o.blockSize);
    juce::MidiBuffer midi;
    size_t nextEvent = 0;
    double cpuSeconds = 0.0;
    int64_t nonFinite = 0;
    double peaks[2] {}, sums[2] {};
    bool written = true;

    for (int64_t start = 0; start < total && stopSignal == 0; start += o.blockSize)
    {
        const int n = (int) juce::jmin ((int64_t) o.blockSize, total - start);
        block.setSize (2, n, false, false, true);
        midi.clear();
        while (nextEvent < events.size() && events[nextEvent].sample < start + n)
        {
            const auto& e = events[nextEvent++];
            appendInOrder (midi, e.message, (int) juce::jmax ((int64_t) 0, e.sample - start));
        }

        playHead.samplePosition = start;
        const std::clock_t before = std::clock();
        processor->processBlock (block, midi);
        cpuSeconds += (double) (std::clock() - before) / CLOCKS_PER_SEC;

        for (int ch = 0; ch < 2; ++ch)
        {
            const float* x = block.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
            {
                if (! std::isfinite (x[i]))
                {
                    ++nonFinite;
                    continue;
                }
                peaks[ch] = juce::jmax (peaks[ch], (double) std::abs (x[i]));
                sums[ch] += (double) x[i] * x[i];
            }
        }
        if (writer != nullptr && written)
            written = writer->writeFromAudioSampleBuffer (block, 0, n);
    }

    processor->releaseResources();
    processor->setPlayHead (nullptr);

    // Closing the writer finishes the header; only then is the file complete.
    writer.reset();
    if (stopSignal != 0)
        return kStoppedBySignal;   // nothing committed: the writers remove their temporary files
    if (wavFile != nullptr && (! written || ! wavFile->commit()))
        return writeFailed (o.out, wavFile->error());

    if (stateFile != nullptr)
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        if (! stateFile->createStream()->write (state.getData(), state.getSize()) || ! stateFile->commit())
            return writeFailed (o.stateOut, stateFile->error());
    }

    double rmsValues[2] {};
    for (int ch = 0; ch < 2; ++ch)
        rmsValues[ch] = total > 0 ? std::sqrt (sums[ch] / (double) total) : 0.0;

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
    {
        const auto length = std::strlen (argv[i]);
        if (! nolvplatform::isStrictUtf8 (argv[i], length))
        {
            std::fprintf (stderr, "nolv-render: argument %d is not UTF-8 text\n", i);
            return kExitBadOptions;
        }
        args.add (juce::String::fromUTF8 (argv[i], (int) length));
    }

    // Past a file-size limit a write should fail and be reported, not end the process.
    std::signal (SIGXFSZ, SIG_IGN);
    // A signal ignored when the tool was started (nohup, a background job) stays ignored.
    for (const int sig : { SIGINT, SIGTERM, SIGHUP })
    {
        struct sigaction action {}, before {};
        action.sa_handler = onStopSignal;
        sigemptyset (&action.sa_mask);
        if (::sigaction (sig, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            ::sigaction (sig, &action, nullptr);
    }

    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::fputs (kUsage, stdout);
        return 0;
    }

    try
    {
        int result = 0;
        {
            juce::ScopedJuceInitialiser_GUI juce;
            result = run (args);
        }
        if (stopSignal != 0)
        {
            // Ended as the signal would have ended it, once nothing is left behind.
            const int sig = stopSignal;
            if (result == kStoppedBySignal)
                std::fprintf (stderr, "nolv-render: stopped by signal %d; no file was written\n", sig);
            std::signal (sig, SIG_DFL);
            std::raise (sig);
        }
        return result;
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
