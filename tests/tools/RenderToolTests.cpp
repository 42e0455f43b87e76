// The offline renderer, run as a user would run it: a WAV comes out with the right pitch and no
// broken samples, and bad options are refused with exit code 2.
#include "tests/FifoWatch.h"
#include "tests/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
// The path is fixed at compile time by joining two string literals, so NOLV_BUILD_DIR has to be a
// quoted literal. Nothing here builds the tool, which is why each test first asserts that the file
// exists.
juce::File renderTool() { return juce::File (NOLV_BUILD_DIR "/nolv-render"); }

struct RunResult
{
    // Stays -1 when the process could not be started. No test expects -1, so a failed start cannot
    // pass for a refusal (2), a failed write (1) or a success (0).
    int exitCode = -1;
    juce::String output;
};

// Runs one program to its end. The streams argument picks which of its standard output and
// standard error are captured, and the captured text arrives as one string.
RunResult runCommand (const juce::StringArray& command, int streams)
{
    juce::ChildProcess child;
    RunResult r;
    if (! child.start (command, streams))
        return r;
    // The output is drained before the wait: a child that fills the pipe blocks until someone
    // reads it, so waiting first could stall both sides. The 30 s limit therefore covers only the
    // time from the end of the output to the exit.
    r.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (30000);
    r.exitCode = (int) child.getExitCode();
    return r;
}

// Puts the tool's path in front of the options and passes each one as its own argument. No shell
// is involved, so spaces in a path need no quoting. By default only standard output is captured,
// which keeps error text out of the JSON that the first test parses.
RunResult runTool (const juce::StringArray& options, int streams = juce::ChildProcess::wantStdOut)
{
    juce::StringArray command;
    command.add (renderTool().getFullPathName());
    command.addArray (options);
    return runCommand (command, streams);
}

// For tests that look for an error message and also for the absence of the JSON report, which are
// checked together in one string.
constexpr int kBothStreams = juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut;
} // namespace

// MIDI note 33 lies 36 semitones, three octaves, below A4 (note 69), so its pitch is 440 / 8 = 55
// Hz.
TEST (RenderTool, RendersNote33At55HzWithoutBrokenSamples)
{
    ASSERT_TRUE (renderTool().existsAsFile()) << "build the nolv_render target first";
    juce::TemporaryFile wavFile (".wav");
    // The third field of --note is the note's length in seconds. With 2 here and one more second
    // after the note, the file should hold 3 s, or 144000 samples per channel at 48 kHz.
    const auto r = runTool ({ "--note", "33:100:2", "--out", wavFile.getFile().getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto json = juce::JSON::parse (r.output.trim());
    // Has to be fatal: looking up a key in something that is not an object gives an empty value,
    // which converts to 0, and the nonFinite check below would then pass without a report.
    ASSERT_TRUE (json.isObject()) << r.output;
    EXPECT_EQ ((int) json["nonFinite"], 0);
    EXPECT_TRUE (json["peakDb"].isArray());
    EXPECT_GT ((double) json["realtimeFactor"], 0.0);

    juce::WavAudioFormat wav;
    // release() hands the stream to createReaderFor, which owns it from then on; the true argument
    // has it deleted if no reader can be made. The reader keeps the stream for its own lifetime.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.getFile().createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->lengthInSamples, 3 * 48000);   // the note plus one second

    // Samples are read as floats whatever the file's format, so the 24-bit data arrives scaled to
    // the range -1 to 1.
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true));
    std::vector<float> left (audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples());
    EXPECT_TRUE (nolvtest::allFinite (left));
    // At 48 kHz, 9600 samples are 0.2 s and 96000 are 2 s, so the measurement leaves out the very
    // start of the note. The level check is needed as well as the finite check, because a silent
    // file contains no broken samples either.
    EXPECT_GT (nolvtest::rms (left, 9600, 96000), 0.01);

    // The limits of 40 and 80 Hz take in 55 Hz but neither neighbouring octave, 27.5 or 110 Hz, so
    // a strong harmonic cannot be taken for the fundamental.
    const double f = nolvtest::fftPeakFrequency (left, 9600, 96000, 48000.0, 40.0, 80.0);
    // Half a percent is 0.275 Hz, or about 9 cents. The next semitone up is 58.27 Hz, so a note
    // that is off by one key fails.
    EXPECT_NEAR (f, 55.0, 55.0 * 0.005);
}

TEST (RenderTool, BadOptionsExitWithCode2AndUsage)
{
    ASSERT_TRUE (renderTool().existsAsFile());
    // One command line per row, each with a single fault: an unknown option, a value that is
    // missing, malformed or out of range, or a name, preset or file that does not exist. The
    // exponent 4294967297 is 2^32 + 1, so a parser that wrapped it to 32 bits would read 3e1 and
    // accept a cutoff of 30. Several rows add --seconds 0.01, which keeps the run short should the
    // bad value be accepted.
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
        { "--set", "cutoff=3e4294967297", "--seconds", "0.01" },    // beyond a double
        { "--seconds", "1e-400" },                                  // 0
        { "--set", "nosuchparameter=1", "--seconds", "0.01" },
        { "--preset", "100000", "--seconds", "0.01" },
        { "--preset", "-1", "--seconds", "0.01" },
        { "--midi", "/nonexistent/file.mid" },
    };
    for (const auto& options : bad)
    {
        // Only standard error is captured, so the usage text has to appear there; printed to
        // standard output it would not be seen and the check would fail.
        const auto r = runTool (options, juce::ChildProcess::wantStdErr);
        EXPECT_EQ (r.exitCode, 2) << options.joinIntoString (" ");
        EXPECT_TRUE (r.output.contains ("usage:")) << options.joinIntoString (" ");
    }
}

