/*
 * Picks the configuration folder afresh on each call: the override if one is set, then the
 * environment, then JUCE's lookup. The override is the only shared state, and a mutex guards its
 * reads and writes.
 */
#include "platform/PlatformPaths.h"
#include <mutex>

namespace nolvplatform
{
namespace
{
std::mutex overrideLock;
// Built on first use, so it is ready whenever called. It returns a reference, so callers hold
// overrideLock while using it.
juce::File& overrideFolder()
{
    static juce::File folder;
    return folder;
}
} // namespace

juce::File applicationDataDirectory()
{
    {
        const std::lock_guard<std::mutex> guard (overrideLock);
        // The copy to return is made before the guard unlocks.
        if (overrideFolder() != juce::File())
            return overrideFolder();
    }

   #if JUCE_LINUX || JUCE_BSD
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and must be ignored.
    if (xdg.isNotEmpty() && juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);

    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    if (home.isNotEmpty() && juce::File::isAbsolutePath (home))
        return juce::File (home).getChildFile (".config");
   #endif

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

void setApplicationDataDirectoryOverride (const juce::File& folder)
{
    const std::lock_guard<std::mutex> guard (overrideLock);
    overrideFolder() = folder;
}
} // namespace nolvplatform
