#include "ui/panels/OpenInBrowser.h"
#include "platform/OpenLink.h"

namespace nolvui::panels
{
LinkOpener openInBrowser = [] (const juce::String& link)
{
    // juce::URL::launchInDefaultBrowser would hand the link to /bin/sh -c inside double quotes,
    // where "$(...)" and backticks run, and would leave the opener tied to the host.
   #if JUCE_LINUX || JUCE_BSD
    nolvplatform::openLink (link);
   #else
    juce::URL (link).launchInDefaultBrowser();
   #endif
};
} // namespace nolvui::panels
