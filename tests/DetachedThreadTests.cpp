// A detached thread keeps the shared object holding its code loaded for exactly its own life: a
// host that unloads the plug-in while the thread runs (a name lookup that never answers) neither
// pulls the code from under it nor keeps the object for ever. Probed with a small shared object
// (tests/net/DetachedThreadProbe.cpp) loaded and unloaded as a host does.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <dlfcn.h>

#include <atomic>

namespace
{
bool isLoaded (const char* path)
{
    void* handle = dlopen (path, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose (handle);
    return true;
}

bool threadIsGone (long tid)
{
    return ! juce::File ("/proc/self/task/" + juce::String (tid)).exists();
}
} // namespace

TEST (DetachedThread, KeepsItsCodeLoadedUntilItEndsThenLetsItGo)
{
    const char* path = NOLV_DETACHED_PROBE_PATH;
    ASSERT_FALSE (isLoaded (path));
    void* host = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (host, nullptr) << dlerror();
    using Start = bool (*) (std::atomic<bool>*, std::atomic<long>*);
    auto start = reinterpret_cast<Start> (dlsym (host, "nolvProbeStartThread"));
    ASSERT_NE (start, nullptr);

    // Static: they outlive the test should the thread outlive it.
    static std::atomic<bool> release;
    static std::atomic<long> tid;
    release = false;
    tid = 0;
    ASSERT_TRUE (start (&release, &tid));
    for (int i = 0; i < 2000 && tid.load() == 0; ++i)
        juce::Thread::sleep (10);
    ASSERT_NE (tid.load(), 0);

    // The host lets go while the thread still runs in the object's code: the object stays.
    dlclose (host);
    EXPECT_TRUE (isLoaded (path)) << "unloaded under a running thread";

    // The thread ends cleanly (a crash here is code run after it was unmapped).
    release = true;
    for (int i = 0; i < 2000 && ! threadIsGone (tid.load()); ++i)
        juce::Thread::sleep (10);
    ASSERT_TRUE (threadIsGone (tid.load()));

    // Nothing holds it any more: the next unload takes it.
    void* again = dlopen (path, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE (again, nullptr);
    dlclose (again);
    EXPECT_FALSE (isLoaded (path)) << "kept loaded after its thread ended";
}
