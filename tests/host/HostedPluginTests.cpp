// The built bundles, loaded through JUCE's hosting classes exactly as a host loads them.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <map>
#include "HostLoading.h"

namespace
{
struct ExpectedParameter
{
    juce::String id, name, defaultText;
    bool automatable = true;
};

// tests/data/parameters.tsv: index, ID, name, default value text, automatable (1/0).
std::vector<ExpectedParameter> loadExpectedParameters()
{
    std::vector<ExpectedParameter> rows;
    juce::StringArray lines;
    juce::File (NOLV_SOURCE_DIR).getChildFile ("tests/data/parameters.tsv").readLines (lines);
    for (const auto& line : lines)
    {
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        const auto cells = juce::StringArray::fromTokens (line, "\t", {});
        if (cells.size() < 5)
            continue;
        rows.push_back ({ cells[1], cells[2], cells[3], cells[4].getIntValue() != 0 });
    }
    return rows;
}

} // namespace

// One format object and one scan per process, as a host keeps them: creating instances is then
// what is measured, not the scan.
template <typename FormatType, typename Scan>
std::unique_ptr<juce::AudioPluginInstance> loadWith (Scan&& scan)
{
    static FormatType format;
    static juce::OwnedArray<juce::PluginDescription> descs;
    static bool scanned = false;
    if (! scanned)
    {
        scan (format, descs);
        scanned = true;
    }
    if (descs.isEmpty())
        return {};
    juce::String error;
    return format.createInstanceFromDescription (*descs[0], 48000.0, 512, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3()
{
    return loadWith<juce::VST3PluginFormat> ([] (auto& format, auto& descs)
    {
        format.findAllTypesForFile (descs, NOLV_VST3_PATH);
    });
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2()
{
    return loadWith<juce::LV2PluginFormat> ([] (auto& format, auto& descs)
    {
        format.searchPathsForPlugins (juce::FileSearchPath (NOLV_LV2_DIR), true, false);
        format.findAllTypesForFile (descs, NOLV_LV2_URI);
    });
}

namespace
{
void expectSameParameter (juce::AudioProcessorParameter& p, const ExpectedParameter& want)
{
    EXPECT_EQ (p.getName (1024), want.name);
    EXPECT_EQ (p.getText (p.getDefaultValue(), 1024), want.defaultText);
    EXPECT_EQ (p.isAutomatable(), want.automatable);
}

// VST3 keeps the plug-in's order; the wrapper appends bypass, program and the MIDI controller
// stand-ins that carry controllers to the plug-in (VST3 has no controller events).
void expectVst3Layout (juce::AudioPluginInstance& plugin)
{
    const auto expected = loadExpectedParameters();
    ASSERT_EQ (expected.size(), 155u) << "tests/data/parameters.tsv";

    const auto& params = plugin.getParameters();
    ASSERT_GE (params.size(), 155);
    for (int i = 0; i < 155; ++i)
    {
        SCOPED_TRACE (expected[(size_t) i].id.toStdString());
        expectSameParameter (*params[i], expected[(size_t) i]);
    }
    for (int i = 155; i < params.size(); ++i)
    {
        const auto name = params[i]->getName (64);
        EXPECT_TRUE (name == "Bypass" || name == "Program" || name.startsWith ("MIDI CC"))
            << "unexpected parameter " << i << ": " << name;
    }
}

// LV2 parameters are identified by URI, not position: every parameter must be there under
// "<plug-in URI>:<ID>"; the host adds only its bypass control. LV2 carries neither value text
// nor skew (its host normalises linearly), so names are what can be compared.
void expectLv2Layout (juce::AudioPluginInstance& plugin)
{
    const auto expected = loadExpectedParameters();
    ASSERT_EQ (expected.size(), 155u) << "tests/data/parameters.tsv";

    std::map<juce::String, juce::AudioProcessorParameter*> byId;
    for (auto* p : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            byId[hosted->getParameterID().fromLastOccurrenceOf (":", false, false)] = p;

    EXPECT_EQ (plugin.getParameters().size(), 156) << "155 parameters and the host's bypass";
    for (const auto& want : expected)
    {
        SCOPED_TRACE (want.id.toStdString());
        const auto found = byId.find (want.id);
        ASSERT_NE (found, byId.end());
        EXPECT_EQ (found->second->getName (1024), want.name);
    }
}
} // namespace

TEST (HostedVst3, LoadsAndListsEveryParameterInLayoutOrder)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr) << NOLV_VST3_PATH;
    EXPECT_EQ (plugin->getName(), "Nolv Bass Synth");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    expectVst3Layout (*plugin);
}

TEST (HostedLv2, LoadsAndListsEveryParameter)
{
    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr) << NOLV_LV2_URI;
    EXPECT_EQ (plugin->getName(), "Nolv Bass Synth");
    expectLv2Layout (*plugin);
}

TEST (HostedVst3, RendersFiniteAudioWithANote)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
    for (int block = 0; block < 20; ++block)
    {
        plugin->processBlock (buffer, midi);
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
    plugin->releaseResources();
}

namespace
{
juce::StringArray expectedProgramNames()
{
    juce::StringArray names;
    names.addLines (juce::File (NOLV_SOURCE_DIR).getChildFile ("tests/data/factory-presets.txt").loadFileAsString().trimEnd());
    return names;
}
} // namespace

TEST (HostedVst3, OffersTheFactoryPresetsAsProgramsInBankOrder)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    const auto want = expectedProgramNames();
    ASSERT_EQ (want.size(), 106);
    ASSERT_EQ (plugin->getNumPrograms(), 106);
    for (int i = 0; i < 106; ++i)
        EXPECT_EQ (plugin->getProgramName (i), want[i]) << i;

    plugin->setCurrentProgram (2);
    EXPECT_EQ (plugin->getCurrentProgram(), 2);
}

TEST (HostedLv2, ListsTheFactoryPresets)
{
    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);
    const auto want = expectedProgramNames();
    ASSERT_EQ (plugin->getNumPrograms(), 106);

    // LV2 presets carry no order of their own: compare as sets of names.
    juce::StringArray got;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        got.add (plugin->getProgramName (i));
    got.sort (false);
    auto sortedWant = want;
    sortedWant.sort (false);
    EXPECT_EQ (got, sortedWant);
}
