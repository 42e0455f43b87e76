// A session saved and reopened as real hosts do it, through JUCE's VST3 and LV2 hosting of the
// built bundles: the program the host remembers and the host's own list of parameter values
// arrive around the plug-in's saved state, in the orders Ardour 7 uses. Whatever the order, the
// plug-in must come back with exactly the state it saved. An LV2 host learns the values only from
// what the plug-in announces, so it must hear every one of them within one block at start, after
// a preset and after a state restore. And the output bus stays the stereo pair it was made for.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include "HostLoading.h"

namespace
{
using Loader = std::unique_ptr<juce::AudioPluginInstance> (*)();

struct Format
{
    const char* name;
    Loader load;
    bool vst3;
};

std::ostream& operator<< (std::ostream& os, const Format& f) { return os << f.name; }

constexpr int kNumParameters = 155;

// tests/data/parameters.tsv: index, ID, name, ..., start (8), end (9).
struct ParameterRow
{
    int index = 0;
    float start = 0.0f, end = 1.0f;
};

std::map<juce::String, ParameterRow> parameterRows()
{
    std::map<juce::String, ParameterRow> rows;
    juce::StringArray lines;
    juce::File (NOLV_SOURCE_DIR).getChildFile ("tests/data/parameters.tsv").readLines (lines);
    for (const auto& line : lines)
    {
        const auto cells = juce::StringArray::fromTokens (line, "\t", {});
        if (line.startsWithChar ('#') || cells.size() < 10)
            continue;
        rows[cells[1]] = { cells[0].getIntValue(), cells[8].getFloatValue(), cells[9].getFloatValue() };
    }
    return rows;
}

// The hosted parameter for one of the plug-in's IDs: VST3 keeps the layout order, LV2 names each
// parameter "<plug-in URI>:<ID>".
juce::AudioProcessorParameter* hostedParameter (juce::AudioPluginInstance& plugin, const Format& format, const juce::String& id)
{
    if (format.vst3)
    {
        static const auto rows = parameterRows();
        const auto row = rows.find (id);
        return row != rows.end() ? plugin.getParameters()[row->second.index] : nullptr;
    }
    for (auto* p : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hosted->getParameterID().fromLastOccurrenceOf (":", false, false) == id)
                return p;
    return nullptr;
}

int programNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i) == name)
            return i;
    return -1;
}

// The plug-in's own state inside a host's blob, the bytes it saved (empty when there is none):
// JUCE's VST3 host keeps the component state as base64 in its XML, its LV2 host keeps the
// plug-in's state string in Turtle.
juce::MemoryBlock pluginStateBytes (const juce::MemoryBlock& hostBlob, const Format& format)
{
    juce::MemoryBlock own;
    if (format.vst3)
    {
        const auto head = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
        const auto* component = head != nullptr ? head->getChildByName ("IComponent") : nullptr;
        if (component == nullptr || ! own.fromBase64Encoding (component->getAllSubText().trim()))
            return {};
    }
    else
    {
        const auto literal = hostBlob.toString().fromFirstOccurrenceOf ("StateString>", false, false)
                                                .fromFirstOccurrenceOf ("\"", false, false)
                                                .trimCharactersAtStart ("\"")
                                                .upToFirstOccurrenceOf ("\"", false, false);
        if (! own.fromBase64Encoding (literal))
            return {};
    }
    return own;
}

juce::MemoryBlock pluginStateBytes (juce::AudioPluginInstance& plugin, const Format& format)
{
    juce::MemoryBlock blob;
    plugin.getStateInformation (blob);
    return pluginStateBytes (blob, format);
}

// The same state as one line of XML.
juce::String pluginStateText (const juce::MemoryBlock& hostBlob, const Format& format)
{
    const auto own = pluginStateBytes (hostBlob, format);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());
    return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String();
}

juce::String pluginStateText (juce::AudioPluginInstance& plugin, const Format& format)
{
    juce::MemoryBlock blob;
    plugin.getStateInformation (blob);
    return pluginStateText (blob, format);
}

// The plain value of one parameter in the plug-in's state text.
float valueIn (const juce::String& stateText, const juce::String& id)
{
    const auto xml = juce::XmlDocument::parse (stateText);
    if (xml != nullptr)
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return (float) param->getDoubleAttribute ("value");
    return std::nanf ("");
}

