// The Standalone application: the framework's own, with one step first. Before the framework's
// properties class reads the settings file (with the framework's XML parser, which spins for
// ever on some damaged files and waits for ever on a FIFO), the file is looked at through the
// careful reader and anything unreadable is moved aside (SettingsCheck.h), so the application
// always starts. Compiled into the Standalone only; the framework's entry point is told that a
// custom application exists (CMakeLists.txt) and creates this one.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterApp.cpp>

#include "standalone/SettingsCheck.h"

#include <cstdio>

namespace
{
class NolvStandaloneApp final : public juce::StandaloneFilterApp
{
public:
    juce::StandaloneFilterWindow* createWindow() override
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
