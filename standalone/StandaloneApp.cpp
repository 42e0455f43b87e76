// The Standalone application: the framework's own, with one step first. Before the framework's
// properties class reads the settings file (with the framework's XML parser, which spins for
// ever on some damaged files and waits for ever on a FIFO), the file is looked at through the
// careful reader and anything unreadable is moved aside (SettingsCheck.h), so the application
// always starts; and the file is written by the careful writer (SettingsFile.h), so a link, a
// second name and the file's permissions survive a run. Compiled into the Standalone only; the
// framework's entry point is told that a custom application exists (CMakeLists.txt) and creates
// this one.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterApp.cpp>

#include "standalone/SettingsCheck.h"
#include "standalone/SettingsFile.h"

#include <cstdio>

namespace
{
class NolvStandaloneApp final : public juce::StandaloneFilterApp
{
public:
    // The settings file is written by our saver, through the careful writer, never by the
    // framework's properties class (SettingsFile.h).
    NolvStandaloneApp()
    {
        appProperties.setStorageParameters (nolvstandalone::settingsOptions (appProperties.getStorageParameters()));
    }

    void shutdown() override
    {
        StandaloneFilterApp::shutdown();   // the window's last settings go into the properties
        if (saver != nullptr)
            saver->saveIfNeeded();
        saver.reset();
    }

    juce::StandaloneFilterWindow* createWindow() override
    {
        auto* window = makeWindow();
        // (A file that is stuck must not be opened at all: the framework's parser would read it.)
        if (! stuck && saver == nullptr)
            if (auto* settings = appProperties.getUserSettings())
                saver = std::make_unique<nolvstandalone::SettingsSaver> (*settings, kMillisecondsBeforeSaving);
        return window;
    }

private:
    static constexpr int kMillisecondsBeforeSaving = 3000;   // the framework's own delay
    std::unique_ptr<nolvstandalone::SettingsSaver> saver;
    bool stuck = false;

    juce::StandaloneFilterWindow* makeWindow()
    {
        const auto file = appProperties.getStorageParameters().getDefaultFile();
        const auto check = nolvstandalone::checkSettingsFile (file);
        using Outcome = nolvstandalone::SettingsCheck::Outcome;

        if (check.outcome == Outcome::setAside)
            std::fprintf (stderr, "%s: the settings file %s %s; it was kept as %s and the settings start afresh\n",
                          getApplicationName().toRawUTF8(), file.getFullPathName().toRawUTF8(),
                          check.why.toRawUTF8(), check.keptAs.getFullPathName().toRawUTF8());

        if (check.outcome != Outcome::stuck)
            return StandaloneFilterApp::createWindow();

        // It can be neither read nor moved: this run keeps its settings in memory only.
        stuck = true;
        std::fprintf (stderr, "%s: the settings file %s %s and cannot be moved aside; settings are not kept this time\n",
                      getApplicationName().toRawUTF8(), file.getFullPathName().toRawUTF8(), check.why.toRawUTF8());
        return new juce::StandaloneFilterWindow (getApplicationName(),
                                                 juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                                 new juce::PropertySet(), true);
    }
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new NolvStandaloneApp(); }
