// The render thread of a host that loaded the built plug-in, with the plug-in's editor open on the
// screen: at a preset change, a state restore and a learned controller it must not wait, allocate
// or call into the kernel. Every allocation, mutex and system call on that thread is counted
// (RenderThreadWatch), the host harness's own included; the plug-in tells the host every value
// after a preset or a restore, and a learned controller moves a parameter, both from that thread,
// and neither may reach the editor's controls from there.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

#include "tests/host/HostLoading.h"
#include "tests/host/PluginStateEdit.h"
#include "tests/host/RenderThreadWatch.h"
#include "tests/host/ScreenSupport.h"

namespace
{
struct Format
{
    const char* name;
    std::unique_ptr<juce::AudioPluginInstance> (*load)();
    bool vst3;
};
std::ostream& operator<< (std::ostream& os, const Format& f) { return os << f.name; }

int programNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i) == name)
            return i;
    return -1;
}

// One parameter's plain value in the plug-in's own state, as the host's blob carries it.
float pluginValue (juce::AudioPluginInstance& plugin, bool vst3, const juce::String& id)
{
    juce::MemoryBlock blob;
    plugin.getStateInformation (blob);
    float value = std::nanf ("");
    withPluginState (blob, vst3, [&] (juce::XmlElement& xml)
    {
        if (auto* param = xml.getChildByAttribute ("id", id))
            value = (float) param->getDoubleAttribute ("value");
    });
    return value;
}

// The function a lock site ("library+0x1234", a return address) lies in, by the library's own
// symbol table; empty where that cannot be read.
std::string functionAt (const std::string& site, const std::string& file)
{
    const auto plus = site.rfind ("+0x");
    juce::ChildProcess lookup;
    if (plus == std::string::npos || file.empty()
        || ! lookup.start (juce::StringArray { "addr2line", "-f", "-C", "-e", juce::String (file), juce::String (site.substr (plus + 1)) }))
        return {};
    return lookup.readAllProcessOutput().upToFirstOccurrenceOf ("\n", false, false).toStdString();
}

std::unique_ptr<juce::AudioProcessorEditor> showEditor (juce::AudioPluginInstance& plugin)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor != nullptr)
    {
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        screentest::pump (500);
    }
    return editor;
}

class RenderThreadQuiet : public ::testing::TestWithParam<Format>
{
};
} // namespace

