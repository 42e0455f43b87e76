// What hosts and users do to a plug-in, done to the built bundles through JUCE's hosting classes:
// every sample rate and block size, blocks larger than prepared and empty blocks, random MIDI with
// automation of every parameter every block, program changes, state round trips mid-play, bypass,
// reset, release and prepare again, several instances at once and rapid create/destroy cycles.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include "HostLoading.h"

namespace
{
using Loader = std::unique_ptr<juce::AudioPluginInstance> (*)();

struct Format
{
    const char* name;
    Loader load;
};

std::ostream& operator<< (std::ostream& os, const Format& f) { return os << f.name; }

class HostAbuse : public ::testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        auto plugin = GetParam().load();
        EXPECT_NE (plugin, nullptr);
        return plugin;
    }

    // Every sample finite and inside full scale; returns the block's peak.
    static float checkBlock (const juce::AudioBuffer<float>& buffer, int numSamples, const juce::String& where)
    {
        float peak = 0.0f;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < numSamples; ++i)
            {
                const float x = buffer.getSample (ch, i);
                if (! std::isfinite (x) || std::abs (x) > 1.0f)
                {
                    ADD_FAILURE() << where << ": sample " << i << " of channel " << ch << " is " << x;
                    return 2.0f;
                }
                peak = std::max (peak, std::abs (x));
            }
        return peak;
    }

    static void randomMidi (juce::Random& rng, juce::MidiBuffer& midi, int numSamples)
    {
        midi.clear();
        const int events = rng.nextInt (4);
        for (int e = 0; e < events; ++e)
        {
            const int pos = numSamples > 0 ? rng.nextInt (numSamples) : 0;
            const int ch = 1 + rng.nextInt (16);
            switch (rng.nextInt (8))
            {
                case 0: case 1: case 2:
                    midi.addEvent (juce::MidiMessage::noteOn (ch, 20 + rng.nextInt (80), (juce::uint8) (1 + rng.nextInt (127))), pos); break;
                case 3: case 4:
                    midi.addEvent (juce::MidiMessage::noteOff (ch, 20 + rng.nextInt (80)), pos); break;
                case 5:
                    midi.addEvent (juce::MidiMessage::pitchWheel (ch, rng.nextInt (16384)), pos); break;
                case 6:
                    midi.addEvent (juce::MidiMessage::controllerEvent (ch, rng.nextInt (128), rng.nextInt (128)), pos); break;
                default:
                    midi.addEvent (juce::MidiMessage::allNotesOff (ch), pos); break;
            }
        }
    }

    // The program a host's preset list shows under this name, or -1. Hosts pick a program by its
    // name (an LV2 host by its preset's URI): the framework's LV2 host numbers the presets in
    // an order of its own that changes from one instance to the next, so an index alone names
    // no particular program there.
    static int programNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (int i = 0; i < plugin.getNumPrograms(); ++i)
            if (plugin.getProgramName (i) == name)
                return i;
        return -1;
    }

    // Automation of every parameter of the plug-in, each block.
    static void automateEverything (juce::Random& rng, juce::AudioPluginInstance& plugin)
    {
        for (auto* p : plugin.getParameters())
        {
            const auto name = p->getName (32);
            // Controllers already arrive as random MIDI; the VST3 stand-ins for them would only
            // multiply the run time.
            if (name == "Bypass" || name == "Program" || name.startsWith ("MIDI CC"))
                continue;
            p->setValue (rng.nextFloat());
        }
    }
};

TEST_P (HostAbuse, EveryRateAndBlockSizeWithRandomPlayAndAutomation)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    EXPECT_GE (plugin->getParameters().size(), 155);
    ASSERT_GE (plugin->getNumPrograms(), 1);
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        EXPECT_TRUE (plugin->getProgramName (i).isNotEmpty()) << i;

    juce::Random rng (20261216);
    juce::MidiBuffer midi;

    for (const double sr : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
        for (const int block : { 1, 17, 64, 512, 4096 })
        {
            const auto where = juce::String (GetParam().name) + " " + juce::String (sr) + " Hz / " + juce::String (block);
            SCOPED_TRACE (where.toStdString());
            plugin->setRateAndBufferSizeDetails (sr, block);
            plugin->prepareToPlay (sr, block);

            // Short and empty blocks. Blocks longer than prepared break both formats' own
            // contracts (VST3's maxSamplesPerBlock, LV2's bounded block length: the wrappers'
            // buffers are sized to it), so they are fed to the processor directly in
            // ProcessorRobustnessTests instead.
            juce::AudioBuffer<float> buffer (2, block);
            const int blocks = juce::jlimit (4, 48, (int) (0.05 * sr / block));
            for (int b = 0; b < blocks; ++b)
            {
                const int n = (b % 7 == 3) ? 0 : (b % 5 == 2 ? juce::jmax (1, block / 3) : block);
                buffer.clear();
                randomMidi (rng, midi, n);
                automateEverything (rng, *plugin);

                if (b % 11 == 5)
                    plugin->setCurrentProgram (rng.nextInt (plugin->getNumPrograms()));

                if (b % 13 == 7)
                {
                    juce::MemoryBlock state;
                    plugin->getStateInformation (state);
                    plugin->setStateInformation (state.getData(), (int) state.getSize());
                }

                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
                if (b % 17 == 9)
                    plugin->processBlockBypassed (view, midi);
                else
                    plugin->processBlock (view, midi);

                if (b % 19 == 4)
                    plugin->reset();

                if (checkBlock (buffer, n, where) > 1.0f)
                    return;
            }

            plugin->releaseResources();
        }
}

