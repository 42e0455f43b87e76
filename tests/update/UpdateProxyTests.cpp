// The update check behind a web proxy named in the environment: the variables read as the HTTP
// client reads them (which ones, which case first, the no_proxy forms, the proxy's address), and,
// against a local stand-in proxy (tests/net/connect_proxy.py), the request tunnelled through it with
// the proxy's name the one looked up, credentials for the proxy alone, the site's certificate still
// checked, refusals that fail the check without a request, and closing that never waits for the proxy.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "processor/PluginProcessor.h"
#include "tests/ProcessorProbe.h"
#include "tests/update/UpdateLookupGate.h"
#include "update/ProxyRoute.h"

using nolvupdate::ProxyRoute;
using updatetest::ConnectProxy;
using updatetest::ScratchSettings;
using updatetest::VersionServer;
using Kind = ProxyRoute::Kind;

namespace
{
const char* kindName (Kind k)
{
    return k == Kind::direct ? "direct" : k == Kind::proxy ? "proxy" : "refused";
}
} // namespace

TEST (UpdateProxyRoute, ReadsTheVariablesAsTheHttpClientDoes)
{
    using Vars = std::map<std::string, std::string>;
    struct Row { const char* what; Vars vars; const char* scheme; const char* site; Kind kind; const char* proxyHost; };
    const Row rows[] = {
        { "nothing set", {}, "https", "tolm.example", Kind::direct, "" },
        { "https_proxy", { { "https_proxy", "a.corp:1" } }, "https", "tolm.example", Kind::proxy, "a.corp" },
        { "lower case before upper", { { "https_proxy", "a.corp:1" }, { "HTTPS_PROXY", "b.corp:1" } }, "https", "tolm.example", Kind::proxy, "a.corp" },
        { "HTTPS_PROXY alone", { { "HTTPS_PROXY", "b.corp:1" } }, "https", "tolm.example", Kind::proxy, "b.corp" },
        { "set to nothing is unset", { { "https_proxy", "" }, { "HTTPS_PROXY", "b.corp:1" } }, "https", "tolm.example", Kind::proxy, "b.corp" },
        { "the scheme's before all_proxy", { { "HTTPS_PROXY", "b.corp:1" }, { "all_proxy", "c.corp:1" } }, "https", "tolm.example", Kind::proxy, "b.corp" },
        { "all_proxy before ALL_PROXY", { { "all_proxy", "c.corp:1" }, { "ALL_PROXY", "d.corp:1" } }, "https", "tolm.example", Kind::proxy, "c.corp" },
        { "ALL_PROXY alone", { { "ALL_PROXY", "d.corp:1" } }, "https", "tolm.example", Kind::proxy, "d.corp" },
        { "another scheme's variable", { { "http_proxy", "a.corp:1" } }, "https", "tolm.example", Kind::direct, "" },
        { "http_proxy for http", { { "http_proxy", "a.corp:1" } }, "http", "localhost", Kind::proxy, "a.corp" },
        { "HTTP_PROXY never read", { { "HTTP_PROXY", "b.corp:1" } }, "http", "localhost", Kind::direct, "" },
        { "HTTP_PROXY passed over for ALL_PROXY", { { "HTTP_PROXY", "b.corp:1" }, { "ALL_PROXY", "d.corp:1" } }, "http", "localhost", Kind::proxy, "d.corp" },
        { "an unusable proxy is refused", { { "https_proxy", "socks5h://a.corp:1" } }, "https", "tolm.example", Kind::refused, "" },
        { "an exempt site is not refused", { { "https_proxy", "socks5h://a.corp:1" }, { "no_proxy", "tolm.example" } }, "https", "tolm.example", Kind::direct, "" },
        // no_proxy, then NO_PROXY; its forms.
        { "* alone", { { "https_proxy", "a.corp:1" }, { "no_proxy", "*" } }, "https", "tolm.example", Kind::direct, "" },
        { "* with a blank", { { "https_proxy", "a.corp:1" }, { "no_proxy", " *" } }, "https", "tolm.example", Kind::proxy, "a.corp" },
        { "* in a list", { { "https_proxy", "a.corp:1" }, { "no_proxy", "*,x.example" } }, "https", "tolm.example", Kind::proxy, "a.corp" },
        { "the name", { { "https_proxy", "a.corp:1" }, { "no_proxy", "tolm.example" } }, "https", "tolm.example", Kind::direct, "" },
        { "a name under it", { { "https_proxy", "a.corp:1" }, { "no_proxy", "tolm.example" } }, "https", "www.tolm.example", Kind::direct, "" },
        { "a leading dot", { { "https_proxy", "a.corp:1" }, { "no_proxy", ".tolm.example" } }, "https", "tolm.example", Kind::direct, "" },
        { "case and a trailing dot", { { "https_proxy", "a.corp:1" }, { "no_proxy", "TOLM.Example." } }, "https", "tolm.example", Kind::direct, "" },
        { "a longer name with the same ending", { { "https_proxy", "a.corp:1" }, { "no_proxy", "tolm.example" } }, "https", "mytolm.example", Kind::proxy, "a.corp" },
        { "no wildcards", { { "https_proxy", "a.corp:1" }, { "no_proxy", "*.tolm.example" } }, "https", "www.tolm.example", Kind::proxy, "a.corp" },
        { "an entry with a port", { { "https_proxy", "a.corp:1" }, { "no_proxy", "tolm.example:443" } }, "https", "tolm.example", Kind::proxy, "a.corp" },
        { "commas and blanks", { { "https_proxy", "a.corp:1" }, { "no_proxy", " ,x.example ,, tolm.example," } }, "https", "tolm.example", Kind::direct, "" },
        { "blanks alone", { { "https_proxy", "a.corp:1" }, { "no_proxy", "x.example\ttolm.example" } }, "https", "tolm.example", Kind::direct, "" },
        { "no_proxy before NO_PROXY", { { "https_proxy", "a.corp:1" }, { "no_proxy", "x.example" }, { "NO_PROXY", "tolm.example" } }, "https", "tolm.example", Kind::proxy, "a.corp" },
        { "NO_PROXY when no_proxy is empty", { { "https_proxy", "a.corp:1" }, { "no_proxy", "" }, { "NO_PROXY", "tolm.example" } }, "https", "tolm.example", Kind::direct, "" },
        { "an address", { { "http_proxy", "a.corp:1" }, { "no_proxy", "127.0.0.1" } }, "http", "127.0.0.1", Kind::direct, "" },
        { "a range", { { "http_proxy", "a.corp:1" }, { "no_proxy", "127.0.0.0/8" } }, "http", "127.0.0.1", Kind::direct, "" },
        { "another range", { { "http_proxy", "a.corp:1" }, { "no_proxy", "10.0.0.0/8" } }, "http", "127.0.0.1", Kind::proxy, "a.corp" },
        { "a range too wide", { { "http_proxy", "a.corp:1" }, { "no_proxy", "127.0.0.1/33" } }, "http", "127.0.0.1", Kind::proxy, "a.corp" },
        { "part of an address", { { "http_proxy", "a.corp:1" }, { "no_proxy", "127.0.0" } }, "http", "127.0.0.1", Kind::proxy, "a.corp" },
        { "a name for an address", { { "http_proxy", "a.corp:1" }, { "no_proxy", "localhost" } }, "http", "127.0.0.1", Kind::proxy, "a.corp" },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        const auto route = ProxyRoute::forSite (r.scheme, r.site, updatetest::environmentOf (r.vars));
        EXPECT_STREQ (kindName (route.kind), kindName (r.kind));
        if (r.kind == Kind::proxy)
        {
            EXPECT_EQ (route.host, r.proxyHost);
        }
    }
}