TEST_P (RenderThreadQuiet, AtAPresetARestoreAndALearnedControllerWithTheEditorOpen)
{
    if (! renderwatch::available())
        GTEST_SKIP() << "system calls cannot be counted here";

    auto plugin = GetParam().load();
    ASSERT_NE (plugin, nullptr);
    constexpr int kBlock = 256;
    plugin->prepareToPlay (48000.0, kBlock);

    // A state whose MIDI learn moves Cutoff with controller 74.
    juce::MemoryBlock learned;
    {
        juce::MemoryBlock blob;
        plugin->getStateInformation (blob);
        learned = withPluginState (blob, GetParam().vst3, [] (juce::XmlElement& xml) { xml.setAttribute ("midiLearn", "cutoff:74"); });
        ASSERT_GT (learned.getSize(), 0u);
    }

    renderwatch::WatchedThread audio;
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    int controllerValue = 0;
    auto block = [&] (bool withController)
    {
        midi.clear();
        if (withController)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, (controllerValue = (controllerValue + 37) % 128)), 5);
        return audio.run ([&] { buffer.clear(); plugin->processBlock (buffer, midi); });
    };

    const int acid = programNamed (*plugin, "Acid Seer"), lead = programNamed (*plugin, "Sovereign Lead");
    ASSERT_GE (acid, 0);
    ASSERT_GE (lead, 0);

    // The framework's LV2 host copies every event the plug-in sends into a buffer of its own for
    // an editor, on the audio thread, and empties it from a timer on the message thread; the
    // buffer grows when more waits than it ever held (each change of program sends every value).
    // How much waits depends on when that timer ran, which a loaded machine moves: so the host's
    // buffer is first made as large as the passes below can fill it, with no timer running (the
    // message loop does not run here), and what is counted is then the plug-in's render alone.
    for (int i = 0; i < 16; ++i)
    {
        plugin->setCurrentProgram (i % 2 == 0 ? acid : lead);
        block (false);
    }

    const struct
    {
        const char* moment;
        std::function<void()> before;   // on the host's message thread
        bool controller;
        bool hostSendsParameters;        // the host hands the plug-in a parameter change itself
    } moments[] = {
        { "an ordinary block", [] {}, false, false },
        { "a preset change", [&] { plugin->setCurrentProgram (acid); }, false, true },
        { "another preset change", [&] { plugin->setCurrentProgram (lead); }, false, true },
        { "a state restore", [&] { plugin->setStateInformation (learned.getData(), (int) learned.getSize()); }, false, false },
        { "a learned controller", [] {}, true, false },
        { "the learned controller again", [] {}, true, false },
    };

    // Each moment is counted without and then with the editor open; the editor must add nothing.
    std::vector<renderwatch::Counts> without;
    for (const bool editorOpen : { false, true })
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        if (editorOpen)
        {
            editor = showEditor (*plugin);
            ASSERT_NE (editor, nullptr);
        }
        for (int b = 0; b < 8; ++b)
            block (false);

        float cutoffBefore = 0.0f;
        std::set<std::string> ordinary;   // the lock sites of this pass's ordinary block
        for (size_t m = 0; m < std::size (moments); ++m)
        {
            const auto& moment = moments[m];
            SCOPED_TRACE (std::string (moment.moment) + (editorOpen ? ", editor open" : ", no editor"));
            moment.before();
            if (moment.controller)
                cutoffBefore = pluginValue (*plugin, GetParam().vst3, "cutoff");
            const auto counts = block (moment.controller);
            if (moment.controller)
                EXPECT_NE (pluginValue (*plugin, GetParam().vst3, "cutoff"), cutoffBefore) << "the controller moved nothing from " << cutoffBefore << " (" << controllerValue << ")";
            EXPECT_EQ (counts.allocations, 0) << "the first from:\n" << counts.firstAllocationStack;
            EXPECT_EQ (counts.syscalls, 0) << "system calls: " << counts.syscallNumbers;
            // Every block takes the mutexes the format wrapper takes around any block (its
            // callback lock); telling the host every value or a learned controller's value may add
            // none in the plug-in but the framework's check of which thread it is on (a mutex
            // around reading one thread id). The parameters' own notification, which takes each
            // parameter's listener lock and which the message thread holds while it tells the
            // host of a control moved on screen, is left to the host's own changes: a VST3 host
            // sends its program parameter at a preset change. The test host's own mutexes count
            // for nothing here.
            if (m == 0)
                ordinary = counts.lockSites;
            std::string beyondOrdinary;
            for (const auto& site : counts.lockSites)
            {
                if (ordinary.count (site) != 0 || site.rfind ("nolv_host_tests", 0) == 0)
                    continue;
                const auto function = functionAt (site, counts.lockSiteFiles.count (site) != 0 ? counts.lockSiteFiles.at (site) : std::string());
                if (function.find ("MessageManager::isThisTheMessageThread") != std::string::npos)
                    continue;
                if (moment.hostSendsParameters && GetParam().vst3
                    && function.find ("AudioProcessorParameter::sendValueChangedMessageToListeners") != std::string::npos)
                    continue;
                beyondOrdinary += " " + site + " (" + function + ")";
            }
            EXPECT_TRUE (beyondOrdinary.empty()) << "mutexes an ordinary block does not take, at" << beyondOrdinary;
            // And the editor may add none of its own.
            if (editorOpen)
            {
                std::string added;
                for (const auto& site : counts.lockSites)
                    if (without[m].lockSites.count (site) == 0)
                        added += " " + site;
                EXPECT_TRUE (added.empty()) << "mutexes taken only with the editor open, at" << added;
            }
            else
            {
                without.push_back (counts);
            }
            // The editor's poll runs between blocks, as it would while a host renders.
            screentest::pump (50);
        }

        if (editor != nullptr)
        {
            editor->setVisible (false);
            editor->removeFromDesktop();
            screentest::pump (60);
            plugin->editorBeingDeleted (editor.get());
            editor.reset();
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Bundles, RenderThreadQuiet,
                          ::testing::Values (Format { "VST3", &loadVst3, true }, Format { "LV2", &loadLv2, false }),
                          [] (const auto& info) { return std::string (info.param.name); });
