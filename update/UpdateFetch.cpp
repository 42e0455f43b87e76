#include "update/UpdateFetch.h"

UpdateChecker::Fetch::Fetch (UpdateChecker& checker, juce::String address, int connectTimeout)
    : juce::Thread ("Nolv Bass update check"),
      owner (&checker),
      url (std::move (address)),
      connectTimeoutMs (connectTimeout)
{
}

UpdateChecker::Fetch::~Fetch() = default;   // the checker stops the thread before destroying it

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

void UpdateChecker::Fetch::cancel()
{
    signalThreadShouldExit();
    const std::lock_guard<std::mutex> guard (lock);
    cancelled = true;
    if (liveStream != nullptr)
        liveStream->cancel();
}

void UpdateChecker::Fetch::run()
{
    forgetSiteCookies();
    auto result = download();
    forgetSiteCookies();

    // Dropped when there is no message loop or it is quitting. The weak reference finds no
    // checker once the checker's destructor has begun.
    juce::MessageManager::callAsync ([checker = owner, result = std::move (result)]() mutable
    {
        if (auto* c = checker.get())
            c->finish (std::move (result));
    });
}

std::optional<juce::String> UpdateChecker::Fetch::download()
{
    // The peer's certificate and host name are verified; redirects are not followed, so an
    // answer from anywhere but the version file fails.
    HttpGet::Request request;
    request.url = url;
    request.headers = { "User-Agent: " + userAgent(), "Accept-Language: en" };
    request.connectTimeoutMs = connectTimeoutMs;
    request.maxAnnouncedBytes = kMaxAnnouncedBytes;
    request.maxBodyBytes = kMaxBodyBytes;
    request.readChunkBytes = kReadChunkBytes;
    auto get = std::make_unique<HttpGet> (std::move (request));

    {
        const std::lock_guard<std::mutex> guard (lock);
        if (cancelled)
            return std::nullopt;   // no connection is made
        liveStream = get.get();
    }

    const auto body = get->perform();

    bool wasCancelled;
    {
        const std::lock_guard<std::mutex> guard (lock);
        liveStream = nullptr;
        wasCancelled = cancelled;
    }
    get.reset();
    if (wasCancelled || threadShouldExit() || ! body.has_value())
        return std::nullopt;
    return textOfBody (body->getData(), body->getSize());
}