TEST (UpdateProxyRoute, ReadsTheProxysAddressOrRefusesIt)
{
    // A refused row gives only the address and the kind.
    struct Row
    {
        const char* address;
        Kind kind;
        const char* host = nullptr;
        int port = 0;
        const char* url = nullptr;
        bool credentials = false;
        const char* user = nullptr;
        const char* password = nullptr;
    };
    const Row rows[] = {
        { "proxy.corp:3128", Kind::proxy, "proxy.corp", 3128, "http://proxy.corp:3128", false, "", "" },
        { "http://proxy.corp:3128/", Kind::proxy, "proxy.corp", 3128, "http://proxy.corp:3128", false, "", "" },
        { "HTTP://Proxy.Corp:3128/any/path?q#f", Kind::proxy, "Proxy.Corp", 3128, "http://Proxy.Corp:3128", false, "", "" },
        { "proxy.corp", Kind::proxy, "proxy.corp", 1080, "http://proxy.corp:1080", false, "", "" },
        { "http://proxy.corp:", Kind::proxy, "proxy.corp", 1080, "http://proxy.corp:1080", false, "", "" },
        { "http://10.0.0.1:8080", Kind::proxy, "10.0.0.1", 8080, "http://10.0.0.1:8080", false, "", "" },
        { "http://[2001:db8::1]:3128", Kind::proxy, "2001:db8::1", 3128, "http://[2001:db8::1]:3128", false, "", "" },
        { "http://us%40er:p%3Ass@proxy.corp:3128", Kind::proxy, "proxy.corp", 3128, "http://proxy.corp:3128", true, "us@er", "p:ss" },
        { "http://user@proxy.corp:3128", Kind::proxy, "proxy.corp", 3128, "http://proxy.corp:3128", true, "user", "" },
        { "http://%zz:p%@proxy.corp:3128", Kind::proxy, "proxy.corp", 3128, "http://proxy.corp:3128", true, "%zz", "p%" },
        // Kinds of proxy this does not speak, and libcurl's guess of one from a name.
        { "https://proxy.corp:443", Kind::refused },
        { "socks5://proxy.corp:1080", Kind::refused },
        { "socks5h://proxy.corp:1080", Kind::refused },
        { "socks4a://proxy.corp:1080", Kind::refused },
        { "ftp://proxy.corp:21", Kind::refused },
        { "ftp.corp:3128", Kind::refused },
        { "user@IMAP.corp:3128", Kind::refused },
        // Addresses that do not read.
        { "http://proxy.corp:0", Kind::refused },
        { "http://proxy.corp:65536", Kind::refused },
        { "http://proxy.corp:+3128", Kind::refused },
        { "http://proxy.corp:31a", Kind::refused },
        { "http://", Kind::refused },
        { "http://:3128", Kind::refused },
        { "http://pro xy.corp:3128", Kind::refused },
        { " http://proxy.corp:3128", Kind::refused },
        { "http://proxy.corp:3128\n", Kind::refused },
        { "http://pr\xc3\xb8xy.corp:3128", Kind::refused },
        { "http://[2001:db8::1:3128", Kind::refused },
        { "http://[proxy.corp]:3128", Kind::refused },
        { "http://u:p@s:s@proxy.corp:3128", Kind::refused },
        { "http://u%00x:p@proxy.corp:3128", Kind::refused },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.address);
        const auto route = ProxyRoute::fromAddress (r.address);
        EXPECT_STREQ (kindName (route.kind), kindName (r.kind));
        if (r.kind != Kind::proxy)
            continue;
        EXPECT_EQ (route.host, r.host);
        EXPECT_EQ (route.port, r.port);
        EXPECT_EQ (route.proxyUrl(), r.url);
        EXPECT_EQ (route.hasCredentials, r.credentials);
        EXPECT_EQ (route.user, r.user);
        EXPECT_EQ (route.password, r.password);
    }
}