// What differs between two of the plug-in's state texts, named attribute by attribute and
// parameter by parameter ("release: 0.05, saved 0.126"); empty when they are the same text.
// With a tolerance, parameter values that agree to that fraction of their size count as the same.
juce::String stateDifferences (const juce::String& saved, const juce::String& now, double relativeTolerance = 0.0)
{
    if (saved == now)
        return {};
    const auto a = juce::XmlDocument::parse (saved), b = juce::XmlDocument::parse (now);
    if (a == nullptr || b == nullptr)
        return "unreadable state";

    juce::StringArray found;
    auto note = [&found] (const juce::String& what, const juce::String& was, const juce::String& is)
    {
        if (was != is)
            found.add (what + ": " + is + ", saved " + was);
    };
    for (int i = 0; i < a->getNumAttributes(); ++i)
        note (a->getAttributeName (i), a->getAttributeValue (i), b->getStringAttribute (a->getAttributeName (i)));
    bool tolerated = false;
    for (auto* param : a->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        const auto* other = b->getChildByAttribute ("id", id);
        const auto was = param->getStringAttribute ("value"), is = other != nullptr ? other->getStringAttribute ("value") : "missing";
        if (was != is && other != nullptr
            && std::abs (was.getDoubleValue() - is.getDoubleValue()) <= relativeTolerance * std::abs (was.getDoubleValue()))
        {
            tolerated = true;
            continue;
        }
        note (id, was, is);
    }
    if (found.isEmpty())
        return tolerated ? juce::String() : juce::String ("the texts differ");
    return found.joinIntoString ("; ");
}

void runBlocks (juce::AudioPluginInstance& plugin, int count)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < count; ++b)
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
    }
}

// What the user did before saving: a factory preset chosen from the host's own list, then two
// changes made with the host's controls (which the host also remembers and may send again).
struct UserEdit
{
    const char* id;
    float normalised;
};
const UserEdit kUserEdits[] = { { "release", 0.25f }, { "clipOn", 1.0f } };
const char* const kHostPreset = "Acid Seer";

void applyUserEdits (juce::AudioPluginInstance& plugin, const Format& format)
{
    for (const auto& edit : kUserEdits)
        if (auto* param = hostedParameter (plugin, format, edit.id))
            param->setValueNotifyingHost (edit.normalised);
}

class HostedSession : public ::testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> open()
    {
        auto plugin = GetParam().load();
        if (plugin != nullptr)
            plugin->prepareToPlay (48000.0, 512);
        return plugin;
    }

    // The host's blob of a session edited as above.
    juce::MemoryBlock saveEditedSession()
    {
        auto plugin = open();
        EXPECT_NE (plugin, nullptr);
        if (plugin == nullptr)
            return {};
        plugin->setCurrentProgram (programNamed (*plugin, kHostPreset));
        runBlocks (*plugin, 4);
        applyUserEdits (*plugin, GetParam());
        runBlocks (*plugin, 4);
        juce::MemoryBlock blob;
        plugin->getStateInformation (blob);
        return blob;
    }
};

// The orders in which a host hands a reopened plug-in its remembered program, the values it
// remembers for the parameters (here the user's edits) and the plug-in's saved state. Ardour 7
// moves the program parameter of a VST3 first (when a preset from its list was chosen), replays
// its parameter list, then hands over the state.
struct ReopenOrder
{
    const char* what;
    bool programFirst;
    bool replayBeforeState;
    bool replayAfterState;
};

const ReopenOrder kReopenOrders[] = {
    { "state alone", false, false, false },
    { "program, then state", true, false, false },
    { "program, the host's values, then state", true, true, false },
    { "program, state, then the host's values again", true, false, true },
};

