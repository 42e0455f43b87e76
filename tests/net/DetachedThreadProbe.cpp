// A small shared object for the detached-thread tests: it starts a detached thread that runs its
// own code until the test lets it go, so the test can unload the object while that thread runs.
#include "update/DetachedThread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

extern "C" __attribute__ ((visibility ("default")))
bool nolvProbeStartThread (std::atomic<bool>* release, std::atomic<long>* threadId)
{
    return nolvupdate::startDetachedThread ("probe", [release, threadId]
    {
        threadId->store ((long) syscall (SYS_gettid));
        while (! release->load())
            usleep (1000);
    });
}
