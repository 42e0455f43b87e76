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
    // The peer's certificate and host name are verified (libcurl's defaults, which JUCE keeps);
    // redirects are not followed, so an answer from anywhere but the version file fails.
    auto stream = std::make_unique<juce::WebInputStream> (juce::URL (url), false);
    stream->withExtraHeaders ("User-Agent: " + userAgent() + "\r\nAccept-Language: en")
        .withConnectionTimeout (connectTimeoutMs)
        .withNumRedirectsToFollow (kRedirectsFollowed);

    {
        const std::lock_guard<std::mutex> guard (lock);
        if (cancelled)
            return std::nullopt;   // no connection is made
        liveStream = stream.get();
    }

    auto body = readBody (*stream);

    bool wasCancelled;
    {
        const std::lock_guard<std::mutex> guard (lock);
        liveStream = nullptr;
        wasCancelled = cancelled;
    }
    stream.reset();
    return wasCancelled ? std::nullopt : body;
}

std::optional<juce::String> UpdateChecker::Fetch::readBody (juce::WebInputStream& stream)
{
    // A failed connection (a time-out included) reads as status 0.
    if (! stream.connect (nullptr) || stream.getStatusCode() != kAcceptedStatus)
        return std::nullopt;
    if (stream.getTotalLength() > kMaxAnnouncedBytes)   // -1 when not announced
        return std::nullopt;

    juce::MemoryBlock buffer;
    char chunk[kReadChunkBytes];
    while (! threadShouldExit())
    {
        const int n = stream.read (chunk, (int) sizeof (chunk));
        if (n <= 0)
            break;
        buffer.append (chunk, (size_t) n);
        if (buffer.getSize() > (size_t) kMaxBodyBytes)
            return std::nullopt;
    }

    // A transfer that ended in an error (cut short, too slow) is no reply.
    if (threadShouldExit() || stream.isError())
        return std::nullopt;
    return textOfBody (buffer.getData(), buffer.getSize());
}