TEST (RenderTool, FloatOutputAndStateRoundTrip)
{
    ASSERT_TRUE (renderTool().existsAsFile());
    juce::TemporaryFile wavFile (".wav"), stateFile (".state");
    // --seconds takes precedence over the length the note would give. The note alone would make
    // 0.2 + 1 = 1.2 s, or 57600 samples, while the check below expects 0.5 s, or 24000.
    auto r = runTool ({ "--note", "45:90:0.2", "--seconds", "0.5", "--float", "--set", "cutoff=2500",
                        "--out", wavFile.getFile().getFullPathName(),
                        "--save-state", stateFile.getFile().getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.getFile().createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // Without --float the tool writes 24-bit integers, as the first test checks, so this shows
    // that the option took effect.
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->lengthInSamples, 24000);

    // The saved state carries the parameter set on the command line.
    nolvprocessor::NolvBassSynthAudioProcessor p;
    // The file is loaded into a fresh processor inside the test rather than by the tool, so the
    // tool cannot hide a mistake that it makes in the same way when saving and when loading.
    juce::MemoryBlock state;
    ASSERT_TRUE (stateFile.getFile().loadFileAsData (state));
    p.setStateInformation (state.getData(), (int) state.getSize());
    // The raw value is in the parameter's own units, not the normalised 0 to 1, so it compares
    // directly with the 2500 given on the command line. The margin of 1 allows for rounding on the
    // way through the state.
    EXPECT_NEAR (p.apvts().getRawParameterValue ("cutoff")->load(), 2500.0f, 1.0f);

    // The other direction: the tool accepts a state that it wrote itself. Only the exit code is
    // checked here.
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
    // TemporaryFile only picks an unused name. The test makes a folder of that name and removes it
    // with its contents at the end.
    juce::TemporaryFile scratchDir;
    const auto dir = scratchDir.getFile();
    ASSERT_TRUE (dir.createDirectory());

    // SMPTE timing at 29.97 drop-frame, which JUCE would time at 29 frames per second.
    juce::MemoryBlock smpte29;
    {
        // The inner scope matters: the stream trims the block to the bytes written when it is
        // destroyed, so the block has its final size only after the closing brace. The false
        // argument makes the stream start at the beginning of the block rather than append.
        juce::MemoryOutputStream out (smpte29, false);
        out.write ("MThd", 4);
        // The header chunk's length: three 16-bit values follow, for format 0, one track and the
        // time division.
        out.writeIntBigEndian (6);
        out.writeShortBigEndian (0);
        out.writeShortBigEndian (1);
        // The high byte 0xe3 is 227, or 227 - 256 = -29 as a signed byte, and the low byte 0x28 is
        // 40. A negative high byte is what marks SMPTE timing in a MIDI file. The cast keeps the
        // bits, since 0xe328 does not fit a signed short as a positive number.
        out.writeShortBigEndian ((short) 0xe328);   // -29 frames, 40 subframes
        out.write ("MTrk", 4);
        out.writeIntBigEndian (4);
        // The length is passed because the data begins with a zero byte, where a C string would
        // end. It has to agree with the track length of 4 written just before.
        out.write ("\x00\xff\x2f\x00", 4);
    }
    const auto smpteFile = dir.getChildFile ("smpte29.mid");
    ASSERT_TRUE (smpteFile.replaceWithData (smpte29.getData(), smpte29.getSize()));
    const auto garbageState = dir.getChildFile ("garbage.state");
    ASSERT_TRUE (garbageState.replaceWithText ("not a state"));
    const auto folderAsOut = dir.getChildFile ("a folder.wav");
    ASSERT_TRUE (folderAsOut.createDirectory());
    // A file inside the folder shows afterwards whether the tool removed or replaced the folder
    // when told to write there.
    ASSERT_TRUE (folderAsOut.getChildFile ("keep.txt").replaceWithText ("kept"));

    // Each row holds a label, the options and a piece of the expected reason. An hour at 768 kHz
    // is 2,764,800,000 samples per channel, more than a signed 32-bit count can hold. The repeated
    // notes add up to 6 x 600 + 1 = 3601 s although none is longer than 600 s, so the bound has to
    // be applied to the sum.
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
        // A row that starts with /bin/sh is a complete command and must not get the tool's path in
        // front. In that row the path follows the script, where the shell makes it $0, and exec
        // replaces the shell, so the exit code is the tool's own.
        const auto r = c.options[0] == "/bin/sh" ? runCommand (c.options, kBothStreams) : runTool (c.options, kBothStreams);
        EXPECT_EQ (r.exitCode, 2) << r.output;
        EXPECT_TRUE (r.output.contains (c.says)) << r.output;
        // The key "seconds" belongs to the JSON report of a render. The quotes are part of the
        // search text, so a mention of the --seconds option in a usage message does not match.
        EXPECT_FALSE (r.output.contains ("\"seconds\"")) << "rendered anyway";
    }
    EXPECT_TRUE (folderAsOut.getChildFile ("keep.txt").existsAsFile());
    dir.deleteRecursively();
}

