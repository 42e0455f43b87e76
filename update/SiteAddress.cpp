// Where the update check looks: the maker's site prefix (a setting, so tests can point it at a
// local server) and the version file under it.
#include "update/UpdateChecker.h"

#include <mutex>

namespace nolvupdate
{
namespace
{
std::mutex prefixLock;
juce::String& currentPrefix()
{
    static juce::String prefix (UpdateChecker::kSiteUrlPrefix);
    return prefix;
}

bool isPort (const juce::String& s)
{
    return s.isNotEmpty() && s.length() <= 5 && s.containsOnly ("0123456789")
        && s.getIntValue() >= 1 && s.getIntValue() <= 65535;
}

// A host name (letters, digits, hyphens, dots between labels) and an optional port.
bool isHostAndPort (const juce::String& hostPort, juce::String& hostOut)
{
    const int colon = hostPort.indexOfChar (':');
    const auto host = colon >= 0 ? hostPort.substring (0, colon) : hostPort;
    if (colon >= 0 && ! isPort (hostPort.substring (colon + 1)))
        return false;
    if (host.isEmpty() || host.startsWithChar ('.') || host.endsWithChar ('.') || host.contains ("..")
        || ! host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-"))
        return false;
    hostOut = host;
    return true;
}
} // namespace

juce::String UpdateChecker::siteUrlPrefix()
{
    const std::lock_guard<std::mutex> guard (prefixLock);
    return currentPrefix();
}

bool UpdateChecker::setSiteUrlPrefix (const juce::String& prefix)
{
    juce::String host;
    bool ok = false;
    if (prefix.startsWith ("https://"))
        ok = isHostAndPort (prefix.substring (8), host);
    else if (prefix.startsWith ("http://"))
        // Plain http only to this machine: a test server, never the network.
        ok = isHostAndPort (prefix.substring (7), host) && (host == "127.0.0.1" || host == "localhost");

    if (! ok)
        return false;
    const std::lock_guard<std::mutex> guard (prefixLock);
    currentPrefix() = prefix;
    return true;
}

juce::String UpdateChecker::versionFileUrl()
{
    return siteUrlPrefix() + kVersionFilePath;
}
} // namespace nolvupdate
