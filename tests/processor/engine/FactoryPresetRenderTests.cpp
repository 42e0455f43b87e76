// Every factory preset, played through the offline renderer as a user would: the sound is finite
// and not silent. And the bank's names, as the one list the hosted bundles are checked against.
#include "tests/TestSupport.h"
#include "presets/FactoryPresets.h"

namespace
{
class FactoryPresetRender : public ::testing::TestWithParam<int>
{
};

TEST_P (FactoryPresetRender, RendersFiniteAndAudible)
{
    const juce::File tool (NOLV_BUILD_DIR "/nolv-render");
    ASSERT_TRUE (tool.existsAsFile());
    juce::TemporaryFile wav (".wav");

    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { tool.getFullPathName(), "--preset", juce::String (GetParam()),
                                                  "--note", "33:110:0.6", "--note", "45:90:0.4",
                                                  "--seconds", "1.5", "--out", wav.getFile().getFullPathName() }));
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (30000);
    ASSERT_EQ (child.getExitCode(), 0u) << output;

    const auto json = juce::JSON::parse (output.trim());
    ASSERT_TRUE (json.isObject()) << output;
    EXPECT_EQ ((int) json["nonFinite"], 0);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto peak = json["peakDb"][ch];
        ASSERT_FALSE (peak.isVoid() || peak.isUndefined()) << output;
        EXPECT_GT ((double) peak, -40.0) << "channel " << ch << " is nearly silent: " << output;
        EXPECT_LT ((double) peak, 0.0) << output;
    }
}

INSTANTIATE_TEST_SUITE_P (AllPresets, FactoryPresetRender, ::testing::Range (0, 106));
} // namespace

// tests/data/factory-presets.txt: the bank's names in program order, one per line. The hosted
// VST3 and LV2 bundles are checked against it; regenerate with NOLV_UPDATE_GOLDEN=1.
TEST (FactoryPresetGolden, BankNamesMatchTheGoldenList)
{
    nolvprocessor::NolvBassSynthAudioProcessor proc;
    juce::StringArray names;
    for (int i = 0; i < proc.getNumPrograms(); ++i)
        names.add (proc.getProgramName (i));
    ASSERT_EQ (names.size(), 106);

    const auto file = juce::File (NOLV_SOURCE_DIR).getChildFile ("tests/data/factory-presets.txt");
    if (juce::SystemStats::getEnvironmentVariable ("NOLV_UPDATE_GOLDEN", {}).isNotEmpty())
        file.replaceWithText (names.joinIntoString ("\n") + "\n", false, false, "\n");

    juce::StringArray want;
    want.addLines (file.loadFileAsString().trimEnd());
    EXPECT_EQ (want, names);
}
