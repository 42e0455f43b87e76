// tests/data/parameters.tsv is the one golden list of what a host sees: the in-process layout is
// checked against it here, and the built VST3 and LV2 bundles in the host tests.
// Regenerate after an intended layout change with NOLV_UPDATE_GOLDEN=1.
#include <gtest/gtest.h>
#include "processor/PluginProcessor.h"

namespace
{
juce::String rowsOf (NolvBassSynthAudioProcessor& proc)
{
    juce::String text ("# index\tID\tname\tdefault text\tautomatable\tversion hint\n");
    const auto& params = proc.getParameters();
    for (int i = 0; i < params.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        if (p == nullptr)
            continue;
        text << i << '\t' << p->paramID << '\t' << p->getName (1024) << '\t'
             << p->getText (p->getDefaultValue(), 1024) << '\t' << (p->isAutomatable() ? 1 : 0)
             << '\t' << p->getVersionHint() << '\n';
    }
    return text;
}
} // namespace

TEST (ParameterGolden, InProcessLayoutMatchesTheGoldenList)
{
    NolvBassSynthAudioProcessor proc;
    const auto actual = rowsOf (proc);
    const auto file = juce::File (NOLV_SOURCE_DIR).getChildFile ("tests/data/parameters.tsv");

    if (juce::SystemStats::getEnvironmentVariable ("NOLV_UPDATE_GOLDEN", {}).isNotEmpty())
        file.replaceWithText (actual, false, false, "\n");

    juce::StringArray want, got;
    want.addLines (file.loadFileAsString());
    got.addLines (actual);
    want.removeEmptyStrings();
    got.removeEmptyStrings();
    ASSERT_EQ (got.size(), 156) << "155 parameters and a header";
    ASSERT_EQ (want.size(), got.size());
    for (int i = 0; i < got.size(); ++i)
        EXPECT_EQ (got[i], want[i]) << "row " << i;
}