TEST_P (HostedSession, ReopeningKeepsTheSavedStateWhateverTheOrder)
{
    const auto saved = saveEditedSession();
    const auto savedText = pluginStateText (saved, GetParam());
    ASSERT_TRUE (savedText.isNotEmpty()) << "no plug-in state in the host's blob";

    {
        // The edits are in the saved state, and they differ from the preset (or the test could
        // not tell the two apart).
        auto reference = open();
        ASSERT_NE (reference, nullptr);
        reference->setCurrentProgram (programNamed (*reference, kHostPreset));
        runBlocks (*reference, 4);
        const auto presetText = pluginStateText (*reference, GetParam());
        for (const auto* id : { "release", "clipOn" })
            EXPECT_NE (valueIn (savedText, id), valueIn (presetText, id)) << id;
    }

    for (const auto& order : kReopenOrders)
    {
        SCOPED_TRACE (order.what);
        auto plugin = open();
        ASSERT_NE (plugin, nullptr);

        if (order.programFirst)
            plugin->setCurrentProgram (programNamed (*plugin, kHostPreset));
        if (order.replayBeforeState)
            applyUserEdits (*plugin, GetParam());
        plugin->setStateInformation (saved.getData(), (int) saved.getSize());
        if (order.replayAfterState)
            applyUserEdits (*plugin, GetParam());
        runBlocks (*plugin, 8);

        // Saved again, the state is the one saved before: same parameters, clip and selection.
        const auto reopenedText = pluginStateText (*plugin, GetParam());
        const auto differences = stateDifferences (savedText, reopenedText);
        EXPECT_TRUE (differences.isEmpty()) << differences;
    }
}

INSTANTIATE_TEST_SUITE_P (Bundles, HostedSession,
                          ::testing::Values (Format { "VST3", &loadVst3, true }, Format { "LV2", &loadLv2, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Which parameters the host heard about, and when: JUCE's LV2 host updates a parameter from each
// patch:Set the plug-in sends and tells the processor's listeners.
class HeardValues final : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { heard.insert (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::set<int> heard;
};

// Every hosted parameter against the plug-in's own value (LV2 carries plain values over the
// TTL's linear range).
void expectHostShowsPluginValues (juce::AudioPluginInstance& plugin, const Format& format)
{
    const auto own = pluginStateText (plugin, format);
    for (const auto& [id, row] : parameterRows())
    {
        SCOPED_TRACE (id.toStdString());
        auto* param = hostedParameter (plugin, format, id);
        ASSERT_NE (param, nullptr);
        const float shown = row.start + param->getValue() * (row.end - row.start);
        EXPECT_NEAR (shown, valueIn (own, id), 1.0e-4f * (row.end - row.start) + 1.0e-6f);
    }
}

TEST (HostedLv2, TheHostHearsEveryValueWithinOneBlock)
{
    const Format format { "LV2", &loadLv2, false };
    juce::MemoryBlock edited;
    {
        auto source = loadLv2();
        ASSERT_NE (source, nullptr);
        source->prepareToPlay (48000.0, 512);
        runBlocks (*source, 2);
        applyUserEdits (*source, format);
        runBlocks (*source, 2);
        source->getStateInformation (edited);
    }

    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    HeardValues listener;
    plugin->addListener (&listener);

    const struct
    {
        const char* moment;
        std::function<void()> action;
    } moments[] = {
        { "at start", [] {} },
        { "after a preset", [&] { plugin->setCurrentProgram (programNamed (*plugin, kHostPreset)); } },
        { "after the same preset again (nothing changes)", [&] { plugin->setCurrentProgram (programNamed (*plugin, kHostPreset)); } },
        { "after a state restore", [&] { plugin->setStateInformation (edited.getData(), (int) edited.getSize()); } },
    };
    for (const auto& m : moments)
    {
        SCOPED_TRACE (m.moment);
        m.action();
        listener.heard.clear();
        runBlocks (*plugin, 1);
        EXPECT_EQ ((int) listener.heard.size(), kNumParameters) << "values the host heard in the first block";
        expectHostShowsPluginValues (*plugin, format);
    }
    plugin->removeListener (&listener);
}

// Presets chosen by name from the host's list, each after the host has moved every control: the
// plug-in ends with the same state as an untouched instance given the same presets, and an LV2
// host shows its values one block later. The framework's LV2 host numbers the presets anew for
// each instance, so the name is what picks one, as in a host's preset menu. (Each one differs
// from the one before: choosing the current program again is no change to a VST3.)
TEST_P (HostedSession, APresetChosenByNameGivesItsValuesWhateverCameBefore)
{
    auto plugin = open(), reference = open();
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (reference, nullptr);
    juce::Random rng (44);

    for (const auto* name : { kHostPreset, "Sovereign Lead", "INIT" })
    {
        SCOPED_TRACE (name);
        const int referenceIndex = programNamed (*reference, name);
        ASSERT_GE (referenceIndex, 0);
        reference->setCurrentProgram (referenceIndex);
        runBlocks (*reference, 1);
        const auto expected = pluginStateText (*reference, GetParam());
        EXPECT_TRUE (expected.contains ("selPresetName=\"" + juce::String (name) + "\""));

        for (int round = 0; round < 3; ++round)
        {
            for (const auto& [id, row] : parameterRows())
                if (auto* param = hostedParameter (*plugin, GetParam(), id))
                    param->setValueNotifyingHost (rng.nextFloat());
            runBlocks (*plugin, 1);
        }
        plugin->setCurrentProgram (programNamed (*plugin, name));
        runBlocks (*plugin, 1);

        const auto differences = stateDifferences (expected, pluginStateText (*plugin, GetParam()));
        EXPECT_TRUE (differences.isEmpty()) << differences;
        if (! GetParam().vst3)
            expectHostShowsPluginValues (*plugin, GetParam());
    }
}

//==============================================================================
// INIT as a host offers it. A fresh instance already reports INIT as its program, so it must
// sound as INIT; and INIT chosen from the host's list gives INIT's values whatever came before:
// nothing, or another preset. A VST3 host chooses by moving the wrapper's program parameter
// (Ardour does exactly that) or through the hosting class's program call; an LV2 host loads the
// preset. Compared with an instance given another preset and then INIT: the same state, and a
// note as loud.
namespace
{
enum class Choice { none, byProgramParameter, byProgramNumber };

// Half a second: the parameters' smoothers have arrived wherever they started from.
constexpr int kSettleBlocks = 47;

void chooseProgram (juce::AudioPluginInstance& plugin, Choice how, const juce::String& name)
{
    const int index = programNamed (plugin, name);
    ASSERT_GE (index, 0) << name;
    if (how == Choice::byProgramNumber)
    {
        plugin.setCurrentProgram (index);
        return;
    }
    juce::AudioProcessorParameter* program = nullptr;
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == "Program")
            program = p;
    ASSERT_NE (program, nullptr) << "no program parameter";
    program->setValueNotifyingHost ((float) index / (float) (plugin.getNumPrograms() - 1));
}

// The RMS level of a held note (dBFS, left channel), one second from the note's start.
double noteLevel (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 33, (juce::uint8) 100), 0);
    double sum = 0.0;
    int count = 0;
    for (int b = 0; b < 94; ++b)
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
        midi.clear();
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
        count += buffer.getNumSamples();
    }
    return juce::Decibels::gainToDecibels (std::sqrt (sum / count), -200.0);
}
} // namespace

