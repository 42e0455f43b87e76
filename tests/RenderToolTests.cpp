// The offline renderer, run as a user would run it: a WAV comes out with the right pitch and no
// broken samples, and bad options are refused with exit code 2.
#include "tests/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// The path comes from a build-time macro and nothing here checks it, so the tests assert
// existsAsFile() before they run anything.
juce::File renderTool() { return juce::File (NOLV_BUILD_DIR "/nolv-render"); }

// The defaults stand for a command that never started: -1 matches none of the exit codes 0, 1 and
// 2 that the tests expect, so a failed launch fails the test.
struct RunResult
{
    int exitCode = -1;
    juce::String output;
};

// The command goes over as an array, not one string, so a path with spaces such as "a folder.wav"
// arrives as a single argument. The streams flags choose what lands in output: stdout, stderr or
// both.
RunResult runCommand (const juce::StringArray& command, int streams)
{
    juce::ChildProcess child;
    RunResult r;
    if (! child.start (command, streams))
        return r;
    // Reading comes before waiting: it drains the pipe until the child closes it, so a long output
    // cannot block the child on a full pipe. The 30 second limit then covers only the exit that
    // follows.
    r.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (30000);
    r.exitCode = (int) child.getExitCode();
    return r;
}

// Only stdout is captured by default, so that messages on stderr cannot mix with the JSON report
// that a successful run is parsed for.
RunResult runTool (const juce::StringArray& options, int streams = juce::ChildProcess::wantStdOut)
{
    juce::StringArray command;
    command.add (renderTool().getFullPathName());
    command.addArray (options);
    return runCommand (command, streams);
}

// For tests that look for an error message and also for the absence of a report, which go to
// different streams.
constexpr int kBothStreams = juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut;
} // namespace

TEST (RenderTool, RendersNote33At55HzWithoutBrokenSamples)
{
    ASSERT_TRUE (renderTool().existsAsFile()) << "build the nolv_render target first";
    juce::TemporaryFile wavFile (".wav");
    // No --sr or --float is given, so the format checks below pin the defaults: 48 kHz, stereo,
    // 24-bit.
    const auto r = runTool ({ "--note", "33:100:2", "--out", wavFile.getFile().getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto json = juce::JSON::parse (r.output.trim());
    ASSERT_TRUE (json.isObject()) << r.output;
    // 24-bit integer samples cannot hold a NaN or infinity, so the tool's own count is where one
    // would show, not the file read back below.
    EXPECT_EQ ((int) json["nonFinite"], 0);
    EXPECT_TRUE (json["peakDb"].isArray());
    // A missing key converts to 0, so the strict comparison also requires the key to be present.
    EXPECT_GT ((double) json["realtimeFactor"], 0.0);

    juce::WavAudioFormat wav;
    // release() gives up the stream, and the true argument has JUCE delete it even if no reader
    // can be made. The reader is declared after wavFile, so it closes the file before the
    // temporary file is deleted.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.getFile().createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->lengthInSamples, 3 * 48000);   // the note plus one second

    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true));
    std::vector<float> left (audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples());
    EXPECT_TRUE (nolvtest::allFinite (left));
    EXPECT_GT (nolvtest::rms (left, 9600, 96000), 0.01);

    const double f = nolvtest::fftPeakFrequency (left, 9600, 96000, 48000.0, 40.0, 80.0);
    // Note 33 is three octaves below A 440: 440 / 8 = 55 Hz. The tolerance is 0.275 Hz, far less
    // than the 3.3 Hz to the next semitone.
    EXPECT_NEAR (f, 55.0, 55.0 * 0.005);
}

TEST (RenderTool, BadOptionsExitWithCode2AndUsage)
{
    ASSERT_TRUE (renderTool().existsAsFile());
    // The table covers unknown options, missing values, text that is not a number and values out
    // of range, such as note 200 where MIDI ends at 127. The exponent 4294967295 does not fit a
    // 32-bit int, and 1e-400 is below the smallest double, so neither may quietly become another
    // number. A length of 0.01 s keeps a run short if such an option were accepted.
    const juce::StringArray bad[] = {
        { "--bogus" },
        { "--sr", "abc" },
        { "--sr" },
        { "--block", "0" },
        { "--seconds", "-1" },
        { "--note", "200" },
        { "--note", "33:0" },
        { "--note", "33:100:x" },
        { "--set", "cutoff" },
        { "--set", "cutoff=3e-4294967295", "--seconds", "0.01" },   // beyond a double, not 0
        { "--seconds", "1e-400" },
        { "--set", "nosuchparameter=1", "--seconds", "0.01" },
        { "--preset", "100000", "--seconds", "0.01" },
        { "--preset", "-1", "--seconds", "0.01" },
        { "--midi", "/nonexistent/file.mid" },
    };
    for (const auto& options : bad)
    {
        // Capturing stderr alone also proves that the usage text is written there and not to
        // stdout.
        const auto r = runTool (options, juce::ChildProcess::wantStdErr);
        EXPECT_EQ (r.exitCode, 2) << options.joinIntoString (" ");
        EXPECT_TRUE (r.output.contains ("usage:")) << options.joinIntoString (" ");
    }
}

