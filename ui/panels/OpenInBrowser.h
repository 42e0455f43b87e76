#pragma once
#include <juce_core/juce_core.h>
#include <functional>

namespace nolvui::panels
{
// How the editor opens a link in the user's browser. One process-wide hook, set before any editor
// exists and replaceable (a test swaps in a recorder); the update badge and the main menu's links
// call it. Message thread.
using LinkOpener = std::function<void (const juce::String& link)>;

// By default it starts the desktop's opener with the link as its single argument, detached from
// the host (nolvplatform::openLink).
extern LinkOpener openInBrowser;
} // namespace nolvui::panels
