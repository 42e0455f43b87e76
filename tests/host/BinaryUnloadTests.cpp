// A host's last unload of the built VST3 or LV2 leaves the plug-in's binary mapped, and a thread
// of the plug-in's still running then (the update check's name lookup waits as long as the name
// servers do) ends in code that is still there. The binaries are linked never to be unloaded
// (DF_1_NODELETE in their dynamic section): that flag, not whatever symbols the compiler happens
// to emit, is what keeps them, so the test looks for the flag as well as for the mapping.
//
// Each session runs in a fresh process (a death test runs this program again), where the binary
// is not mapped before the session loads it.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>

#include "tests/host/ScreenSupport.h"

namespace
{
struct Format
{
    const char* name;
    const char* binary;   // the shared object inside the bundle
    std::unique_ptr<juce::AudioPluginFormat> (*makeFormat)();
    void (*scan)(juce::AudioPluginFormat&, juce::OwnedArray<juce::PluginDescription>&);
};
std::ostream& operator<< (std::ostream& os, const Format& f) { return os << f.name; }

const Format kFormats[] = {
    { "VST3", NOLV_VST3_BINARY,
      [] { return std::unique_ptr<juce::AudioPluginFormat> (new juce::VST3PluginFormat()); },
      [] (juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& descs)
      { format.findAllTypesForFile (descs, NOLV_VST3_PATH); } },
    { "LV2", NOLV_LV2_BINARY,
      [] { return std::unique_ptr<juce::AudioPluginFormat> (new juce::LV2PluginFormat()); },
      [] (juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& descs)
      {
          format.searchPathsForPlugins (juce::FileSearchPath (NOLV_LV2_DIR), true, false);
          format.findAllTypesForFile (descs, NOLV_LV2_URI);
      } },
};

// The session ends the child process: 0 when every check held, else 1 after saying why.
[[noreturn]] void endSession (bool ok, const juce::String& why = {})
{
    if (! ok)
        std::fprintf (stderr, "%s\n", why.toRawUTF8());
    std::fflush (stderr);
    std::_Exit (ok ? 0 : 1);
}

void check (bool condition, const juce::String& why)
{
    if (! condition)
        endSession (false, why);
}

juce::String lastLoaderError()
{
    const char* e = dlerror();
    return e != nullptr ? juce::String (e) : juce::String ("no reason given");
}

bool isMapped (const juce::String& binary)
{
    juce::StringArray maps;
    maps.addLines (juce::File ("/proc/self/maps").loadFileAsString());
    for (const auto& line : maps)
        if (line.endsWith (binary))
            return true;
    return false;
}

// DT_FLAGS_1 of a loaded object, read from its dynamic section in memory.
uint64_t flags1Of (void* handle)
{
    link_map* map = nullptr;
    if (dlinfo (handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        return 0;
    for (const auto* d = map->l_ld; d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_FLAGS_1)
            return (uint64_t) d->d_un.d_val;
    return 0;
}

// The plug-in's threads by their names (the update check's fetch and name lookup).
int pluginThreadsOut()
{
    int n = 0;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        n += task.getChildFile ("comm").loadFileAsString().startsWith ("Nolv Bass") ? 1 : 0;
    return n;
}

// One instance through the framework's host classes: built, played, its editor shown until the
// update check has started (when there is a screen), closed and freed, and the format let go.
void hostOneInstance (const Format& f, bool showEditor)
{
    auto format = f.makeFormat();
    juce::OwnedArray<juce::PluginDescription> descs;
    f.scan (*format, descs);
    check (! descs.isEmpty(), "the host found no plug-in");
    juce::String error;
    auto plugin = format->createInstanceFromDescription (*descs[0], 48000.0, 256, error);
    check (plugin != nullptr, "no instance: " + error);

    plugin->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int b = 0; b < 40; ++b)
    {
        midi.clear();
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
        buffer.clear();
        plugin->processBlock (buffer, midi);
        peak = juce::jmax (peak, buffer.getMagnitude (0, 256));
    }
    check (peak > 0.01f, "the instance played nothing");

    if (showEditor)
    {
        // A shown editor starts the update check (no check on record in this process's fresh
        // settings folder): its start is stamped in the settings file before its thread starts.
        const auto settings = juce::File (std::getenv ("XDG_CONFIG_HOME")).getChildFile ("Tolm/Nolv Bass/Settings.xml");
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        check (editor != nullptr, "no editor");
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        check (screentest::pumpUntil ([&] { return settings.loadFileAsString().contains ("updateLastCheck"); }),
               "the shown editor started no update check");
        editor->setVisible (false);
        editor->removeFromDesktop();
        screentest::pump (60);
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
    }
    plugin->releaseResources();
    plugin.reset();
    format.reset();
}

void sessionThenUnload (const Format& f)
{
    const juce::String binary (f.binary);
    check (! isMapped (binary), "mapped before the session: not a fresh process");

    // The host's own handle, taken first and let go last: its dlclose is the last unload.
    void* handle = dlopen (f.binary, RTLD_NOW | RTLD_LOCAL);
    check (handle != nullptr, "dlopen: " + lastLoaderError());
    check ((flags1Of (handle) & DF_1_NODELETE) != 0, "the binary is not marked DF_1_NODELETE");

    hostOneInstance (f, std::getenv ("DISPLAY") != nullptr);

    // The framework's VST3 host keeps each module it opened until it shuts down, when its
    // shutdown objects go: the module's exit function is called and its handle closed.
    juce::DeletedAtShutdown::deleteAll();
    check (dlclose (handle) == 0, "dlclose: " + lastLoaderError());
    check (isMapped (binary), "unmapped by the last unload");

    // Threads still out end in the kept code (a crash here fails the session) ...
    screentest::pumpUntil ([] { return pluginThreadsOut() == 0; });
    // ... and the next load is served by the kept binary.
    hostOneInstance (f, false);
    endSession (true);
}

class BinaryUnload : public ::testing::TestWithParam<Format>
{
};
} // namespace

TEST_P (BinaryUnload, TheLastUnloadLeavesTheBinaryMapped)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (sessionThenUnload (GetParam()), ::testing::ExitedWithCode (0), "");
}

INSTANTIATE_TEST_SUITE_P (Formats, BinaryUnload, ::testing::ValuesIn (kFormats),
                          [] (const auto& info) { return std::string (info.param.name); });