namespace
{
// The gated resolver (UpdateLookupGate.h) for the checks through the stand-in proxy.
class UpdateProxy : public updatetest::GatedLookupTest
{
protected:
    // The variables with "{port}" replaced by the proxy's port.
    static std::map<std::string, std::string> withPort (const std::map<std::string, std::string>& vars, int port)
    {
        std::map<std::string, std::string> result;
        for (const auto& [name, value] : vars)
            result[name] = juce::String (value).replace ("{port}", juce::String (port)).toStdString();
        return result;
    }
};

juce::String basic (const std::string& credentials)
{
    return "Basic " + juce::Base64::toBase64 (credentials.data(), credentials.size());
}
} // namespace

// Where only the proxy's name can be looked up (the site's has no address here), the check goes
// through the proxy; where the environment says otherwise, it does not.
TEST_F (UpdateProxy, TheCheckGoesWhereTheEnvironmentSendsIt)
{
    struct Row
    {
        const char* what;
        std::map<std::string, std::string> vars;
        const char* proxyMode;
        bool httpsSite;
        const char* namesFound;           // the one host the resolver has an address for ("": none)
        bool ok;
        std::vector<std::string> lookedUp;
        size_t connects, siteRequests;
        const char* proxyCredentials;     // sent to the proxy as "user:password"; null: none
    };
    const Row rows[] = {
        { "through the proxy, its name the one looked up", { { "http_proxy", "http://proxy.invalid:{port}" } },
          "tunnel", false, "proxy.invalid", true, { "proxy.invalid" }, 1, 1, nullptr },
        { "a proxy named by its address: nothing looked up", { { "ALL_PROXY", "127.0.0.1:{port}" } },
          "tunnel", false, "", true, {}, 1, 1, nullptr },
        { "credentials to the proxy alone", { { "http_proxy", "http://us%40er:p%3Ass@proxy.invalid:{port}" } },
          "tunnel", false, "proxy.invalid", true, { "proxy.invalid" }, 1, 1, "us@er:p:ss" },
        { "an https site's certificate is checked through the tunnel", { { "https_proxy", "proxy.invalid:{port}" } },
          "tunnel", true, "proxy.invalid", false, { "proxy.invalid" }, 1, 0, nullptr },
        { "no_proxy names the site: straight to it", { { "http_proxy", "proxy.invalid:{port}" }, { "no_proxy", "localhost" } },
          "tunnel", false, "localhost", true, { "localhost" }, 0, 1, nullptr },
        { "the proxy refuses the tunnel", { { "http_proxy", "proxy.invalid:{port}" } },
          "deny", false, "proxy.invalid", false, { "proxy.invalid" }, 1, 0, nullptr },
        { "the proxy's name has no address", { { "http_proxy", "proxy.invalid:{port}" } },
          "tunnel", false, "", false, { "proxy.invalid" }, 0, 0, nullptr },
        { "a proxy the check does not speak: no request at all", { { "http_proxy", "socks5h://127.0.0.1:{port}" } },
          "tunnel", false, "", false, {}, 0, 0, nullptr },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        closeGate();
        openGate ({ "127.0.0.1" }, *r.namesFound != 0 ? r.namesFound : "no host");
        ScratchSettings settings;
        VersionServer site ("ok", r.httpsSite);
        ConnectProxy proxy (r.proxyMode);
        ASSERT_TRUE (site.running() && proxy.running());
        const auto siteHost = juce::String (r.httpsSite ? "127.0.0.1:" : "localhost:") + juce::String (site.getPort());
        ASSERT_TRUE (nolvupdate::UpdateChecker::setSiteUrlPrefix ((r.httpsSite ? "https://" : "http://") + siteHost));

        nolvupdate::UpdateChecker checker;
        auto tuning = updatetest::testTuning();
        tuning.environment = updatetest::environmentOf (withPort (r.vars, proxy.getPort()));
        checker.setTuning (tuning);
        std::optional<bool> answer;
        checker.checkNow ([&] (bool ok) { answer = ok; });
        ASSERT_TRUE (updatetest::pumpUntil ([&] { return answer.has_value(); }));

        EXPECT_EQ (answer, std::optional<bool> (r.ok));
        EXPECT_EQ (hosts(), r.lookedUp);
        const auto connects = proxy.requests();
        ASSERT_EQ (connects.size(), r.connects);
        for (const auto& c : connects)
        {
            EXPECT_EQ (c.method, "CONNECT");
            EXPECT_EQ (c.target, siteHost);   // the site as it is named: the proxy looks it up
            EXPECT_EQ (c.value ("Proxy-Authorization"), r.proxyCredentials != nullptr ? basic (r.proxyCredentials) : juce::String());
        }
        const auto requests = site.requests();
        ASSERT_EQ (requests.size(), r.siteRequests);
        for (const auto& q : requests)
        {
            EXPECT_EQ (q.target, "/version.json");
            EXPECT_EQ (q.count ("Proxy-Authorization"), 0);
        }
        ASSERT_TRUE (updatetest::pumpUntil ([] { return ! nolvupdate::NameLookup::isLookupOut(); }));
    }
}

