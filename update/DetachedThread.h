#pragma once
#include <functional>

namespace nolvupdate
{
// Runs `body` on a new thread that nobody joins, so whoever lets go of the work (the last plug-in
// instance closing on a host thread, maybe under the framework's message lock) never waits for
// it. The thread keeps the shared object holding this code loaded until its last instruction of
// ours has run: a host that unloads the plug-in meanwhile gets it unloaded at its next unload
// instead of a thread running in freed code.
//
// The body must touch no static object of ours (a process exit may have destroyed them while the
// thread still runs) and reach everything it needs through what it owns. False when no thread
// could be started (body not run).
bool startDetachedThread (const char* name, std::function<void()> body);
} // namespace nolvupdate