// A state to read that is a FIFO, a folder or a device: refused with the reason, and the tool
// never waits on the FIFO (the watch lets a stuck reader go and counts it).
TEST (RenderTool, AnInputThatIsNotARegularFileIsRefusedWithoutWaiting)
{
    ASSERT_TRUE (renderTool().existsAsFile());
    juce::TemporaryFile scratchDir;
    const auto dir = scratchDir.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto stateFifo = dir.getChildFile ("fifo.state");
    const auto midiFifo = dir.getChildFile ("fifo.mid");
    ASSERT_TRUE (fifotest::makeFifo (stateFifo.getFullPathName().toStdString()));
    ASSERT_TRUE (fifotest::makeFifo (midiFifo.getFullPathName().toStdString()));
    const auto folder = dir.getChildFile ("folder.state");
    ASSERT_TRUE (folder.createDirectory());
    // Set up once both FIFOs exist and before the first run. Opening a FIFO for reading normally
    // blocks until a writer appears, so without the watch a tool that opened one would hang the
    // test instead of failing it.
    fifotest::FifoWatch watch ({ stateFifo.getFullPathName().toStdString(),
                                 midiFifo.getFullPathName().toStdString() });

    // The expected texts include the path, so the message must name the right file. A folder is
    // reported as no state file, unlike the FIFO and the devices. The two devices differ when
    // read: /dev/null ends at once, while /dev/zero never ends.
    const struct { const char* option; juce::String path, says; } rows[] = {
        { "--state", stateFifo.getFullPathName(), "cannot read a plug-in state from " + stateFifo.getFullPathName() + ": is not a regular file" },
        { "--state", "/dev/null", "cannot read a plug-in state from /dev/null: is not a regular file" },
        { "--state", folder.getFullPathName(), "no state file " + folder.getFullPathName() },
        { "--midi", midiFifo.getFullPathName(), "cannot read MIDI file " + midiFifo.getFullPathName() + " (is not a regular file)" },
        { "--midi", "/dev/zero", "cannot read MIDI file /dev/zero (is not a regular file)" },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.option) + " " + r.path);
        const auto run = runTool ({ r.option, r.path, "--seconds", "0.1" }, kBothStreams);
        EXPECT_EQ (run.exitCode, 2) << run.output;
        EXPECT_TRUE (run.output.contains (r.says)) << run.output;
    }
    // The exit code alone is not enough: a tool that blocked on the FIFO and was let go by the
    // watch could still end with 2.
    EXPECT_EQ (watch.released(), 0) << "the tool waited on a FIFO";
    dir.deleteRecursively();
}

