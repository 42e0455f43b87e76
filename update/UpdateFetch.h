#pragma once
#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "update/NameLookup.h"
#include "update/ProxyRoute.h"
#include "update/UpdateChecker.h"

namespace nolvupdate
{
// One fetch of the version file, on a detached thread (platform/DetachedThread.h) that shares this object
// with the checker. Nothing ever waits for the thread: the checker's time-out and destructor
// close the fetch and walk away, so closing the last instance (on a host thread, maybe under the
// framework's message lock) takes no time whatever the name servers, the TLS peer or the server do.
//
// The route (straight, or through the proxy the environment names: ProxyRoute.h) is taken when the
// fetch is made. One name is looked up: the site's, or through a proxy the proxy's alone.
//
// Every wait of the thread wakes on close: the host name lookup (NameLookup: the thread stops
// waiting, the lookup finishes on its own), the connection (a proxy's too, and its answer to
// CONNECT), the TLS handshake and the reads (HttpGet: curl_multi_wakeup). The thread hands its
// result to the checker through a message that carries a weak reference; once close() has
// returned it posts nothing at all, so a closed fetch's thread never touches the message loop
// (which may be going away with the process).
class UpdateChecker::Fetch : public std::enable_shared_from_this<UpdateChecker::Fetch>
{
public:
    // Message thread. url: the version file's address, taken when the fetch was made.
    // environment: where the proxy settings are read (empty: the process's environment).
    // posted: a test hook, called on the fetch thread just after the result was posted.
    Fetch (const juce::WeakReference<UpdateChecker>& owner, juce::String url,
           const ProxyRoute::Environment& environment, int connectTimeoutMs,
           std::function<void()> posted);

    // Starts the thread through `starter` (empty: startDetachedThread). False when no thread ran.
    static bool start (const std::shared_ptr<Fetch>&, const std::function<bool (std::function<void()>)>& starter);

    // Message thread: the fetch posts nothing from now on and its pending waits end at once.
    void close();

    // "NolvBass/<version> (<platform>)": the product, its version and the platform it runs on.
    static juce::String userAgent();

private:
    void run();
    std::optional<juce::String> download();

    const juce::WeakReference<UpdateChecker> owner;
    const juce::String url;
    const ProxyRoute route;
    const int connectTimeoutMs;
    const std::function<void()> posted;
    CancelSignal cancel;
    std::mutex postLock;
    bool closed = false;                          // guarded by postLock

    JUCE_DECLARE_NON_COPYABLE (Fetch)
};
} // namespace nolvupdate
