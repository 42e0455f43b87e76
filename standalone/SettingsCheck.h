#pragma once
#include <juce_core/juce_core.h>

// The Standalone application's own settings file (the framework's properties file,
// ~/.config/Nolv Bass Synth.settings), looked at before the framework reads it.
//
// The framework reads that file with its own XML parser, which spins for ever on some damaged
// files (a processing instruction followed by text inside an element) and, like any plain open,
// waits for ever on a FIFO. So the file is read first through the careful reader (a regular file,
// opened without blocking, bounded, plain XML with the "PROPERTIES" root the framework writes),
// and so is every value in it that the framework will parse as XML again (the audio set-up).
// Anything else at the path is moved aside, under a name beside it, so the application starts
// with its defaults and nothing is lost. Message thread, before the main window exists.
namespace nolvstandalone
{
struct SettingsCheck
{
    enum class Outcome
    {
        absent,     // nothing there: the framework starts afresh
        readable,   // a settings file the framework may read (an empty one too)
        setAside,   // unreadable, now at keptAs
        stuck       // unreadable, and it could not be moved: the file must not be read at all
    };

    Outcome outcome = Outcome::absent;
    juce::File keptAs;
    juce::String why;   // why it was not readable
};

SettingsCheck checkSettingsFile (const juce::File& file);
} // namespace nolvstandalone
