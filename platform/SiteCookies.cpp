#include "platform/SiteCookies.h"

namespace nolvplatform
{
void forgetCookiesFor (const juce::String&)
{
   #if ! (JUCE_LINUX || JUCE_BSD)
    // Other platforms' HTTP clients keep a shared cookie store; this build has no layer for it.
    static_assert (JUCE_LINUX || JUCE_BSD, "no cookie layer for this platform");
   #endif
}
} // namespace nolvplatform