// The last instance closed while the proxy holds the CONNECT and never answers it. As with a
// stalled handshake, the connect time-out is made long (30 s): closing must not wait for it. The
// watch's cap (10 s) only tells the two apart; the close itself takes milliseconds.
TEST_F (UpdateProxy, ClosingWhileTheProxyNeverAnswersDoesNotWait)
{
    ScratchSettings settings;
    ConnectProxy proxy ("hang");
    ASSERT_TRUE (proxy.running());
    ASSERT_TRUE (nolvupdate::UpdateChecker::setSiteUrlPrefix ("http://localhost:9"));

    auto plugin = std::make_unique<nolvprocessor::NolvBassSynthAudioProcessor>();
    ASSERT_EQ (ProcessorProbe::updates (*plugin).getReferenceCount(), 1);
    auto tuning = updatetest::testTuning (120000);
    tuning.connectTimeoutMs = 30000;
    tuning.environment = updatetest::environmentOf ({ { "http_proxy", "127.0.0.1:" + std::to_string (proxy.getPort()) } });
    plugin->updateChecker().setTuning (tuning);
    bool called = false;
    plugin->updateChecker().checkNow ([&] (bool) { called = true; });
    ASSERT_TRUE (updatetest::pumpUntil ([&] { return proxy.requests().size() == 1; }));

    std::promise<void> closed;
    std::future<bool> closedInTime = std::async (std::launch::async, [done = closed.get_future()]
    {
        return done.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    });
    const auto t0 = juce::Time::getMillisecondCounterHiRes();
    plugin.reset();
    const auto closeMs = juce::Time::getMillisecondCounterHiRes() - t0;
    closed.set_value();
    RecordProperty ("close_ms", juce::String (closeMs, 0).toStdString());
    EXPECT_TRUE (closedInTime.get()) << "closing waited " << closeMs << " ms for the proxy";

    updatetest::pumpFor (200);   // anything the thread posted finds no checker
    EXPECT_FALSE (called);
    EXPECT_TRUE (hosts().empty());
}
