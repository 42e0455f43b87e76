#include "update/HttpGet.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>

namespace nolvupdate
{
namespace
{
CURLM* multiOf (void* p) { return static_cast<CURLM*> (p); }
CURL* easyOf (void* p) { return static_cast<CURL*> (p); }

// libcurl's global set-up, once per process before the first handle (thread-safe since 7.84).
bool curlReady()
{
    static const bool ready = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// A transfer that ends before a name lookup of libcurl's own did (none is expected: every name
// comes with its addresses) leaves libcurl's resolver thread to end alone (CURLOPT_QUICK_EXIT),
// running libcurl's code. libcurl is then kept loaded for the rest of the process, so a host
// unloading the plug-in (maybe libcurl's last user) cannot pull that code from under the thread.
void keepLibcurlLoaded()
{
    static std::atomic<bool> kept { false };
    if (kept.exchange (true))
        return;
    Dl_info info {};
    if (dladdr (reinterpret_cast<void*> (&curl_easy_init), &info) != 0 && info.dli_fname != nullptr)
        dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Every option or nothing: a request that cannot be set up as intended is not made.
template <typename Value>
bool set (CURL* easy, CURLoption option, Value value)
{
    return curl_easy_setopt (easy, option, value) == CURLE_OK;
}
} // namespace

HttpGet::HttpGet (Request r) : request (std::move (r))
{
    if (! curlReady())
        return;
    multi = curl_multi_init();
    easy = curl_easy_init();
    if (multi == nullptr || easy == nullptr)
        return;

    curl_slist* list = nullptr;
    for (const auto& line : request.headers)
        if (auto* longer = curl_slist_append (list, line.toRawUTF8()))
            list = longer;
    headerList = list;
    curl_slist* addresses = nullptr;
    for (const auto& line : request.resolve)
        if (auto* longer = curl_slist_append (addresses, line.toRawUTF8()))
            addresses = longer;
    resolveList = addresses;
    if (addresses == nullptr && ! request.resolve.isEmpty())
    {
        // Out of memory: no request rather than one that looks the name up itself.
        curl_easy_cleanup (easyOf (easy));
        easy = nullptr;
        return;
    }

    auto* e = easyOf (easy);
    // Crawling transfers end too: less than 100 bytes a second for as long as a connection may take.
    const long slowSeconds = juce::jmax (1L, ((long) request.connectTimeoutMs + 999) / 1000);
    const bool ok = set (e, CURLOPT_URL, request.url.toRawUTF8())
                #if LIBCURL_VERSION_NUM >= 0x075500
                 && set (e, CURLOPT_PROTOCOLS_STR, "http,https")
                #else
                 && set (e, CURLOPT_PROTOCOLS, (long) (CURLPROTO_HTTP | CURLPROTO_HTTPS))
                #endif
                 && set (e, CURLOPT_NOSIGNAL, 1L)
                 && set (e, CURLOPT_FOLLOWLOCATION, 0L)
                 && set (e, CURLOPT_MAXREDIRS, 0L)
                 && set (e, CURLOPT_SSL_VERIFYPEER, 1L)
                 && set (e, CURLOPT_SSL_VERIFYHOST, 2L)
                 && set (e, CURLOPT_CONNECTTIMEOUT_MS, (long) request.connectTimeoutMs)
                 && set (e, CURLOPT_LOW_SPEED_LIMIT, 100L)
                 && set (e, CURLOPT_LOW_SPEED_TIME, slowSeconds)
                 && set (e, CURLOPT_BUFFERSIZE, (long) request.readChunkBytes)
                 && (list == nullptr || set (e, CURLOPT_HTTPHEADER, list))
                 && (addresses == nullptr || set (e, CURLOPT_RESOLVE, addresses))
                 // The proxy named here or none ("" turns the environment's off); no exemptions of
                 // libcurl's own ("" reads no no_proxy variable): the route is decided already.
                 && set (e, CURLOPT_PROXY, request.proxy.toRawUTF8())
                 && set (e, CURLOPT_NOPROXY, "")
                 && (request.proxy.isEmpty()
                     || (set (e, CURLOPT_PROXYTYPE, (long) CURLPROXY_HTTP)
                         && set (e, CURLOPT_HTTPPROXYTUNNEL, 1L)))
                 && (request.proxy.isEmpty() || ! request.proxyCredentials
                     || (set (e, CURLOPT_PROXYAUTH, (long) CURLAUTH_BASIC)
                         && set (e, CURLOPT_PROXYUSERNAME, request.proxyUser.c_str())
                         && set (e, CURLOPT_PROXYPASSWORD, request.proxyPassword.c_str())))
                #if LIBCURL_VERSION_NUM >= 0x075700
                 // A resolver thread of libcurl's still running at clean-up is left to end alone.
                 && set (e, CURLOPT_QUICK_EXIT, 1L)
                #endif
                 && set (e, CURLOPT_WRITEFUNCTION, &HttpGet::onBody)
                 && set (e, CURLOPT_WRITEDATA, this);
    if (! ok)
    {
        curl_easy_cleanup (e);
        easy = nullptr;
    }
}

HttpGet::~HttpGet()
{
    if (easy != nullptr)
        curl_easy_cleanup (easyOf (easy));
    if (multi != nullptr)
        curl_multi_cleanup (multiOf (multi));
    curl_slist_free_all (static_cast<curl_slist*> (headerList));
    curl_slist_free_all (static_cast<curl_slist*> (resolveList));
}

void HttpGet::cancel()
{
    cancelled = true;
    if (multi != nullptr)
        curl_multi_wakeup (multiOf (multi));
}

bool HttpGet::headIsAcceptable()
{
    long status = 0;
    curl_off_t announced = -1;   // -1 when the server announced no length
    auto* e = easyOf (easy);
    if (curl_easy_getinfo (e, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
        return false;
    return curl_easy_getinfo (e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK
        && announced <= request.maxAnnouncedBytes;
}

size_t HttpGet::onBody (char* data, size_t size, size_t count, void* user)
{
    auto& self = *static_cast<HttpGet*> (user);
    const size_t n = size * count;
    // The status and the announced length are known once the body begins: a body that would not
    // count is not read. Returning less than n ends the transfer.
    if (! self.headChecked)
    {
        self.headChecked = true;
        self.refused = ! self.headIsAcceptable();
    }
    if (self.cancelled || self.refused || (int64_t) (self.body.getSize() + n) > self.request.maxBodyBytes)
    {
        self.refused = true;
        return 0;
    }
    self.body.append (data, n);
    return n;
}

std::optional<juce::MemoryBlock> HttpGet::perform()
{
    if (multi == nullptr || easy == nullptr || cancelled)
        return std::nullopt;
    auto* m = multiOf (multi);
    auto* e = easyOf (easy);
    if (curl_multi_add_handle (m, e) != CURLM_OK)
        return std::nullopt;

    bool completed = false;
    while (! cancelled)
    {
        int running = 0;
        if (curl_multi_perform (m, &running) != CURLM_OK)
            break;
        if (running == 0)
        {
            int queued = 0;
            const auto* message = curl_multi_info_read (m, &queued);
            completed = message != nullptr && message->msg == CURLMSG_DONE && message->data.result == CURLE_OK;
            break;
        }
        // Until a socket is ready, curl's next time-out is due (its connect and slow-transfer
        // limits) or cancel() wakes it.
        if (curl_multi_poll (m, nullptr, 0, 1000, nullptr) != CURLM_OK)
            break;
    }
   #if LIBCURL_VERSION_NUM >= 0x075700
    curl_off_t lookupUs = 0;
    if (! completed && curl_easy_getinfo (e, CURLINFO_NAMELOOKUP_TIME_T, &lookupUs) == CURLE_OK && lookupUs == 0)
        keepLibcurlLoaded();
   #endif
    curl_multi_remove_handle (m, e);

    // A body-less answer is judged by its head alone.
    if (completed && ! headChecked)
        refused = ! headIsAcceptable();
    if (! completed || cancelled || refused)
        return std::nullopt;
    return std::move (body);
}
} // namespace nolvupdate
