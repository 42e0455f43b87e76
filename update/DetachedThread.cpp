#include "update/DetachedThread.h"

#include <pthread.h>

#include <string>
#include <system_error>
#include <thread>

namespace nolvupdate
{
namespace
{
// A thread-local object with a destructor makes the C library count a pending destructor against
// the shared object that defines it, and the dynamic loader does not unmap a shared object with
// pending thread-local destructors. The count falls only after the destructor has returned, when
// the thread runs nothing but the C library's own exit path. Touching the object on each detached
// thread first thing therefore holds this code in memory for exactly the thread's life.
struct HoldsLibraryLoaded
{
    bool touched = false;
    ~HoldsLibraryLoaded() { touched = false; }
};
thread_local HoldsLibraryLoaded holdsLibraryLoaded;
} // namespace

bool startDetachedThread (const char* name, std::function<void()> body)
{
    try
    {
        std::thread thread ([name = std::string (name != nullptr ? name : ""), body = std::move (body)]() mutable
        {
            holdsLibraryLoaded.touched = true;
            if (! name.empty())
                pthread_setname_np (pthread_self(), name.substr (0, 15).c_str());
            body();
            body = nullptr;   // its captures go while the library is still held
        });
        thread.detach();
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}
} // namespace nolvupdate