//==============================================================================
// What stands at --out decides what the tool may do there, much as a shell's > would: a regular
// file is replaced keeping its permissions and owner, links are written through, and what a new
// file cannot stand in for (a device, a FIFO, a file with a second name, a write-protected file)
// is refused with exit code 2 before anything is rendered, and left exactly as it was.
TEST (RenderTool, OutReplacesOnlyWhatAShellWouldWriteThroughAnyLinks)
{
    ASSERT_TRUE (renderTool().existsAsFile());
    // The super-user can change owners and make devices but is not held back by write protection,
    // so some rows need these rights and one has to run without them.
    const bool root = ::geteuid() == 0;
    const juce::File setpriv ("/usr/bin/setpriv");

    // Gives one letter for what stands at a path, or '-' for nothing. It uses lstat, so a link is
    // reported as 'l' and not as whatever it points to.
    auto kindOf = [] (const juce::File& f)
    {
        struct stat st {};
        if (::lstat (f.getFullPathName().toRawUTF8(), &st) != 0)
            return '-';
        return S_ISREG (st.st_mode) ? 'f' : S_ISLNK (st.st_mode) ? 'l' : S_ISFIFO (st.st_mode) ? 'p'
             : S_ISCHR (st.st_mode) ? 'c' : S_ISDIR (st.st_mode) ? 'd' : '?';
    };
    // Also looks at the link itself, so owner and inode are those of the name given, not of a
    // link's target.
    auto statOf = [] (const juce::File& f)
    {
        struct stat st {};
        ::lstat (f.getFullPathName().toRawUTF8(), &st);
        return st;
    };
    // Keeps only the nine permission bits; the file type and the sticky bit are masked off.
    auto modeOf = [&] (const juce::File& f) { return (int) (statOf (f).st_mode & 0777); };
    auto isWav = [] (const juce::File& f) { return f.loadFileAsString().startsWith ("RIFF"); };
    auto linkOf = [] (const juce::File& f)
    {
        char buffer[1024] {};
        // readlink adds no terminating zero, so the returned length decides how much of the buffer
        // is used. A path that is missing or is not a link gives an empty string, which matches
        // none of the expected targets.
        const auto n = ::readlink (f.getFullPathName().toRawUTF8(), buffer, sizeof (buffer) - 1);
        return n > 0 ? juce::String (buffer, (size_t) n) : juce::String();
    };
    // Makes a file that holds "old", along with its folder if needed. The mode is set last: a file
    // already at 0444 could not be written by an ordinary user, and chmod, unlike file creation,
    // is not subject to the umask.
    auto oldFile = [] (const juce::File& f, int mode)
    {
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (f.replaceWithText ("old"));
        ::chmod (f.getFullPathName().toRawUTF8(), (mode_t) mode);
    };
    // The target is taken as text and stored as written, so it can be relative or name something
    // that does not exist.
    auto linkAt = [] (const juce::File& at, const juce::String& to)
    {
        EXPECT_EQ (::symlink (to.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
    };

    // A link another user (or the folder's owner) put in the folder, made sticky and world-writable
    // as /tmp is: only the caller's own links and the folder owner's are followed there.
    auto strangersLink = [&] (const juce::File& dir, const juce::File& out, const juce::String& to, uid_t linkOwner, uid_t folderOwner)
    {
        // With the caller as user 0, link owner 12345 in a folder owned by 0 is refused. Link
        // owner 12345 in a folder owned by 12345 is followed, and so is link owner 0 in a folder
        // owned by 12345. The leading 1 in 01777 is the sticky bit.
        EXPECT_EQ (::chmod (dir.getFullPathName().toRawUTF8(), 01777), 0);
        EXPECT_EQ (::chown (dir.getFullPathName().toRawUTF8(), folderOwner, folderOwner), 0);
        linkAt (out, to);
        // lchown changes the owner of the link itself; chown would follow it and give away the
        // target, or fail where there is none.
        EXPECT_EQ (::lchown (out.getFullPathName().toRawUTF8(), linkOwner, linkOwner), 0);
    };
    // The target that a planted link aims at. It lies in a subfolder that the test creates, so it
    // belongs to the user running the test.
    auto precious = [&] (const juce::File& dir) { return dir.getChildFile ("victim/precious.conf"); };
    // A file another user (or the folder's owner) put in a sticky, world-writable folder.
    auto plantedFile = [&] (const juce::File& folder, const juce::File& file, uid_t fileOwner, uid_t folderOwner)
    {
        EXPECT_TRUE (folder.createDirectory());
        EXPECT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 01777), 0);
        EXPECT_EQ (::chown (folder.getFullPathName().toRawUTF8(), folderOwner, folderOwner), 0);
        // Mode 0666 lets everyone write, so a refusal can only come from who owns the file and the
        // folder, not from its permissions. The owner is changed last, after the content is in
        // place.
        oldFile (file, 0666);
        EXPECT_EQ (::chown (file.getFullPathName().toRawUTF8(), fileOwner, fileOwner), 0);
    };
    auto sharedFile = [] (const juce::File& dir) { return dir.getChildFile ("shared/planted.wav"); };

    using Step = std::function<void (const juce::File& dir, const juce::File& out)>;
    // One situation at --out: setup builds it, the tool runs, and check looks at what is left. The
    // generic lambdas convert to Step, so their auto& parameters become references to const
    // juce::File.
    const struct Row
    {
        const char* what;
        Step setup;
        int exitCode;
        // Compared only when a refusal is expected; rows that expect success leave it empty.
        const char* says;
        Step check;
        bool unprivileged = false;   // run without the super-user's rights
        bool rootOnly = false;       // the setup needs them
    } rows[] = {
        { "a file of mode 600", [&] (auto&, auto& out) { oldFile (out, 0600); }, 0, "",
          [&] (auto&, auto& out) { EXPECT_EQ (kindOf (out), 'f'); EXPECT_EQ (modeOf (out), 0600); EXPECT_TRUE (isWav (out)); } },
        { "a file of mode 444, as the super-user (a root shell writes it)", [&] (auto&, auto& out) { oldFile (out, 0444); }, 0, "",
          [&] (auto&, auto& out) { EXPECT_EQ (modeOf (out), 0444); EXPECT_TRUE (isWav (out)); }, false, true },
        { "a write-protected file", [&] (auto& dir, auto& out) { oldFile (out, 0444); ::chmod (dir.getFullPathName().toRawUTF8(), 0777); },
          2, "is write-protected",
          [&] (auto&, auto& out) { EXPECT_EQ (out.loadFileAsString(), "old"); EXPECT_EQ (modeOf (out), 0444); }, true },
        { "a link to a file in another folder",
          [&] (auto& dir, auto& out) { oldFile (dir.getChildFile ("real/file.wav"), 0640); linkAt (out, dir.getChildFile ("real/file.wav").getFullPathName()); },
          0, "",
          [&] (auto& dir, auto& out)
          {
              // The link has to survive. Renaming a new file over the link's own name would turn
              // it into a regular file and leave the real target with its old content.
              EXPECT_EQ (linkOf (out), dir.getChildFile ("real/file.wav").getFullPathName());
              EXPECT_TRUE (isWav (dir.getChildFile ("real/file.wav")));
              EXPECT_EQ (modeOf (dir.getChildFile ("real/file.wav")), 0640);
          } },
        { "a relative link to a relative link",
          [&] (auto& dir, auto& out) { oldFile (dir.getChildFile ("real/file.wav"), 0644); linkAt (dir.getChildFile ("second.wav"), "real/file.wav"); linkAt (out, "second.wav"); },
          0, "",
          [&] (auto& dir, auto& out)
          {
              // Both links must stay as they were. A relative target is resolved from the folder
              // that holds the link, so out.wav leads to second.wav and from there to
              // real/file.wav.
              EXPECT_EQ (linkOf (out), "second.wav");
              EXPECT_EQ (linkOf (dir.getChildFile ("second.wav")), "real/file.wav");
              EXPECT_TRUE (isWav (dir.getChildFile ("real/file.wav")));
          } },
        { "a link to nothing yet", [&] (auto&, auto& out) { linkAt (out, "made.wav"); }, 0, "",
          [&] (auto& dir, auto& out) { EXPECT_EQ (linkOf (out), "made.wav"); EXPECT_TRUE (isWav (dir.getChildFile ("made.wav"))); } },
        { "a FIFO", [&] (auto&, auto& out) { fifotest::makeFifo (out.getFullPathName().toStdString()); }, 2, "is not a regular file",
          [&] (auto&, auto& out) { EXPECT_EQ (kindOf (out), 'p'); } },
        { "a link to a device", [&] (auto&, auto& out) { linkAt (out, "/dev/null"); }, 2, "is not a regular file",
          [&] (auto&, auto& out) { EXPECT_EQ (linkOf (out), "/dev/null"); EXPECT_EQ (kindOf (juce::File ("/dev/null")), 'c'); } },
        { "a device", [&] (auto&, auto& out) { EXPECT_EQ (::mknod (out.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)), 0); },
          2, "is not a regular file", [&] (auto&, auto& out) { EXPECT_EQ (kindOf (out), 'c'); }, false, true },
        { "a file with a second name",
          [&] (auto& dir, auto& out) { oldFile (out, 0644); EXPECT_EQ (::link (out.getFullPathName().toRawUTF8(), dir.getChildFile ("second name.wav").getFullPathName().toRawUTF8()), 0); },
          2, "hard links",
          [&] (auto& dir, auto& out)
          {
              // Equal inode numbers mean that the two names still share one file. A replacement by
              // rename would give out.wav a new inode and leave the old content under the second
              // name.
              EXPECT_EQ (statOf (out).st_ino, statOf (dir.getChildFile ("second name.wav")).st_ino);
              EXPECT_EQ (out.loadFileAsString(), "old");
          } },
        { "another user's link in a sticky shared folder, to the super-user's file",
          [&] (auto& dir, auto& out) { oldFile (precious (dir), 0644); strangersLink (dir, out, precious (dir).getFullPathName(), 12345, 0); },
          2, "another user put in a shared folder",
          [&] (auto& dir, auto& out) { EXPECT_EQ (precious (dir).loadFileAsString(), "old"); EXPECT_EQ (kindOf (out), 'l'); }, false, true },
        { "another user's link to nothing in a sticky shared folder",
          [&] (auto& dir, auto& out)
          {
              // Only the folder is made, so the link points to a file that does not exist.
              // Following it would create that file with the super-user's rights.
              EXPECT_TRUE (dir.getChildFile ("victim").createDirectory());
              strangersLink (dir, out, dir.getChildFile ("victim/made-by-root.txt").getFullPathName(), 12345, 0);
          },
          2, "another user put in a shared folder",
          [&] (auto& dir, auto&) { EXPECT_FALSE (dir.getChildFile ("victim/made-by-root.txt").exists()); }, false, true },
        { "the folder owner's link in a sticky shared folder",
          [&] (auto& dir, auto& out) { oldFile (precious (dir), 0644); strangersLink (dir, out, precious (dir).getFullPathName(), 12345, 12345); },
          0, "", [&] (auto& dir, auto& out) { EXPECT_TRUE (isWav (precious (dir))); EXPECT_EQ (kindOf (out), 'l'); }, false, true },
        { "the caller's own link in a sticky shared folder",
          [&] (auto& dir, auto& out) { oldFile (precious (dir), 0644); strangersLink (dir, out, precious (dir).getFullPathName(), 0, 12345); },
          0, "", [&] (auto& dir, auto&) { EXPECT_TRUE (isWav (precious (dir))); }, false, true },
        { "another user's file in a sticky shared folder",
          [&] (auto& dir, auto& out) { plantedFile (dir, out, 65534, 0); },
          2, "another user's file in a shared folder",
          [&] (auto&, auto& out) { EXPECT_EQ (out.loadFileAsString(), "old"); EXPECT_EQ (statOf (out).st_uid, 65534u); }, false, true },
        { "the caller's link to another user's file in a sticky shared folder",
          [&] (auto& dir, auto& out)
          {
              // Here the link lies in an ordinary folder and only its target is in the shared one,
              // so the rule has to be applied where the link leads and not just where --out
              // points.
              plantedFile (sharedFile (dir).getParentDirectory(), sharedFile (dir), 65534, 0);
              linkAt (out, sharedFile (dir).getFullPathName());
          },
          2, "another user's file in a shared folder",
          [&] (auto& dir, auto& out) { EXPECT_EQ (sharedFile (dir).loadFileAsString(), "old"); EXPECT_EQ (kindOf (out), 'l'); }, false, true },
        { "the folder owner's file in a sticky shared folder",
          [&] (auto& dir, auto& out) { plantedFile (dir, out, 65534, 65534); }, 0, "",
          [&] (auto&, auto& out) { EXPECT_TRUE (isWav (out)); EXPECT_EQ (statOf (out).st_uid, 65534u); }, false, true },
        { "another user's file, as the super-user",
          [&] (auto&, auto& out) { oldFile (out, 0664); EXPECT_EQ (::chown (out.getFullPathName().toRawUTF8(), 65534, 65534), 0); }, 0, "",
          [&] (auto&, auto& out)
          {
              // A file newly created by the super-user would belong to user 0, so owner and group
              // 65534 show that both were carried over to the replacement.
              EXPECT_EQ (statOf (out).st_uid, 65534u);
              EXPECT_EQ (statOf (out).st_gid, 65534u);
              EXPECT_EQ (modeOf (out), 0664);
              EXPECT_TRUE (isWav (out));
          }, false, true },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        // Without the super-user's rights the chown and mknod calls in these setups would fail, so
        // the rows are passed over.
        if (r.rootOnly && ! root)
            continue;
        // Reported as a failure, not skipped: the super-user can write to a file of mode 0444, so
        // running the row with full rights would test something else.
        if (r.unprivileged && root && ! setpriv.existsAsFile())
        {
            ADD_FAILURE() << "setpriv is missing: cannot run the tool without the super-user's rights";
            continue;
        }
        // Each row gets a fresh folder, so modes, owners and links from one setup cannot affect
        // the next.
        juce::TemporaryFile scratchDir;
        const auto dir = scratchDir.getFile();
        ASSERT_TRUE (dir.createDirectory());
        const auto out = dir.getChildFile ("out.wav");
        r.setup (dir, out);

        juce::StringArray command;
        // An ordinary user already lacks the rights, so setpriv is needed only for the super-user.
        // User 65534 does not own the scratch folder, which is why that row opens it with mode
        // 0777: the refusal then comes from the file's own mode and not from the folder. The "--"
        // ends setpriv's own options.
        if (r.unprivileged && root)
            command.addArray ({ setpriv.getFullPathName(), "--reuid=65534", "--regid=65534", "--clear-groups", "--" });
        command.addArray ({ renderTool().getFullPathName(), "--seconds", "0.1", "--out", out.getFullPathName() });
        const auto run = runCommand (command, kBothStreams);

        EXPECT_EQ (run.exitCode, r.exitCode) << run.output;
        if (r.exitCode != 0)
        {
            EXPECT_TRUE (run.output.contains (r.says)) << run.output;
            EXPECT_FALSE (run.output.contains ("\"seconds\"")) << "rendered anyway";
        }
        r.check (dir, out);
        // The search goes into subfolders, because a replacement for a link's target may be
        // prepared next to the target instead of next to the link.
        EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, true, ".nolv-saving*").size(), 0) << "a temporary file was left";
        dir.deleteRecursively();
    }
}

