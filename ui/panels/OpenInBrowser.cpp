#include "ui/panels/OpenInBrowser.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace nolvui
{
bool startProgramWithLink (const juce::String& program, const juce::String& link)
{
    // Programs started earlier stay here until they end, so they are waited for (reaped) rather
    // than left behind as zombies.
    static std::mutex lock;
    static std::vector<std::unique_ptr<juce::ChildProcess>> started;

    const std::lock_guard<std::mutex> guard (lock);
    started.erase (std::remove_if (started.begin(), started.end(),
                                   [] (const auto& p) { return ! p->isRunning(); }),
                   started.end());

    if (program.isEmpty() || link.isEmpty())
        return false;

    auto child = std::make_unique<juce::ChildProcess>();
    // No output wanted: the child's stdout and stderr go to /dev/null, so it never blocks on a
    // pipe nobody reads.
    if (! child->start (juce::StringArray { program, link }, 0))
        return false;
    started.push_back (std::move (child));
    return true;
}

LinkOpener openInBrowser = [] (const juce::String& link)
{
    // juce::URL::launchInDefaultBrowser would hand the link to /bin/sh -c inside double quotes,
    // where "$(...)" and backticks run.
   #if JUCE_LINUX || JUCE_BSD
    startProgramWithLink ("xdg-open", link);
   #else
    juce::URL (link).launchInDefaultBrowser();
   #endif
};
} // namespace nolvui
