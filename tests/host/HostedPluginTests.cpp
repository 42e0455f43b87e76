// The built bundles, loaded through JUCE's hosting classes exactly as a host loads them.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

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

std::unique_ptr<juce::AudioPluginInstance> loadVst3()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descs;
    format.findAllTypesForFile (descs, NOLV_VST3_PATH);
    if (descs.isEmpty())
        return {};
    juce::String error;
    return format.createInstanceFromDescription (*descs[0], 48000.0, 512, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2()
{
    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (NOLV_LV2_DIR), true, false);
    juce::OwnedArray<juce::PluginDescription> descs;
    format.findAllTypesForFile (descs, NOLV_LV2_URI);
    if (descs.isEmpty())
        return {};
    juce::String error;
    return format.createInstanceFromDescription (*descs[0], 48000.0, 512, error);
}

void expectLayout (juce::AudioPluginInstance& plugin, bool checkIds)
{
    const auto expected = loadExpectedParameters();
    ASSERT_EQ (expected.size(), 155u) << "tests/data/parameters.tsv";

    // The wrappers add their own parameters after ours (VST3: bypass, program and the MIDI
    // controller stand-ins that carry controllers to the plug-in; LV2: a latency/bypass control).
    const auto& params = plugin.getParameters();
    ASSERT_GE (params.size(), 155);
    for (int i = 155; i < params.size(); ++i)
        if (i < 160 || i == params.size() - 1)
            std::cout << "wrapper parameter " << i << ": " << params[i]->getName (64) << std::endl;

    for (int i = 0; i < params.size(); ++i)
    {
        auto* p = params[i];
        const auto& want = expected[(size_t) i];
        SCOPED_TRACE (juce::String (i) + " " + want.id);
        if (checkIds)
            if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
                EXPECT_EQ (withId->getParameterID(), want.id);
        EXPECT_EQ (p->getName (1024), want.name);
        EXPECT_EQ (p->getText (p->getDefaultValue(), 1024), want.defaultText);
        EXPECT_EQ (p->isAutomatable(), want.automatable);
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
    expectLayout (*plugin, true);
}

TEST (HostedLv2, LoadsAndListsEveryParameterInLayoutOrder)
{
    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr) << NOLV_LV2_URI;
    EXPECT_EQ (plugin->getName(), "Nolv Bass Synth");
    expectLayout (*plugin, false);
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