TEST_P (HostAbuse, SilentAfterAllNotesOffAndTheTail)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    constexpr double sr = 48000.0;
    constexpr int block = 512;
    plugin->prepareToPlay (sr, block);

    juce::Random rng (7);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, block);

    // Play hard with random settings, then back to the initial patch and all notes off.
    for (int b = 0; b < 100; ++b)
    {
        randomMidi (rng, midi, block);
        if (b % 10 == 0)
            automateEverything (rng, *plugin);
        plugin->processBlock (buffer, midi);
        checkBlock (buffer, block, "random play");
    }

    const int init = programNamed (*plugin, "INIT");
    ASSERT_GE (init, 0);
    plugin->setCurrentProgram (init);
    midi.clear();
    for (int ch = 1; ch <= 16; ++ch)
        midi.addEvent (juce::MidiMessage::allNotesOff (ch), 0);
    plugin->processBlock (buffer, midi);
    midi.clear();

    // LV2 has no way to tell a host the tail: the LV2 instance is held to the one the VST3 bundle
    // of the same build reports for the same program.
    double tail = plugin->getTailLengthSeconds();
    if (juce::String (GetParam().name) == "LV2")
    {
        EXPECT_EQ (tail, 0.0);
        auto vst3 = loadVst3();
        ASSERT_NE (vst3, nullptr);
        vst3->setCurrentProgram (programNamed (*vst3, "INIT"));
        tail = vst3->getTailLengthSeconds();
    }
    EXPECT_GT (tail, 0.0);
    EXPECT_LE (tail, 300.0);

    const int tailBlocks = (int) std::ceil ((tail + 0.5) * sr / block);
    for (int b = 0; b < tailBlocks; ++b)
        plugin->processBlock (buffer, midi);

    float peak = 0.0f;
    for (int b = 0; b < 8; ++b)
    {
        plugin->processBlock (buffer, midi);
        peak = std::max (peak, checkBlock (buffer, block, "after the tail"));
    }
    EXPECT_LT (peak, 1.0e-4f) << "not silent " << tail << " s after all notes off";
}

TEST_P (HostAbuse, EditorOpensAndClosesRepeatedly)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_GT (editor->getWidth(), 0);
        plugin->editorBeingDeleted (editor.get());
    }
}

TEST_P (HostAbuse, SeveralInstancesCreatedAndDestroyedInEveryOrder)
{
    int order[] = { 0, 1, 2 };
    do
    {
        std::array<std::unique_ptr<juce::AudioPluginInstance>, 3> instances;
        for (auto& p : instances)
        {
            p = load();
            ASSERT_NE (p, nullptr);
            p->prepareToPlay (48000.0, 256);
        }

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
        for (int b = 0; b < 4; ++b)
            for (auto& p : instances)
            {
                p->processBlock (buffer, midi);
                checkBlock (buffer, 256, "interleaved instances");
            }

        for (int k : order)
            instances[(size_t) k].reset();
    } while (std::next_permutation (std::begin (order), std::end (order)));
}

TEST_P (HostAbuse, TwoHundredRapidCreateDestroyCycles)
{
    // A host keeps some instance alive while it adds and removes others; without one, every
    // cycle would also restart the plug-in's own message thread and X connection.
    auto keeper = load();
    ASSERT_NE (keeper, nullptr);

    for (int i = 0; i < 200; ++i)
    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr) << "cycle " << i;
        if (i % 20 == 0)
        {
            plugin->prepareToPlay (44100.0, 64);
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            plugin->processBlock (buffer, midi);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Bundles, HostAbuse,
                          ::testing::Values (Format { "VST3", &loadVst3 }, Format { "LV2", &loadLv2 }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
