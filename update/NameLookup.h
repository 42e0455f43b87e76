#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nolvupdate
{
// A request's cancel, shared by whoever cancels (the message thread) and the thread doing the
// work, which may wait in several places in turn. Each wait registers how to wake it.
class CancelSignal
{
public:
    // Any thread: marks the work cancelled and wakes the wait in progress, if any.
    void cancel();
    bool isCancelled() const noexcept { return cancelled.load(); }

    // Registers how to wake the current wait (run at once when already cancelled); cleared by
    // setWaker ({}) before what it wakes goes away.
    void setWaker (std::function<void()> waker);

private:
    std::atomic<bool> cancelled { false };
    std::mutex lock;
    std::function<void()> wake;   // guarded by lock
};

// Host name lookups for the update check that never hold up their caller.
//
// The system resolver cannot be interrupted: with name servers that stay silent a lookup takes as
// long as the resolver's time-outs add up to (10 to 30 s or more). So the lookup runs on a
// detached thread (startDetachedThread), and the caller waits only for its answer or its own
// cancel, whichever comes first. A cancelled caller walks away; the lookup finishes on its own
// and its answer is dropped. When no thread can be started the caller gets no addresses at once.
//
// At most one lookup is out per process: a caller that finds one still out for the same host
// waits for that one's answer; for another host it gets no addresses at once.
class NameLookup
{
public:
    // Numeric addresses ("192.0.2.7", "2001:db8::1") for the host, or none. Called on the lookup
    // thread; may block for as long as it likes.
    using Resolver = std::vector<std::string> (*) (const std::string& host);

    // The host's addresses, or none when it has none, the lookup failed, another host's lookup is
    // still out or `cancel` fired first. Blocks the calling thread (never the message thread).
    static std::vector<std::string> resolve (const std::string& host, CancelSignal& cancel);

    // The system resolver (getaddrinfo), for TCP, every address family, at most 8 addresses.
    static std::vector<std::string> systemResolver (const std::string& host);

    // Replaces the resolver (tests make it hang); nullptr restores the system's. Returns the one
    // it replaces. A lookup already out keeps the resolver it started with.
    static Resolver setResolver (Resolver);

    // True while a lookup thread is out (still resolving, or finishing after it answered).
    static bool isLookupOut();

    // How many callers found the lookup now out already under way for their host and joined it,
    // the one that started it not counted; 0 when none is out. Lets a test wait until a caller's
    // thread has reached the lookup it means to share.
    static int callersJoined();
};
} // namespace nolvupdate
