#pragma once
// Opening a link in the user's default browser on Linux: the desktop's opener (xdg-open) is started
// with the link as its one argument, without a shell, so no character of the link can change what
// runs. Nothing waits for the browser; the started process is never left as a zombie.
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace nolvplatform
{
// False (nothing started) for an empty link, one that begins with '-' (the opener would read it as
// an option) or one holding control characters; else starts the opener and returns whether the
// start succeeded (not whether a browser opened).
bool openLink (const juce::String& link);

// Starts argv[0] (searched on PATH) with exactly these arguments, stdin and output on /dev/null,
// detached from this process; true when the process could be started.
bool runDetached (const std::vector<std::string>& argv);
} // namespace nolvplatform
