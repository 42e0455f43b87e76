/*
 * Runs a callable on a named, detached thread and turns a failed thread start into false.
 */
#include "update/DetachedThread.h"

#include <pthread.h>

#include <string>
#include <system_error>
#include <thread>

namespace nolvupdate
{
bool startDetachedThread (const char* name, std::function<void()> body)
{
    try
    {
        std::thread thread ([name = std::string (name != nullptr ? name : ""), body = std::move (body)]() mutable
        {
            // Linux rejects names over 15 characters, so a longer one is cut rather than lost.
            if (! name.empty())
                pthread_setname_np (pthread_self(), name.substr (0, 15).c_str());
            body();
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
