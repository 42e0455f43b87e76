#pragma once
#include <juce_core/juce_core.h>
#include <functional>

// How the editor opens a download link in the user's browser. One process-wide hook, set before
// any editor exists and replaceable (a test swaps in a recorder). The editor's static
// `openInBrowser` is this hook; the update badge is its only caller. Message thread.
namespace nolvui
{
using LinkOpener = std::function<void (const juce::String& link)>;

// By default it starts "xdg-open" with the link as its single argument.
extern LinkOpener openInBrowser;

// Starts the program with the link as its one and only argument, straight through exec: no
// shell sees the link, so "$(...)", backticks, quotes or blanks in it are just characters.
// Finished programs are reaped on the next call. False when the program could not be started.
bool startProgramWithLink (const juce::String& program, const juce::String& link);
} // namespace nolvui
