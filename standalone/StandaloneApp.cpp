// The Standalone application: the framework's own, with a few steps of ours. Before anything is
// built it makes sure there is an X display to show a window on (DisplayConnection.h); before the
// framework's properties class reads the settings file (with the framework's XML parser, which
// spins for ever on some damaged files and waits for ever on a FIFO), the file is looked at
// through the careful reader and anything unreadable, or another user's, is moved aside
// (SettingsCheck.h), so the application always starts; the file is written by the careful writer
// (SettingsFile.h), so a link, a second name and the file's permissions survive a run, and a
// file that cannot be written is shown to the user once in a window of its own
// (SettingsNotice.h). The signals that ask a program to end quit it as the close button does, so
// the settings are written then too (QuitSignals.h). Compiled into the Standalone only; the framework's entry point is told
// that a custom application exists (CMakeLists.txt) and creates this one.

// (Ours first: the framework's file defines Component as a macro for what follows it.)
#include "standalone/DisplayConnection.h"
#include "standalone/QuitSignals.h"
#include "standalone/SettingsCheck.h"
#include "standalone/SettingsFile.h"
#include "standalone/SettingsNotice.h"

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterApp.cpp>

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

    void initialise (const juce::String& commandLine) override
    {
        // The framework's window constructor crashes without a screen: nothing is built then.
        if (const auto problem = nolvstandalone::displayProblem(); problem.isNotEmpty())
        {
            std::fprintf (stderr, "%s: %s. It needs a graphical session (over SSH, one with X forwarding: ssh -X).\n",
                          getApplicationName().toRawUTF8(), problem.toRawUTF8());
            setApplicationReturnValue (1);
            quit();
            return;
        }

        running = this;
        nolvstandalone::whenDisplayLost ([] {
            if (running != nullptr)
                running->keepSettingsWithoutDisplay();
        });
        nolvstandalone::quitOnSignals ([] {
            if (running != nullptr)
                running->systemRequestedQuit();
        });
        StandaloneFilterApp::initialise (commandLine);
        // A file the saves will be refused is shown now, while the user can still put it right.
        if (saver != nullptr)
            saver->checkWritable();
    }

    void shutdown() override
    {
        notice.reset();
        // Every way of ending keeps the sound: the framework saves it on its window's close button
        // and on the system's request to quit (which the quit signals make), not on a plain quit.
        if (mainWindow != nullptr)
            mainWindow->getPluginHolder()->savePluginState();
        StandaloneFilterApp::shutdown();   // the window's last settings go into the properties
        if (saver != nullptr)
            saver->saveIfNeeded();
        saver.reset();
        running = nullptr;
    }

    juce::StandaloneFilterWindow* createWindow() override
    {
        auto* window = makeWindow();
        // (A file that is stuck must not be opened at all: the framework's parser would read it.)
        if (! stuck && saver == nullptr)
            if (auto* settings = appProperties.getUserSettings())
                saver = std::make_unique<nolvstandalone::SettingsSaver> (*settings, kMillisecondsBeforeSaving,
                                                                         [this] (const juce::String& why) { tellSaveRefused (why); });
        return window;
    }

private:
    static constexpr int kMillisecondsBeforeSaving = 3000;   // the framework's own delay
    static inline NolvStandaloneApp* running = nullptr;      // for the display's loss, which has no context
    std::unique_ptr<nolvstandalone::SettingsSaver> saver;
    std::unique_ptr<nolvstandalone::SettingsNotice> notice;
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
        if (check.outcome == Outcome::takenOver)
            std::fprintf (stderr, "%s: the settings file %s %s; it was kept as %s and its settings go on in a new file of yours\n",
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

    // Once a run, and only while the window is there (a save refused at quit is said on stderr).
    void tellSaveRefused (const juce::String& why)
    {
        if (mainWindow == nullptr || saver == nullptr)
            return;
        notice = std::make_unique<nolvstandalone::SettingsNotice> (getApplicationName(), appProperties.getUserSettings()->getFile(), why);
        notice->showOver (*mainWindow);
    }

    // The display is gone and no X call can be made: what the window and the framework write
    // into the settings at quit is taken from memory, and the saver writes the file.
    void keepSettingsWithoutDisplay()
    {
        if (mainWindow != nullptr)
        {
            auto* holder = mainWindow->getPluginHolder();
            holder->savePluginState();
            holder->saveAudioDeviceState();
            if (auto* props = holder->settings.get())
            {
                props->setValue ("windowX", mainWindow->getX());
                props->setValue ("windowY", mainWindow->getY());
            }
        }
        if (saver != nullptr)
            saver->saveIfNeeded();
    }
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new NolvStandaloneApp(); }