TEST_P (HostedSession, InitChosenFromTheHostsListOrHeldFromTheStartSoundsAsInit)
{
    auto reference = open();
    ASSERT_NE (reference, nullptr);
    reference->setCurrentProgram (programNamed (*reference, kHostPreset));
    runBlocks (*reference, 1);
    reference->setCurrentProgram (programNamed (*reference, "INIT"));
    runBlocks (*reference, kSettleBlocks);
    const auto expected = pluginStateText (*reference, GetParam());
    ASSERT_TRUE (expected.contains ("selPresetName=\"INIT\""));
    const double expectedLevel = noteLevel (*reference);

    struct Case
    {
        const char* what;
        const char* before;   // a preset chosen first, or none
        Choice how;
        bool vst3Only;
    };
    const Case cases[] = {
        { "a fresh instance", nullptr, Choice::none, false },
        { "INIT first, by the program parameter", nullptr, Choice::byProgramParameter, true },
        { "INIT first, by program number", nullptr, Choice::byProgramNumber, false },
        { "INIT after another preset, by the program parameter", kHostPreset, Choice::byProgramParameter, true },
    };
    for (const auto& c : cases)
    {
        if (c.vst3Only && ! GetParam().vst3)
            continue;
        SCOPED_TRACE (c.what);
        auto plugin = open();
        ASSERT_NE (plugin, nullptr);
        if (c.before != nullptr)
        {
            chooseProgram (*plugin, Choice::byProgramNumber, c.before);
            runBlocks (*plugin, 1);
        }
        if (c.how != Choice::none)
            chooseProgram (*plugin, c.how, "INIT");
        runBlocks (*plugin, kSettleBlocks);

        if (GetParam().vst3)
            EXPECT_EQ (plugin->getCurrentProgram(), programNamed (*plugin, "INIT")) << "the program the host shows";
        // A fresh instance holds the defaults INIT keeps as they were built, INIT chosen later
        // the same values a float rounding away.
        const auto differences = stateDifferences (expected, pluginStateText (*plugin, GetParam()), 1.0e-6);
        EXPECT_TRUE (differences.isEmpty()) << differences;
        EXPECT_NEAR (noteLevel (*plugin), expectedLevel, 0.05) << "dBFS RMS of a held note";
    }
}

