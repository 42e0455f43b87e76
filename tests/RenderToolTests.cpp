// The offline renderer, run as a user would run it: a WAV comes out with the right pitch and no
// broken samples, and bad options are refused with exit code 2.
#include "tests/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
juce::File renderTool() { return juce::File (NOLV_BUILD_DIR "/nolv-render"); }

struct RunResult
{
    int exitCode = -1;
    juce::String output;
};

RunResult runTool (const juce::StringArray& options, int streams = juce::ChildProcess::wantStdOut)
{
    juce::StringArray command;
    command.add (renderTool().getFullPathName());
    command.addArray (options);
    juce::ChildProcess child;
    RunResult r;
    if (! child.start (command, streams))
        return r;
    r.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (30000);
    r.exitCode = (int) child.getExitCode();
    return r;
}
} // namespace

TEST (RenderTool, RendersNote33At55HzWithoutBrokenSamples)
{
    ASSERT_TRUE (renderTool().existsAsFile()) << "build the nolv_render target first";
    juce::TemporaryFile wavFile (".wav");
    const auto r = runTool ({ "--note", "33:100:2", "--out", wavFile.getFile().getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto json = juce::JSON::parse (r.output.trim());
    ASSERT_TRUE (json.isObject()) << r.output;
    EXPECT_EQ ((int) json["nonFinite"], 0);
    EXPECT_TRUE (json["peakDb"].isArray());
    EXPECT_GT ((double) json["realtimeFactor"], 0.0);

    juce::WavAudioFormat wav;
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
    EXPECT_NEAR (f, 55.0, 55.0 * 0.005);
}

TEST (RenderTool, BadOptionsExitWithCode2AndUsage)
{
    ASSERT_TRUE (renderTool().existsAsFile());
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
        { "--set", "nosuchparameter=1", "--seconds", "0.01" },
        { "--preset", "100000", "--seconds", "0.01" },
        { "--preset", "-1", "--seconds", "0.01" },
        { "--midi", "/nonexistent/file.mid" },
    };
    for (const auto& options : bad)
    {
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
    EXPECT_EQ (reader->lengthInSamples, 24000);

    // The saved state carries the parameter set on the command line.
    NolvBassSynthAudioProcessor p;
    juce::MemoryBlock state;
    ASSERT_TRUE (stateFile.getFile().loadFileAsData (state));
    p.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (p.apvts.getRawParameterValue ("cutoff")->load(), 2500.0f, 1.0f);

    r = runTool ({ "--state", stateFile.getFile().getFullPathName(), "--seconds", "0.1" });
    EXPECT_EQ (r.exitCode, 0) << r.output;
}
