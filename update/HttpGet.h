#pragma once
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace nolvupdate
{
// One GET of a small file over http or https, run on the calling thread through libcurl's multi
// interface, and cancellable from any other thread at once.
//
// The framework's web stream waits for its sockets in select() with curl's own time-out as the
// limit, and its cancel does not wake that wait: while a TLS handshake stalls, a cancel took
// effect only when the 5 s connect time-out ran out, and whoever waited for the thread (the
// last plug-in instance closing, on the message thread) waited as long. Here the transfer sleeps
// in curl_multi_poll, which cancel() wakes through curl_multi_wakeup; the transfer then ends
// without waiting for the network. Host names are looked up by the caller (update/NameLookup,
// which never holds it up) and handed over in `resolve`, and the proxy is the caller's choice
// too (libcurl reads no proxy or no_proxy variable of its own), so libcurl starts no resolver
// thread; should one be left running all the same, it finishes on its own rather than being
// waited for when the request is destroyed, and libcurl then stays loaded for the rest of the
// process.
//
// The request: no redirect followed, no cookie engine (nothing stored, nothing sent), the peer's
// certificate and host name verified, http and https only; through a proxy, always in a CONNECT
// tunnel, so the certificate checked is the site's. The answer counts only with status 200, an
// announced length and a body within the limits, and a transfer that ended cleanly.
class HttpGet
{
public:
    struct Request
    {
        juce::String url;
        juce::StringArray headers;         // "Name: value" lines sent as given
        juce::StringArray resolve;         // "host:port:address[,address...]": no lookup for these
        juce::String proxy;                // "http://host:port", tunnelled through; empty: straight to the site
        bool proxyCredentials = false;     // send proxyUser and proxyPassword to the proxy (Basic)
        std::string proxyUser, proxyPassword;   // bytes as decoded, any encoding
        int connectTimeoutMs = 5000;       // the connection, TLS handshake included
        int64_t maxAnnouncedBytes = 0;     // Content-Length the server may announce
        int64_t maxBodyBytes = 0;
        int readChunkBytes = 16384;        // the most one read takes from the connection
    };

    explicit HttpGet (Request);
    ~HttpGet();

    // The body, or nothing after any failure or a cancel. Once per object, on one thread.
    std::optional<juce::MemoryBlock> perform();

    // Any thread, while the object lives: perform() returns nothing, at once if it is waiting.
    void cancel();

private:
    static size_t onBody (char* data, size_t size, size_t count, void* self);
    bool headIsAcceptable();

    const Request request;
    void* multi = nullptr;                 // CURLM*
    void* easy = nullptr;                  // CURL*
    void* headerList = nullptr;            // curl_slist*
    void* resolveList = nullptr;           // curl_slist*
    std::atomic<bool> cancelled { false };
    bool headChecked = false, refused = false;
    juce::MemoryBlock body;

    JUCE_DECLARE_NON_COPYABLE (HttpGet)
};
} // namespace nolvupdate
