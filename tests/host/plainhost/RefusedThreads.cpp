#include "RefusedThreads.h"

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <pthread.h>

namespace
{
std::atomic<bool> refused { false };

using StartFn = int (*) (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*);

StartFn realStart()
{
    static const auto real = reinterpret_cast<StartFn> (dlsym (RTLD_NEXT, "pthread_create"));
    return real;
}
} // namespace

void plainhost::refuseThreadStarts (bool refuse) noexcept
{
    // Looked up now, while starts still go through: the first refused call must not be the one
    // that pays for dlsym.
    realStart();
    refused.store (refuse);
}

extern "C" __attribute__ ((visibility ("default")))
int pthread_create (pthread_t* thread, const pthread_attr_t* attributes, void* (*body) (void*), void* argument) noexcept
{
    const auto real = realStart();
    if (refused.load() || real == nullptr)
        return EAGAIN;
    return real (thread, attributes, body, argument);
}
