#pragma once
// Opening a link in the user's default browser on Linux: the desktop's opener (xdg-open) is started
// with the link as its one argument, without a shell, so no character of the link can change what
// runs. The opener is detached from the host entirely: its own session and process group, default
// signal handling, stdin, stdout and stderr on /dev/null and no other descriptor of the host's
// (sockets, files, pipes). It is the child of a short-lived middle process reaped before the call
// returns, so no zombie is left and nothing of ours runs afterwards: unloading the plug-in later
// is safe. Nothing waits for the browser.
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace nolvplatform
{
// False (nothing started) for an empty link, one that begins with '-' (the opener would read it as
// an option) or one holding control characters; else starts the opener and returns whether the
// start succeeded (not whether a browser opened).
bool openLink (const juce::String& link);

// Starts argv[0] (searched on PATH when it has no slash) with exactly these arguments, detached
// as above; true when the program was started (its exec succeeded).
bool runDetached (const std::vector<std::string>& argv);
} // namespace nolvplatform
