#include "platform/DetachedThread.h"
#include "platform/ThreadStart.h"

#include <pthread.h>

#include <cstring>

namespace nolvplatform
{
bool startDetachedThread (const char* name, std::function<void()> body)
{
    auto thread = startThread (std::move (body));
    if (! thread.joinable())
        return false;
    // Named from here (at most 15 characters), so the thread itself runs nothing but the body.
    if (name != nullptr && *name != 0)
    {
        char shortName[16] = {};
        std::strncpy (shortName, name, sizeof (shortName) - 1);
        pthread_setname_np (thread.native_handle(), shortName);
    }
    thread.detach();
    return true;
}
} // namespace nolvplatform
