/*
 * Decides from environment variables whether a request goes straight to its site, through an http
 * proxy, or nowhere. forSite checks the exemption list first, then takes the first non-empty proxy
 * variable and hands it to fromAddress, which splits off scheme, credentials, host and port and
 * refuses an address outside the form it accepts. Values come in through the environment callback
 * and nothing is kept between calls. Addresses are only parsed as text, so no name is looked up
 * here.
 */
#include "update/ProxyRoute.h"

#include <arpa/inet.h>

#include <cstdint>
#include <cstdlib>

namespace nolvupdate
{
namespace
{
constexpr int kDefaultProxyPort = 1080;   // libcurl's, for an http proxy named without a port

// ASCII only: the answer never depends on the process locale.
char lower (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }
bool isBlank (char c) { return c == ' ' || c == '\t'; }
bool isDigit (char c) { return c >= '0' && c <= '9'; }
bool isAlpha (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string lowered (std::string s)
{
    for (auto& c : s)
        c = lower (c);
    return s;
}

bool equalIgnoringCase (const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (lower (a[i]) != lower (b[i]))
            return false;
    return true;
}

bool startsWithIgnoringCase (const std::string& s, const char* prefix)
{
    const std::string p (prefix);
    return s.size() >= p.size() && equalIgnoringCase (s.data(), p.data(), p.size());
}

bool isIPv4 (const std::string& s, uint32_t* out = nullptr)
{
    in_addr a {};
    if (inet_pton (AF_INET, s.c_str(), &a) != 1)
        return false;
    if (out != nullptr)
        *out = ntohl (a.s_addr);
    return true;
}

// A host name as DNS spells it: letters, digits, hyphens, underscores and dots, nothing else.
bool isHostName (const std::string& s)
{
    if (s.empty())
        return false;
    for (const char c : s)
        if (! (isAlpha (c) || isDigit (c) || c == '-' || c == '_' || c == '.'))
            return false;
    return true;
}

int hexValue (char c)
{
    if (isDigit (c))
        return c - '0';
    c = lower (c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// %XX decoded; a '%' not followed by two hex digits stays as it is. False on a zero byte.
bool percentDecode (const std::string& in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i)
    {
        // Both digits must lie inside the string: in "%41" at index 0, 0 + 2 < 3 holds and the
        // result is 4 * 16 + 1 = 65, 'A', while "%4" is copied as it stands.
        const int high = in[i] == '%' && i + 2 < in.size() ? hexValue (in[i + 1]) : -1;
        const int low = high >= 0 ? hexValue (in[i + 2]) : -1;
        if (high >= 0 && low >= 0)
        {
            out.push_back ((char) (high * 16 + low));
            i += 2;
        }
        else
        {
            out.push_back (in[i]);
        }
    }
    return out.find ('\0') == std::string::npos;
}

ProxyRoute refused()
{
    ProxyRoute r;
    r.kind = ProxyRoute::Kind::refused;
    return r;
}

// An IPv4 address and an entry "a.b.c.d" or "a.b.c.d/bits"; bits 0 (or none) and 32 mean the
// address itself, more than 32 matches nothing.
bool matchesIPv4Entry (uint32_t site, const std::string& entry)
{
    const auto slash = entry.find ('/');
    // A negative count turns into a huge unsigned one and matches nothing; a suffix that is not a
    // number reads as 0, the address itself.
    const unsigned bits = slash == std::string::npos ? 0u : (unsigned) std::atoi (entry.c_str() + slash + 1);
    uint32_t network = 0;
    if (bits > 32 || ! isIPv4 (entry.substr (0, slash), &network))
        return false;
    if (bits == 0 || bits == 32)
        return site == network;
    const uint32_t mask = 0xffffffffu << (32 - bits);
    return ((site ^ network) & mask) == 0;
}

// A host name and an entry: the name itself, or a name ending in "." and the entry.
bool matchesNameEntry (const std::string& name, size_t nameLength, std::string entry)
{
    if (! entry.empty() && entry.back() == '.')
        entry.pop_back();
    if (! entry.empty() && entry.front() == '.')
        entry.erase (0, 1);
    if (entry.size() == nameLength)
        return equalIgnoringCase (entry.data(), name.data(), nameLength);
    if (entry.size() < nameLength)
        return name[nameLength - entry.size() - 1] == '.'
            && equalIgnoringCase (entry.data(), name.data() + nameLength - entry.size(), entry.size());
    return false;
}
} // namespace

std::string ProxyRoute::proxyUrl() const
{
    const bool v6 = host.find (':') != std::string::npos;
    return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string (port);
}

std::string ProxyRoute::processEnvironment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? std::string (value) : std::string();
}

bool ProxyRoute::isExempt (const std::string& siteHost, const std::string& noProxy)
{
    if (siteHost.empty() || noProxy.empty())
        return false;
    // Only when it is the whole list; inside a longer one "*" is an ordinary entry, not a
    // wildcard.
    if (noProxy == "*")
        return true;

    uint32_t siteAddress = 0;
    const bool byAddress = isIPv4 (siteHost, &siteAddress);
    size_t nameLength = siteHost.size();
    if (! byAddress && siteHost.back() == '.')
        --nameLength;

    // Entries end at a comma or a blank; any run of blanks and commas lies between two entries.
    size_t i = 0;
    while (i < noProxy.size())
    {
        while (i < noProxy.size() && isBlank (noProxy[i]))
            ++i;
        const size_t start = i;
        while (i < noProxy.size() && ! isBlank (noProxy[i]) && noProxy[i] != ',')
            ++i;
        if (i > start)
        {
            const auto entry = noProxy.substr (start, i - start);
            if (byAddress ? matchesIPv4Entry (siteAddress, entry) : matchesNameEntry (siteHost, nameLength, entry))
                return true;
        }
        while (i < noProxy.size() && isBlank (noProxy[i]))
            ++i;
        // Commas are consumed here even when no entry preceded them, so each pass moves on and the
        // loop ends.
        while (i < noProxy.size() && noProxy[i] == ',')
            ++i;
    }
    return false;
}

ProxyRoute ProxyRoute::fromAddress (const std::string& address)
{
    for (const char c : address)
        if (isBlank (c) || (unsigned char) c < 0x20 || (unsigned char) c >= 0x7f)
            return refused();

    // A scheme only when "://" follows a scheme's letters at the very start.
    std::string scheme, rest = address;
    const auto separator = address.find ("://");
    if (separator != std::string::npos && separator > 0 && isAlpha (address[0]))
    {
        bool schemeLetters = true;
        for (size_t i = 0; i < separator; ++i)
            schemeLetters = schemeLetters && (isAlpha (address[i]) || isDigit (address[i])
                                              || address[i] == '+' || address[i] == '-' || address[i] == '.');
        if (schemeLetters)
        {
            scheme = lowered (address.substr (0, separator));
            rest = address.substr (separator + 3);
        }
    }

    // The authority ends where a path, query or fragment begins; the credentials end at its first '@'.
    const auto authority = rest.substr (0, rest.find_first_of ("/?#"));
    // An '@' in a password must be written %40: "u:a@b@host" leaves "b@host" as the host, which
    // isHostName turns down.
    const auto at = authority.find ('@');
    const auto hostPort = at == std::string::npos ? authority : authority.substr (at + 1);

    // Filled in step by step; each failure returns a fresh refused() instead, so no half-read host
    // or credentials get out.
    ProxyRoute r;
    r.kind = Kind::proxy;
    std::string portText;
    if (! hostPort.empty() && hostPort[0] == '[')
    {
        const auto close = hostPort.find (']');
        if (close == std::string::npos)
            return refused();
        // For "[::1]:8080" close is 4: the host is "::1", three characters from index 1, and the
        // port text is "8080".
        r.host = hostPort.substr (1, close - 1);
        in6_addr a {};
        if (inet_pton (AF_INET6, r.host.c_str(), &a) != 1)
            return refused();
        const auto after = hostPort.substr (close + 1);
        if (! after.empty() && after[0] != ':')
            return refused();
        portText = after.empty() ? std::string() : after.substr (1);
    }
    else
    {
        // IPv6 needs the brackets: a bare "::1" splits at its first colon into an empty host and
        // is refused.
        const auto colon = hostPort.find (':');
        r.host = hostPort.substr (0, colon);
        portText = colon == std::string::npos ? std::string() : hostPort.substr (colon + 1);
        if (! isHostName (r.host))
            return refused();
    }

    if (scheme.empty())
    {
        // libcurl's guess for an address without a scheme.
        for (const char* other : { "ftp.", "dict.", "ldap.", "imap.", "smtp.", "pop3." })
            if (startsWithIgnoringCase (r.host, other))
                return refused();
        scheme = "http";
    }
    if (scheme != "http")
        return refused();

    if (portText.empty())
    {
        r.port = kDefaultProxyPort;
    }
    else
    {
        // Five characters hold 65535 and keep atoi from overflowing; leading zeros count, so
        // "000080" is refused.
        if (portText.size() > 5)
            return refused();
        for (const char c : portText)
            if (! isDigit (c))
                return refused();
        r.port = std::atoi (portText.c_str());
        if (r.port < 1 || r.port > 65535)
            return refused();
    }

    if (at != std::string::npos)
    {
        const auto credentials = authority.substr (0, at);
        // Split before decoding, so %3A can put a colon in the user name; later plain colons
        // belong to the password, and without one the password is empty.
        const auto colon = credentials.find (':');
        r.hasCredentials = true;
        if (! percentDecode (credentials.substr (0, colon), r.user)
            || ! percentDecode (colon == std::string::npos ? std::string() : credentials.substr (colon + 1), r.password))
            return refused();
    }
    return r;
}

ProxyRoute ProxyRoute::forSite (const std::string& scheme, const std::string& siteHost, const Environment& environment)
{
    // An empty std::function would throw if called; here it reads as no variables set.
    const auto read = [&environment] (const char* name) { return environment ? environment (name) : std::string(); };

    auto noProxy = read ("no_proxy");
    if (noProxy.empty())
        noProxy = read ("NO_PROXY");
    // An exempt site goes straight even when the proxy variable holds an address that would be
    // refused.
    if (isExempt (siteHost, noProxy))
        return {};

    const auto schemeName = lowered (scheme);
    std::string address = read ((schemeName + "_proxy").c_str());
    if (address.empty() && schemeName != "http")
    {
        std::string upper;
        for (const char c : schemeName + "_proxy")
            upper.push_back (c >= 'a' && c <= 'z' ? (char) (c - 'a' + 'A') : c);
        address = read (upper.c_str());
    }
    if (address.empty())
        address = read ("all_proxy");
    if (address.empty())
        address = read ("ALL_PROXY");
    // The first non-empty variable decides: an unusable https_proxy is refused and all_proxy is
    // not tried in its place.
    return address.empty() ? ProxyRoute {} : fromAddress (address);
}
} // namespace nolvupdate
