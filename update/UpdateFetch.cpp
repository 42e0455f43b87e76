#include "update/UpdateFetch.h"
#include "platform/DetachedThread.h"
#include "update/HttpGet.h"
#include "platform/SiteCookies.h"

#include <arpa/inet.h>

namespace nolvupdate
{
namespace
{
// The host and port a request for the URL connects to; the port is the scheme's when none is given.
struct Endpoint
{
    std::string host;
    int port = 0;
};

Endpoint endpointOf (const juce::String& url)
{
    const juce::URL u (url);
    const int port = u.getPort();
    return { u.getDomain().toStdString(), port > 0 ? port : (url.startsWith ("https:") ? 443 : 80) };
}

bool isNumericAddress (const std::string& host)
{
    unsigned char buffer[16];
    return inet_pton (AF_INET, host.c_str(), buffer) == 1 || inet_pton (AF_INET6, host.c_str(), buffer) == 1;
}

ProxyRoute routeFor (const juce::String& url, const ProxyRoute::Environment& environment)
{
    const juce::URL u (url);
    return ProxyRoute::forSite (u.getScheme().toStdString(), u.getDomain().toStdString(),
                                            environment ? environment : &ProxyRoute::processEnvironment);
}

// "host:port:addr,[v6addr]": libcurl then connects to these addresses and resolves nothing itself.
juce::String resolveEntry (const Endpoint& e, const std::vector<std::string>& addresses)
{
    juce::StringArray list;
    for (const auto& a : addresses)
        list.add (a.find (':') != std::string::npos ? "[" + juce::String (a) + "]" : juce::String (a));
    return juce::String (e.host) + ":" + juce::String (e.port) + ":" + list.joinIntoString (",");
}
} // namespace

UpdateChecker::Fetch::Fetch (const juce::WeakReference<UpdateChecker>& checker, juce::String address,
                             const ProxyRoute::Environment& environment, int connectTimeout,
                             std::function<void()> postedHook)
    : owner (checker),
      url (std::move (address)),
      route (routeFor (url, environment)),
      connectTimeoutMs (connectTimeout),
      posted (std::move (postedHook))
{
}

juce::String UpdateChecker::Fetch::userAgent()
{
   #if JUCE_LINUX || JUCE_BSD
    constexpr const char* platform = "Linux";
   #elif JUCE_MAC
    constexpr const char* platform = "macOS";
   #elif JUCE_WINDOWS
    constexpr const char* platform = "Windows";
   #else
    constexpr const char* platform = "unknown";
   #endif
    return juce::String ("NolvBass/") + kProductVersion + " (" + platform + ")";
}

bool UpdateChecker::Fetch::start (const std::shared_ptr<Fetch>& fetch,
                                  const std::function<bool (std::function<void()>)>& starter)
{
    // The thread owns a share of the fetch, so the fetch outlives the checker's hold on it.
    std::function<void()> body = [fetch] { fetch->run(); };
    return starter ? starter (std::move (body))
                   : nolvplatform::startDetachedThread ("Nolv Bass update", std::move (body));
}

void UpdateChecker::Fetch::close()
{
    {
        const std::lock_guard<std::mutex> guard (postLock);
        closed = true;
    }
    cancel.cancel();
}

void UpdateChecker::Fetch::run()
{
    // No cookie for the address in the HTTP client, before the request or after it. The fetch's
    // own copy of the address: the thread touches no static of ours.
    nolvplatform::forgetCookiesFor (url);
    auto result = download();
    nolvplatform::forgetCookiesFor (url);

    // Posted only while the fetch is open: closing it waits at most for a post in progress.
    const std::lock_guard<std::mutex> guard (postLock);
    if (closed)
        return;
    // Dropped when there is no message loop or it is quitting. The weak reference finds no
    // checker once the checker's destructor has begun; a checker that has since closed this
    // fetch (its time-out) and maybe started another is not this result's.
    juce::MessageManager::callAsync ([checker = owner, self = weak_from_this(), result = std::move (result)]() mutable
    {
        auto* c = checker.get();
        const auto mine = self.lock();
        if (c != nullptr && mine != nullptr && c->fetch == mine)
            c->finish (std::move (result));
    });
    if (posted)
        posted();
}

std::optional<juce::String> UpdateChecker::Fetch::download()
{
    using Kind = ProxyRoute::Kind;
    if (route.kind == Kind::refused)
        return std::nullopt;   // a proxy is set that this cannot use: neither it nor straight past it

    // The one name looked up, here, where giving up on it costs nothing: through a proxy the
    // proxy's (it looks up the site's), else the site's. libcurl gets the addresses.
    const bool viaProxy = route.kind == Kind::proxy;
    const auto endpoint = viaProxy ? Endpoint { route.host, route.port } : endpointOf (url);
    juce::StringArray resolve;
    if (! isNumericAddress (endpoint.host))
    {
        const auto addresses = NameLookup::resolve (endpoint.host, cancel);
        if (addresses.empty() || cancel.isCancelled())
            return std::nullopt;
        resolve.add (resolveEntry (endpoint, addresses));
    }

    // The peer's certificate and host name are verified; redirects are not followed, so an
    // answer from anywhere but the version file fails.
    HttpGet::Request request;
    request.url = url;
    request.headers = { "User-Agent: " + userAgent(), "Accept-Language: en" };
    request.resolve = resolve;
    if (viaProxy)
    {
        request.proxy = route.proxyUrl();
        request.proxyCredentials = route.hasCredentials;
        request.proxyUser = route.user;
        request.proxyPassword = route.password;
    }
    request.connectTimeoutMs = connectTimeoutMs;
    request.maxAnnouncedBytes = kMaxAnnouncedBytes;
    request.maxBodyBytes = kMaxBodyBytes;
    request.readChunkBytes = kReadChunkBytes;
    HttpGet get (std::move (request));

    cancel.setWaker ([&get] { get.cancel(); });
    const auto body = get.perform();
    cancel.setWaker ({});

    if (cancel.isCancelled() || ! body.has_value())
        return std::nullopt;
    return textOfBody (body->getData(), body->getSize());
}
} // namespace nolvupdate
