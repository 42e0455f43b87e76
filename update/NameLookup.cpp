/*
 * Resolves a host name on a detached thread while the caller sleeps on a condition variable, which
 * either the answer or the caller's own cancel signal ends. A process-wide registry holds the one
 * lookup out; callers for the same host share its Pending, which shared pointers keep alive after
 * a caller walks away. A cancel signal's lock is held while a Pending's is taken, so setWaker must
 * not be called with the Pending locked.
 */
#include "update/NameLookup.h"
#include "platform/DetachedThread.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>

namespace nolvupdate
{
void CancelSignal::cancel()
{
    // Set before the lock is taken: a waker registered earlier is run here, and one registered
    // later finds the flag set and is run by setWaker, so no cancel slips between the two.
    cancelled = true;
    const std::lock_guard<std::mutex> guard (lock);
    // Runs under the lock, so a waker must not call back into this signal's cancel or setWaker.
    if (wake)
        wake();
}

void CancelSignal::setWaker (std::function<void()> waker)
{
    const std::lock_guard<std::mutex> guard (lock);
    wake = std::move (waker);
    if (wake && cancelled)
        wake();
}

namespace
{
constexpr size_t kMaxAddresses = 8;

// One lookup, shared by its thread and every caller waiting for it.
struct Pending
{
    explicit Pending (std::string h) : host (std::move (h)) {}
    const std::string host;
    int joined = 0;                         // guarded by the registry's lock
    std::mutex lock;
    std::condition_variable answered;
    bool finished = false;                  // guarded by lock
    std::vector<std::string> addresses;     // guarded by lock
};

// The lookup out, if any. Made once and never destroyed: a lookup thread still out when the
// process exits reaches it after static objects are gone.
struct Registry
{
    std::mutex lock;
    std::shared_ptr<Pending> out;           // guarded by lock
};

Registry& registry()
{
    static Registry* const r = new Registry();
    return *r;
}

std::atomic<NameLookup::Resolver> resolverInUse { nullptr };
} // namespace

std::vector<std::string> NameLookup::systemResolver (const std::string& host)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type getaddrinfo repeats each address for stream, datagram and raw.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    if (getaddrinfo (host.c_str(), nullptr, &hints, &list) != 0)
        return {};

    std::vector<std::string> result;
    for (auto* a = list; a != nullptr && result.size() < kMaxAddresses; a = a->ai_next)
    {
        char text[NI_MAXHOST] = {};
        if (getnameinfo (a->ai_addr, a->ai_addrlen, text, sizeof (text), nullptr, 0, NI_NUMERICHOST) == 0
            && std::find (result.begin(), result.end(), text) == result.end())
            result.emplace_back (text);
    }
    freeaddrinfo (list);
    return result;
}

NameLookup::Resolver NameLookup::setResolver (Resolver r)
{
    return resolverInUse.exchange (r);
}

bool NameLookup::isLookupOut()
{
    auto& reg = registry();
    const std::lock_guard<std::mutex> guard (reg.lock);
    return reg.out != nullptr;
}

int NameLookup::callersJoined()
{
    auto& reg = registry();
    const std::lock_guard<std::mutex> guard (reg.lock);
    return reg.out != nullptr ? reg.out->joined : 0;
}

std::vector<std::string> NameLookup::resolve (const std::string& host, CancelSignal& cancel)
{
    if (host.empty() || cancel.isCancelled())
        return {};

    std::shared_ptr<Pending> pending;
    {
        auto& reg = registry();
        const std::lock_guard<std::mutex> guard (reg.lock);
        if (reg.out != nullptr)
        {
            if (reg.out->host != host)
                return {};   // one lookup out per process
            pending = reg.out;
            ++pending->joined;
        }
        else
        {
            pending = std::make_shared<Pending> (host);
            auto* resolver = resolverInUse.load();
            if (resolver == nullptr)
                resolver = &NameLookup::systemResolver;
            // Started under the registry's lock: the thread needs that lock to clear `out`, so
            // even an instant answer cannot clear it before it is set below, which would leave a
            // finished lookup registered for good.
            const bool started = nolvplatform::startDetachedThread ("Nolv Bass lookup", [pending, resolver, &reg]
            {
                auto found = resolver (pending->host);
                // A replaced resolver need not keep to the limit.
                if (found.size() > kMaxAddresses)
                    found.resize (kMaxAddresses);
                {
                    const std::lock_guard<std::mutex> g (pending->lock);
                    pending->addresses = std::move (found);
                    pending->finished = true;
                }
                pending->answered.notify_all();
                const std::lock_guard<std::mutex> g (reg.lock);
                if (reg.out == pending)
                    reg.out.reset();
            });
            if (! started)
                return {};
            reg.out = pending;
        }
    }

    cancel.setWaker ([pending]
    {
        // Locking before notifying keeps the wake from falling between the wait's check of its
        // condition and its sleep, where it would be lost.
        const std::lock_guard<std::mutex> g (pending->lock);
        pending->answered.notify_all();
    });
    std::vector<std::string> result;
    {
        std::unique_lock<std::mutex> g (pending->lock);
        pending->answered.wait (g, [&] { return pending->finished || cancel.isCancelled(); });
        // A cancel wins over an answer that arrived at the same time.
        if (pending->finished && ! cancel.isCancelled())
            result = pending->addresses;
    }
    cancel.setWaker ({});
    return result;
}
} // namespace nolvupdate