TEST (RenderTool, FloatOutputAndStateRoundTrip)
{
    ASSERT_TRUE (renderTool().existsAsFile());
    juce::TemporaryFile wavFile (".wav"), stateFile (".state");
    auto r = runTool ({ "--note", "45:90:0.2", "--seconds", "0.5", "--float", "--set", "cutoff=2500",
                        "--out", wavFile.getFile().getFullPathName(),
                        "--save-state", stateFile.getFile().getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.getFile().createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_TRUE (reader->usesFloatingPointData);
    // An explicit --seconds sets the whole length: 0.5 s at 48 kHz is 24000 samples, where the
    // note plus one second would give 57600.
    EXPECT_EQ (reader->lengthInSamples, 24000);

    // The saved state carries the parameter set on the command line.
    NolvBassSynthAudioProcessor p;
    juce::MemoryBlock state;
    ASSERT_TRUE (stateFile.getFile().loadFileAsData (state));
    p.setStateInformation (state.getData(), (int) state.getSize());
    // The raw value is in the parameter's own units, not normalised to 0..1, so it compares
    // directly with the 2500 given to --set.
    EXPECT_NEAR (p.apvts.getRawParameterValue ("cutoff")->load(), 2500.0f, 1.0f);

    // The tool must also accept the state file it wrote itself.
    r = runTool ({ "--state", stateFile.getFile().getFullPathName(), "--seconds", "0.1" });
    EXPECT_EQ (r.exitCode, 0) << r.output;
}

//==============================================================================
// Inputs that once crashed the tool, rendered silence for minutes or died allocating: each is
// refused with exit code 2 and a reason before anything is rendered or written.
TEST (RenderTool, UnusableInputsAreRefusedBeforeRendering)
{
    ASSERT_TRUE (renderTool().existsAsFile());
    const auto data = juce::File (NOLV_SOURCE_DIR).getChildFile ("tests/data/outside-input");
    // Only the unused name is wanted here. The object's own clean-up does not remove a folder with
    // contents, hence deleteRecursively() at the end.
    juce::TemporaryFile scratchDir;
    const auto dir = scratchDir.getFile();
    ASSERT_TRUE (dir.createDirectory());

    // SMPTE timing at 29.97 drop-frame, which JUCE would time at 29 frames per second.
    juce::MemoryBlock smpte29;
    {
        // The inner scope matters: the stream trims the block to the bytes written when it is
        // destroyed, so getSize() is right only after that.
        juce::MemoryOutputStream out (smpte29, false);
        out.write ("MThd", 4);
        out.writeIntBigEndian (6);
        out.writeShortBigEndian (0);
        out.writeShortBigEndian (1);
        out.writeShortBigEndian ((short) 0xe328);   // -29 frames, 40 subframes
        out.write ("MTrk", 4);
        out.writeIntBigEndian (4);
        // A zero delta time and the end-of-track event. The length is passed explicitly because
        // the bytes include zeros, which would end a C string.
        out.write ("\x00\xff\x2f\x00", 4);
    }
    const auto smpteFile = dir.getChildFile ("smpte29.mid");
    ASSERT_TRUE (smpteFile.replaceWithData (smpte29.getData(), smpte29.getSize()));
    const auto garbageState = dir.getChildFile ("garbage.state");
    ASSERT_TRUE (garbageState.replaceWithText ("not a state"));
    const auto folderAsOut = dir.getChildFile ("a folder.wav");
    ASSERT_TRUE (folderAsOut.createDirectory());
    ASSERT_TRUE (folderAsOut.getChildFile ("keep.txt").replaceWithText ("kept"));

    // Every refusal shares exit code 2, so says holds the text that proves the right reason was
    // found. An hour at 768 kHz is 2,764,800,000 samples per channel, more than a 32-bit int
    // holds. The repeated notes add up to 6 x 600 + 1 = 3601 s, so the bound has to apply to their
    // sum.
    const struct { const char* what; juce::StringArray options; const char* says; } cases[] = {
        { "end of track 89,479 s in (overflowed the buffer)", { "--midi", data.getChildFile ("wrap.mid").getFullPathName() }, "at most" },
        { "time division 0 (ticks read as seconds)", { "--midi", data.getChildFile ("div0.mid").getFullPathName() }, "time division is 0" },
        { "SMPTE at 29.97", { "--midi", smpteFile.getFullPathName() }, "SMPTE" },
        { "an hour at 768 kHz (died allocating)", { "--sr", "768000", "--seconds", "3600" }, "at most" },
        { "notes summing past the bound", { "--note", "33:100:600", "--note", "33:100:600", "--note", "33:100:600",
                                            "--note", "33:100:600", "--note", "33:100:600", "--note", "33:100:600",
                                            "--note", "33:100:1" }, "at most" },
        { "--out is a folder", { "--out", folderAsOut.getFullPathName(), "--seconds", "0.1" }, "is a folder" },
        { "--out in a folder that does not exist", { "--out", dir.getFullPathName() + "/missing/x.wav", "--seconds", "0.1" }, "cannot write" },
        { "--save-state is a folder", { "--save-state", folderAsOut.getFullPathName(), "--seconds", "0.1" }, "is a folder" },
        { "--state that is not a state", { "--state", garbageState.getFullPathName(), "--seconds", "0.1" }, "cannot read a plug-in state" },
        { "--state that hung the reader", { "--state", data.getChildFile ("pi_hang.state").getFullPathName(), "--seconds", "0.1" }, "cannot read a plug-in state" },
        { "--state with overlong UTF-8", { "--state", data.getChildFile ("learn_overflow.state").getFullPathName(), "--seconds", "0.1" }, "cannot read a plug-in state" },
        // The shell hands over a raw byte 0xff (a JUCE string would be passed on as UTF-8).
        { "an argument that is not UTF-8", { "/bin/sh", "-c", "exec \"$0\" --note \"$(printf '33\\377')\"", renderTool().getFullPathName() }, "not UTF-8" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A case that starts with /bin/sh is already a whole command, with the tool's path passed
        // as $0. The others hold only options and get the path put in front.
        const auto r = c.options[0] == "/bin/sh" ? runCommand (c.options, kBothStreams) : runTool (c.options, kBothStreams);
        EXPECT_EQ (r.exitCode, 2) << r.output;
        EXPECT_TRUE (r.output.contains (c.says)) << r.output;
        EXPECT_FALSE (r.output.contains ("\"seconds\"")) << "rendered anyway";
    }
    // The file inside shows that the folder given as an output was not deleted or replaced.
    EXPECT_TRUE (folderAsOut.getChildFile ("keep.txt").existsAsFile());
    dir.deleteRecursively();
}

// A full disk (a file-size limit) while replacing a good WAV or state: the tool says it failed
// and the old file is as it was, with no partial file left beside it.
TEST (RenderTool, AWriteThatCannotCompleteKeepsTheOldFile)
{
    ASSERT_TRUE (renderTool().existsAsFile());
    juce::TemporaryFile scratchDir;
    const auto dir = scratchDir.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto wav = dir.getChildFile ("old.wav");
    const auto state = dir.getChildFile ("old.state");
    ASSERT_EQ (runTool ({ "--seconds", "0.2", "--out", wav.getFullPathName(), "--save-state", state.getFullPathName() }).exitCode, 0);
    const auto wavBefore = wav.loadFileAsString(), stateBefore = state.loadFileAsString();
    // The state has to be larger than the 4096 byte limit used below, or saving it would succeed
    // and test nothing.
    ASSERT_GT (state.getSize(), 4096);

    // ulimit -f counts 1024-byte blocks: 4 KB, less than a state or a second of audio.
    auto limited = [&] (const juce::String& options)
    {
        // With exec the tool takes the shell's place, so the exit code is its own, and && keeps it
        // from running without the limit. The options are pasted into shell text, which is why
        // callers put paths in single quotes.
        return runCommand ({ "/bin/sh", "-c", "ulimit -f 4 && exec \"$0\" " + options, renderTool().getFullPathName() }, kBothStreams);
    };
    // Two seconds of 24-bit stereo at 48 kHz take 576,000 bytes, far over the limit. The expected
    // code is 1, for a run that failed, as opposed to 2 for refused input.
    auto r = limited ("--seconds 2 --out '" + wav.getFullPathName() + "'");
    EXPECT_EQ (r.exitCode, 1) << r.output;
    EXPECT_TRUE (r.output.contains ("failed")) << r.output;
    // The changed cutoff makes the new state differ from the old one, so an overwritten file would
    // show in the comparison below.
    r = limited ("--seconds 0.1 --set cutoff=3000 --save-state '" + state.getFullPathName() + "'");
    EXPECT_EQ (r.exitCode, 1) << r.output;

    EXPECT_EQ (wav.loadFileAsString(), wavBefore);
    EXPECT_EQ (state.loadFileAsString(), stateBefore);
    // Just old.wav and old.state may remain; a leftover partial file would be a third.
    EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false, "*").size(), 2);
    dir.deleteRecursively();
}
