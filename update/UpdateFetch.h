#pragma once
#include <juce_core/juce_core.h>

#include <mutex>
#include <optional>

#include "update/HttpGet.h"
#include "update/UpdateChecker.h"

// One fetch of the version file, on its own thread. It reaches the checker only through the weak
// reference carried by the message that hands the result back, so a checker destroyed meanwhile
// is never touched.
//
// The request's lifetime is guarded: the checker's time-out and destructor cancel the live request
// under `lock`, and the thread clears `liveStream` under `lock` before it destroys the request, so
// a request is never cancelled after it is gone. A cancel wakes the request at once wherever it
// waits (connecting, in the TLS handshake, reading), so the thread ends without waiting for the
// network and whoever waits for the thread (the checker's destructor) waits for no time-out.
class UpdateChecker::Fetch : public juce::Thread
{
public:
    // url: the version file's address, taken on the message thread when the fetch was made.
    Fetch (UpdateChecker& owner, juce::String url, int connectTimeoutMs);
    ~Fetch() override;

    // The time-out and the checker's destructor (message thread): asks the thread to exit, marks
    // the fetch cancelled and cancels the request if one is live, which makes a pending connect,
    // handshake or read return at once. The thread then reports no body.
    void cancel();

    // "NolvBass/<version> (<platform>)": the product, its version and the platform it runs on.
    static juce::String userAgent();

private:
    void run() override;
    std::optional<juce::String> download();

    const juce::WeakReference<UpdateChecker> owner;
    std::mutex lock;
    HttpGet* liveStream = nullptr;                // guarded by lock
    bool cancelled = false;                       // guarded by lock
    const juce::String url;
    const int connectTimeoutMs;

    JUCE_DECLARE_NON_COPYABLE (Fetch)
};
