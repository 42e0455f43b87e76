#pragma once
// Starting a thread without a failure ever throwing. At a thread limit (pthread_create gives
// EAGAIN) std::thread throws std::system_error, and a thread started from a constructor, a
// destructor or a host's callback would hand the host a terminate. Every thread the plug-in
// starts goes through startThread, which answers a failure with a thread that is not joinable;
// the caller then does the work another way or goes without it.
//
// ThreadStartsRefused makes every start fail as a thread limit would, while it lives: tests
// reach each starter's fallback with it. In the plug-in it is never made, and a start costs one
// relaxed load more.
#include <atomic>
#include <thread>
#include <utility>

namespace nolvplatform
{
namespace detail
{
// Starts refused by ThreadStartsRefused objects alive now.
inline std::atomic<int> threadStartsRefused { 0 };
} // namespace detail

// A thread running body, or one that is not joinable when none could be started (body not run).
// Any thread.
template <typename Body>
std::thread startThread (Body&& body) noexcept
{
    if (detail::threadStartsRefused.load (std::memory_order_relaxed) > 0)
        return {};
    try
    {
        return std::thread (std::forward<Body> (body));
    }
    catch (...)
    {
        // std::system_error at a thread limit; std::bad_alloc for the thread's own record.
        return {};
    }
}

// While one lives, every startThread fails, on every thread. For tests.
class ThreadStartsRefused
{
public:
    ThreadStartsRefused() noexcept { detail::threadStartsRefused.fetch_add (1); }
    ~ThreadStartsRefused() { detail::threadStartsRefused.fetch_sub (1); }
    ThreadStartsRefused (const ThreadStartsRefused&) = delete;
    ThreadStartsRefused& operator= (const ThreadStartsRefused&) = delete;
};
} // namespace nolvplatform