// One file named by --out and --save-state (by one name, through a link, or through a second
// name) was written twice and the WAV lost under the state. Refused before rendering; what was
// there is kept.
TEST (RenderTool, OneFileForTheWavAndTheStateIsRefused)
{
    ASSERT_TRUE (renderTool().existsAsFile());
    juce::TemporaryFile scratchDir;
    const auto dir = scratchDir.getFile();
    // Creating the subfolder also creates the scratch folder above it.
    ASSERT_TRUE (dir.getChildFile ("sub").createDirectory());
    const auto old = dir.getChildFile ("old.bin");
    ASSERT_TRUE (old.replaceWithText ("old"));
    ASSERT_EQ (::symlink ("old.bin", dir.getChildFile ("link.bin").getFullPathName().toRawUTF8()), 0);
    // This link leads to the folder it stands in, so here/new.bin and new.bin are the same place
    // under different spellings.
    ASSERT_EQ (::symlink (".", dir.getChildFile ("here").getFullPathName().toRawUTF8()), 0);

    // The first three pairs name a file that does not exist yet, so there is no inode to compare
    // and the folders have to be resolved instead. Comparing the text of the paths would catch
    // only the pairs spelled alike.
    const struct { const char* out; const char* state; } same[] = {
        { "new.bin", "new.bin" },        // nothing there yet
        { "new.bin", "sub/../new.bin" },
        { "new.bin", "here/new.bin" },   // through a linked folder
        { "old.bin", "old.bin" },
        { "link.bin", "old.bin" },       // through a link
    };
    for (const auto& c : same)
    {
        SCOPED_TRACE (juce::String (c.out) + " / " + c.state);
        // The paths are joined as plain text, so that "sub/../" reaches the tool as written.
        const auto r = runTool ({ "--seconds", "0.1", "--out", dir.getFullPathName() + "/" + c.out,
                                  "--save-state", dir.getFullPathName() + "/" + c.state }, kBothStreams);
        EXPECT_EQ (r.exitCode, 2) << r.output;
        EXPECT_TRUE (r.output.contains ("name the same file")) << r.output;
        // new.bin must not exist after any row, including those that use old.bin. This also keeps
        // the first three pairs meaningful, since they rely on nothing being there.
        EXPECT_FALSE (dir.getChildFile ("new.bin").exists());
        EXPECT_EQ (old.loadFileAsString(), "old");
    }
    EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, true, ".nolv-saving*").size(), 0);

    // Two files are two files.
    const auto r = runTool ({ "--seconds", "0.1", "--out", dir.getFullPathName() + "/a.wav", "--save-state", dir.getFullPathName() + "/a.state" });
    // Being in the same folder is no reason to refuse; the files' names differ and both are
    // written.
    EXPECT_EQ (r.exitCode, 0);
    EXPECT_TRUE (dir.getChildFile ("a.wav").loadFileAsString().startsWith ("RIFF"));
    dir.deleteRecursively();
}

