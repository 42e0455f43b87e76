// The clip through the offline renderer, as a user hears it: factory bassline 0 at 124 BPM lands
// every note on its sixteenth, measured from the WAV.
#include "tests/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

TEST (ClipRenderTiming, FactoryBassline0OnsetsSitOnTheGrid)
{
    const juce::File tool (NOLV_BUILD_DIR "/nolv-render");
    ASSERT_TRUE (tool.existsAsFile());
    juce::TemporaryFile wav (".wav");

    // Short attack and release, effects and halo off: every note is a burst out of silence, so its
    // first audible sample is its onset. Both oscillators at full level: at INIT's halves the sub
    // an octave down leaves stretches inside a note that the detector below takes for silence.
    juce::StringArray command { tool.getFullPathName(), "--set", "clipOn=1", "--bpm", "124", "--seconds", "8",
                                "--float", "--out", wav.getFile().getFullPathName() };
    for (auto* setting : { "attack=0.001", "release=0.001", "reverbOn=0", "delayOn=0", "chorusOn=0", "distOn=0",
                           "compOn=0", "haloOn=0", "glide=0", "level1=1", "level2=1" })
        command.addArray ({ "--set", setting });

    juce::ChildProcess child;
    ASSERT_TRUE (child.start (command));
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (30000);
    ASSERT_EQ (child.getExitCode(), 0u) << output;

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.getFile().createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    const int n = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> audio (2, n);
    ASSERT_TRUE (reader->read (&audio, 0, n, 0, true, true));
    const float* x = audio.getReadPointer (0);
    const double sr = reader->sampleRate;

    // Onsets: the first sample above a threshold after at least 2 ms below it.
    const float threshold = 0.02f * audio.getMagnitude (0, 0, n);
    std::vector<double> onsets;
    int quiet = 0;
    for (int i = 0; i < n; ++i)
    {
        if (std::abs (x[i]) > threshold)
        {
            if (quiet >= (int) (0.002 * sr))
                onsets.push_back (i / sr);
            quiet = 0;
        }
        else
            ++quiet;
    }

    // Where the notes should start: the bassline's note starts, repeated every clip length.
    const auto clip = nolvclip::patternClip (0);
    const double secondsPerTick = 60.0 / 124.0 / nolvclip::kTicksPerQuarter;
    const double clipSeconds = clip.bars * nolvclip::kTicksPerBar * secondsPerTick;
    std::vector<double> expected;
    for (double base = 0.0; base < 8.0; base += clipSeconds)
        for (int k = 0; k < clip.count; ++k)
        {
            const double t = base + clip.notes[(size_t) k].start * secondsPerTick;
            if (t < 8.0 - 0.002)   // a note this close to the end has no audible start in the file
                expected.push_back (t);
        }

    ASSERT_GE (expected.size(), 8u);
    ASSERT_EQ (onsets.size(), expected.size()) << "first onset at " << (onsets.empty() ? -1.0 : onsets[0]);
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR (onsets[k], expected[k], 0.001) << "note " << k;
}
