#pragma once
#include <juce_core/juce_core.h>

// The HTTP client's cookie store, for requests that must carry no cookie and leave none behind.
namespace nolvplatform
{
// Deletes every cookie the HTTP client keeps for the address. On Linux there is nothing to
// delete: the update check's libcurl requests (update/HttpGet) switch on no cookie engine (no
// cookie file, no cookie jar, a fresh handle per request), so a cookie a server sets is never
// stored or sent back.
void forgetCookiesFor (const juce::String& url);
} // namespace nolvplatform