// An output that names one of the render's inputs (by its name, through a link or another path to
// the same file) would replace what the render reads: a state or MIDI file lost under a WAV.
// Refused before rendering; the input is kept as it was.
TEST (RenderTool, AnOutputThatIsAnInputIsRefused)
{
    ASSERT_TRUE (renderTool().existsAsFile());
    juce::TemporaryFile scratchDir;
    const auto dir = scratchDir.getFile();
    ASSERT_TRUE (dir.getChildFile ("sub").createDirectory());
    const auto state = dir.getChildFile ("in.state");
    // The input state is made by the tool itself, so it is known to be readable and a refusal
    // below cannot be blamed on a bad state.
    ASSERT_EQ (runTool ({ "--seconds", "0.1", "--set", "cutoff=2500", "--save-state", state.getFullPathName() }).exitCode, 0);
    const auto midi = dir.getChildFile ("in.mid");
    // A copy is used, so a tool that did overwrite its input would not damage the test data in the
    // source tree.
    ASSERT_TRUE (juce::File (NOLV_SOURCE_DIR).getChildFile ("tests/data/outside-input/stray_clean.mid").copyFileTo (midi));
    ASSERT_EQ (::symlink ("in.state", dir.getChildFile ("link.state").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (".", dir.getChildFile ("here").getFullPathName().toRawUTF8()), 0);
    juce::MemoryBlock stateBytes, midiBytes;
    ASSERT_TRUE (state.loadFileAsData (stateBytes));
    ASSERT_TRUE (midi.loadFileAsData (midiBytes));

    // The input is reached by its own name or through a link, and so is the output. Both inputs
    // are paired with both outputs, since either kind of output could replace either kind of
    // input.
    const struct { const char* input; const char* inputName; const char* output; const char* outputName; } rows[] = {
        { "--state", "in.state", "--out", "in.state" },
        { "--state", "in.state", "--out", "link.state" },        // through a link
        { "--state", "link.state", "--out", "in.state" },
        { "--state", "in.state", "--out", "here/in.state" },     // through a linked folder
        { "--state", "in.state", "--save-state", "sub/../in.state" },
        { "--midi", "in.mid", "--out", "in.mid" },
        { "--midi", "in.mid", "--save-state", "here/in.mid" },
    };
    for (const auto& r : rows)
    {
        const juce::String trace = juce::String (r.input) + " " + r.inputName + " " + r.output + " " + r.outputName;
        SCOPED_TRACE (trace);
        // Both inputs are put back before each row, so a row in which one was overwritten does not
        // make the later rows fail as well.
        ASSERT_TRUE (state.replaceWithData (stateBytes.getData(), stateBytes.getSize()));
        ASSERT_TRUE (midi.replaceWithData (midiBytes.getData(), midiBytes.getSize()));
        const auto run = runTool ({ "--seconds", "0.1", r.input, dir.getFullPathName() + "/" + r.inputName,
                                    r.output, dir.getFullPathName() + "/" + r.outputName }, kBothStreams);
        EXPECT_EQ (run.exitCode, 2) << run.output;
        // The message has to name both options, the output first, so the user can tell which two
        // collide.
        EXPECT_TRUE (run.output.contains (juce::String (r.output) + " names the same file as " + r.input)) << run.output;
        EXPECT_FALSE (run.output.contains ("\"seconds\"")) << "rendered anyway";

        juce::MemoryBlock stateNow, midiNow;
        // The load and the comparison are joined, so an input that has been deleted counts as
        // replaced too.
        EXPECT_TRUE (state.loadFileAsData (stateNow) && stateNow == stateBytes) << "the state was replaced";
        EXPECT_TRUE (midi.loadFileAsData (midiNow) && midiNow == midiBytes) << "the MIDI file was replaced";
        EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, true, ".nolv-saving*").size(), 0);
    }

    // Reading one file and writing others is the ordinary render.
    const auto wav = dir.getChildFile ("out.wav");
    const auto run = runTool ({ "--state", state.getFullPathName(), "--midi", midi.getFullPathName(),
                                "--out", wav.getFullPathName(), "--save-state", dir.getFullPathName() + "/out.state" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (wav.loadFileAsString().startsWith ("RIFF"));
    dir.deleteRecursively();
}

// Interrupted during a long render (Ctrl-C, a terminal closed, a service stopped): the hidden
// temporary file of tens of megabytes was left beside the target. Now it goes, the old file is
// kept, and the tool ends by the signal, as a shell expects.
TEST (RenderTool, AnInterruptedRenderLeavesNothingBehind)
{
    ASSERT_TRUE (renderTool().existsAsFile());
    // Each signal gets its own child and folder, because a child can be ended only once.
    for (const int sig : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (sig);
        juce::TemporaryFile scratchDir;
        const auto dir = scratchDir.getFile();
        ASSERT_TRUE (dir.createDirectory());
        const auto out = dir.getChildFile ("long.wav");
        ASSERT_TRUE (out.replaceWithText ("old"));
        // The strings are made before the fork. In a child forked from a process with several
        // threads only a few functions may be called before exec, and allocating memory is not
        // among them.
        const auto tool = renderTool().getFullPathName().toStdString(), outPath = out.getFullPathName().toStdString();

        const pid_t pid = ::fork();
        ASSERT_GE (pid, 0);
        // The child becomes the tool. If execl returns, it has failed, and _exit ends the child
        // without running the test program's exit handlers or flushing its buffers a second time.
        // At 600 s the render is long enough to be interrupted.
        if (pid == 0)
        {
            ::execl (tool.c_str(), tool.c_str(), "--seconds", "600", "--out", outPath.c_str(), (char*) nullptr);
            ::_exit (127);
        }
        // Waits for the render to be under way: its temporary file has grown.
        auto temporaryBytes = [&]
        {
            // Adds up the sizes of the matching files directly in the folder, giving 0 before the
            // tool has created one.
            juce::int64 bytes = 0;
            for (const auto& f : dir.findChildFiles (juce::File::findFiles, false, ".nolv-saving*"))
                bytes += f.getSize();
            return bytes;
        };
        const auto until = juce::Time::getMillisecondCounter() + 30000;
        // One second of 24-bit stereo at 48 kHz is 288000 bytes, so 100000 bytes is about a third
        // of a second of audio, far from the end of the render. The time limit of 30 s stops the
        // loop if nothing is ever written.
        while (temporaryBytes() < 100000 && juce::Time::getMillisecondCounter() < until)
            juce::Thread::sleep (10);
        // Not fatal on purpose: after a timeout the child still has to be signalled and waited
        // for, or it would go on running after the test.
        EXPECT_GE (temporaryBytes(), 100000) << "the render never got under way";
        ::kill (pid, sig);
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);

        // The process must really die from the signal. A tool that caught it, cleaned up and
        // called exit, even with the shell's usual 130 for SIGINT, would not satisfy WIFSIGNALED.
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == sig) << "status " << status;
        EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false, ".nolv-saving*").size(), 0) << "a temporary file was left";
        EXPECT_EQ (out.loadFileAsString(), "old");
        dir.deleteRecursively();
    }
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
    // The state has to be larger than the size limit set below, or the second limited run would
    // simply succeed.
    ASSERT_GT (state.getSize(), 4096);

    // ulimit -f counts 1024-byte blocks: 4 KB, less than a state or a second of audio.
    auto limited = [&] (const juce::String& options)
    {
        // The options become part of the shell's script, so callers put paths in single quotes.
        // The limit applies to this shell and to the tool that replaces it through exec, not to
        // the test process.
        return runCommand ({ "/bin/sh", "-c", "ulimit -f 4 && exec \"$0\" " + options, renderTool().getFullPathName() }, kBothStreams);
    };
    auto r = limited ("--seconds 2 --out '" + wav.getFullPathName() + "'");
    // Writing past the limit raises SIGXFSZ, which ends a process by default. Exit code 1
    // therefore needs the tool to outlive the signal and report the failed write itself.
    EXPECT_EQ (r.exitCode, 1) << r.output;
    EXPECT_TRUE (r.output.contains ("failed")) << r.output;
    // A different cutoff makes the new state differ from the old one, so the comparison below can
    // tell a kept file from a rewritten one.
    r = limited ("--seconds 0.1 --set cutoff=3000 --save-state '" + state.getFullPathName() + "'");
    EXPECT_EQ (r.exitCode, 1) << r.output;

    EXPECT_EQ (wav.loadFileAsString(), wavBefore);
    EXPECT_EQ (state.loadFileAsString(), stateBefore);
    // Counts files of whatever name: just the WAV and the state may remain, so a partial file is
    // noticed even if it is not called .nolv-saving.
    EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false, "*").size(), 2);
    dir.deleteRecursively();
}

