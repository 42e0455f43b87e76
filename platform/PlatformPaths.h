#pragma once
#include <juce_core/juce_core.h>

// Where the user's own files live (user presets, the update-check settings).
// On Linux this is $XDG_CONFIG_HOME, else $HOME/.config; JUCE 7's own lookup ignores
// XDG_CONFIG_HOME, so the plug-in asks here instead. Tests redirect it to a scratch folder.
namespace nolvplatform
{
juce::File applicationDataDirectory();

// Replaces the folder for this process (tests, tools). An empty File restores the default.
void setApplicationDataDirectoryOverride (const juce::File& folder);
} // namespace nolvplatform