// INIT chosen first, as a new user does, changes nothing at all: the state the plug-in saves
// afterwards is the fresh instance's, byte for byte. An LV2 host loads the preset, which sets
// every parameter the record names, whatever program is current; a VST3 host's choice of the
// program already current never reaches the plug-in.
TEST_P (HostedSession, InitChosenFirstLeavesTheFreshStateByteForByte)
{
    for (const auto how : { Choice::byProgramNumber, Choice::byProgramParameter })
    {
        if (how == Choice::byProgramParameter && ! GetParam().vst3)
            continue;
        SCOPED_TRACE (how == Choice::byProgramNumber ? "by program number" : "by the program parameter");
        auto plugin = open();
        ASSERT_NE (plugin, nullptr);
        runBlocks (*plugin, 1);
        juce::MemoryBlock before, after;
        plugin->getStateInformation (before);
        ASSERT_GT (pluginStateBytes (before, GetParam()).getSize(), 0u) << "no plug-in state in the host's blob";

        chooseProgram (*plugin, how, "INIT");
        runBlocks (*plugin, 1);
        plugin->getStateInformation (after);

        EXPECT_TRUE (pluginStateBytes (after, GetParam()) == pluginStateBytes (before, GetParam()))
            << stateDifferences (pluginStateText (before, GetParam()), pluginStateText (after, GetParam()));

        // Once a control has moved, INIT chosen again from an LV2 host's list gives INIT's values
        // back (a float rounding away). A VST3 host does not pass on the current program again.
        if (GetParam().vst3)
            continue;
        auto* cutoff = hostedParameter (*plugin, GetParam(), "cutoff");
        ASSERT_NE (cutoff, nullptr);
        cutoff->setValueNotifyingHost (0.9f);
        runBlocks (*plugin, 1);
        ASSERT_NE (valueIn (pluginStateText (*plugin, GetParam()), "cutoff"), valueIn (pluginStateText (before, GetParam()), "cutoff"));
        chooseProgram (*plugin, how, "INIT");
        runBlocks (*plugin, 1);
        const auto differences = stateDifferences (pluginStateText (before, GetParam()), pluginStateText (*plugin, GetParam()), 1.0e-6);
        EXPECT_TRUE (differences.isEmpty()) << differences;
    }
}

//==============================================================================
TEST (HostedVst3, OffersOnlyAStereoOutput)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    const struct
    {
        const char* what;
        juce::AudioChannelSet output;
        bool accepted;
    } cases[] = {
        { "stereo", juce::AudioChannelSet::stereo(), true },
        { "switched off by the host", juce::AudioChannelSet::disabled(), true },
        { "mono", juce::AudioChannelSet::mono(), false },
        { "LCR", juce::AudioChannelSet::createLCR(), false },
        { "5.1", juce::AudioChannelSet::create5point1(), false },
        { "7.1", juce::AudioChannelSet::create7point1(), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (c.output);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted);
    }

    // What the host ends up with is still the stereo pair, and it plays.
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
    float peak[2] = { 0.0f, 0.0f };
    for (int b = 0; b < 10; ++b)
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
            peak[ch] = std::max (peak[ch], buffer.getMagnitude (ch, 0, 512));
    }
    EXPECT_GT (peak[0], 0.01f);
    EXPECT_GT (peak[1], 0.01f);
}
} // namespace