// A data byte before a track's first status byte: the track was dropped without a word and the
// render was silent. Now the track plays as the same file without the byte does, and the tool
// says which track had what skipped.
TEST (RenderTool, AStrayByteAtATracksStartIsSkippedAndSaid)
{
    ASSERT_TRUE (renderTool().existsAsFile());
    const auto data = juce::File (NOLV_SOURCE_DIR).getChildFile ("tests/data/outside-input");
    juce::TemporaryFile strayWav (".wav"), cleanWav (".wav");

    const auto stray = runTool ({ "--midi", data.getChildFile ("stray_byte.mid").getFullPathName(),
                                  "--out", strayWav.getFile().getFullPathName() }, kBothStreams);
    ASSERT_EQ (stray.exitCode, 0) << stray.output;
    // The message has to give both the file and the track. Both streams are captured, so it may be
    // printed on either.
    EXPECT_TRUE (stray.output.contains ("stray_byte.mid: track 1: skipped")) << stray.output;

    const auto clean = runTool ({ "--midi", data.getChildFile ("stray_clean.mid").getFullPathName(),
                                  "--out", cleanWav.getFile().getFullPathName() }, kBothStreams);
    ASSERT_EQ (clean.exitCode, 0) << clean.output;
    // The file without the stray byte must cause no such message, which shows that the notice
    // comes from the byte and not from the tracks as such.
    EXPECT_FALSE (clean.output.contains ("track")) << clean.output;

    juce::MemoryBlock strayAudio, cleanAudio;
    ASSERT_TRUE (strayWav.getFile().loadFileAsData (strayAudio));
    ASSERT_TRUE (cleanWav.getFile().loadFileAsData (cleanAudio));
    // 48000 x 2 x 3 = 288000 bytes is one second of 24-bit stereo. Requiring more than that keeps
    // the comparison below from passing on two files that are nearly empty.
    EXPECT_GT (cleanAudio.getSize(), 48000u * 2 * 3);
    // The files are compared byte for byte, header included, so this relies on the same notes
    // giving exactly the same output in two separate runs.
    EXPECT_TRUE (strayAudio == cleanAudio) << "the stray byte's track does not play as the clean one";
}
