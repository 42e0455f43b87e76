#pragma once
#include <functional>
#include <string>

namespace nolvupdate
{
// How the update check's request reaches the site: straight to it, or through the web proxy the
// environment names. Where only a proxy reaches outside names (many offices), the site's own name
// cannot be looked up here at all; the proxy's name is then the one looked up, and the proxy
// looks up the site's.
//
// The environment is read as libcurl reads it, so the check goes where the user's other tools go:
// - The proxy: `<scheme>_proxy` for the site's scheme, then the same in upper case
//   (`https_proxy`, then `HTTPS_PROXY`), except that `HTTP_PROXY` is never read (a web server's
//   CGI environment sets it from a request's "Proxy:" header); then `all_proxy`, `ALL_PROXY`.
//   A variable set to nothing counts as unset.
// - `no_proxy`, else `NO_PROXY`, read first: "*" alone sends every site straight; otherwise a list
//   separated by commas or blanks, each entry a host name that matches itself and every name
//   ending in "." and it (case ignored, a leading and a trailing dot ignored: "example.com" and
//   ".example.com" both match "www.example.com", neither matches "myexample.com"), or, for a site
//   named by an IPv4 address, an address or a CIDR range ("10.0.0.0/8"). Ports are not part of the
//   rule: an entry with one ("example.com:443") matches nothing.
// - The proxy's address: "[http://][user[:password]@]host[:port][/anything]", case ignored in the
//   scheme, the user and password percent-decoded, port 1080 when none is given.
//
// Only a plain http proxy is used, and always through a CONNECT tunnel: TLS and the certificate
// check run end to end with the site, and the proxy learns only the site's name and port.
// Anything else is refused: an https:// or SOCKS proxy or any other scheme (including the one
// libcurl guesses for an address without one that starts "ftp.", "dict.", "ldap.", "imap.",
// "smtp." or "pop3."), and an address that does not read as above (a blank, a control or any
// byte outside ASCII, an empty or foreign host name, a port outside 1..65535, a zero byte in the
// decoded credentials: libcurl itself then goes straight to the site, past the proxy). A refused
// route fails the check without a request: never straight past a proxy the user set, never
// through something the check does not speak.
struct ProxyRoute
{
    enum class Kind { direct, proxy, refused };

    Kind kind = Kind::direct;
    std::string host;               // the proxy's name or numeric address (IPv6 without brackets)
    int port = 0;
    bool hasCredentials = false;    // the proxy's user and password, sent to it alone
    std::string user, password;     // decoded; never written to any log

    // "http://host:port" for the HTTP client; never with the credentials.
    std::string proxyUrl() const;

    // A variable's value, empty when it is unset.
    using Environment = std::function<std::string (const char* name)>;
    static std::string processEnvironment (const char* name);

    // The route to a site ("http" or "https", and its host as the URL names it: a name or an IPv4
    // address). Called on the thread that makes the request (the message thread), never while it
    // is under way.
    static ProxyRoute forSite (const std::string& scheme, const std::string& siteHost, const Environment&);

    // The proxy address alone, as read from a variable.
    static ProxyRoute fromAddress (const std::string& address);

    // True when the no_proxy list sends the site straight.
    static bool isExempt (const std::string& siteHost, const std::string& noProxy);
};
} // namespace nolvupdate
