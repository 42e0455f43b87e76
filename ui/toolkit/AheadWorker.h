#pragma once
// Work done ahead of need on a thread of its own, for the editor's message thread: a list of
// steps run in order until the last is done or the worker is stopped. Stopping is checked between
// steps, so the destructor (stop, then join) waits at most for the step under way. When no thread
// can be had, nothing runs: whoever needs the results makes them itself. Owned and destroyed by
// the message thread; the steps must not touch anything that dies before the worker.
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace nolvui
{
class AheadWorker
{
public:
    using Step = std::function<void()>;

    explicit AheadWorker (std::vector<Step> steps);
    ~AheadWorker();

    // Blocks until every step has run (or none will: stopped, or no thread); for tests and
    // measurements, never the editor.
    void waitUntilDone();

    AheadWorker (const AheadWorker&) = delete;
    AheadWorker& operator= (const AheadWorker&) = delete;

private:
    std::atomic<bool> stopping { false };
    std::thread thread;
};
} // namespace nolvui
