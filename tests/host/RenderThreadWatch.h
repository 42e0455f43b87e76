#pragma once
// A render thread that can be watched: every allocation, mutex acquisition and system call made
// on it, by the host harness and by the plug-in it loaded alike, is counted while a job runs.
// Allocations and mutexes (with the places that take them) are counted by this program's own malloc and pthread_mutex_lock (exported,
// so that the plug-in's calls land here too); system calls by a seccomp filter on that thread
// alone, which traps each one, counts it and makes it on the thread's behalf. Linux on x86-64.
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <string>

namespace renderwatch
{
struct Counts
{
    int64_t allocations = 0;
    int64_t locks = 0;
    int64_t syscalls = 0;
    std::string syscallNumbers;   // the first few, for the failure message ("1 1 202")
    std::string firstAllocationStack;   // where the first allocation came from, one frame a line
    std::set<std::string> lockSites;   // where each mutex was taken: "library+0x1234"
    std::map<std::string, std::string> lockSiteFiles;   // each site's library, its full path
};

// False where the watch cannot run (another architecture, or seccomp refused).
bool available();

class WatchedThread
{
public:
    WatchedThread();
    ~WatchedThread();

    // Runs the job on the watched thread and waits for it; what the job did there is counted.
    Counts run (const std::function<void()>& job);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace renderwatch
