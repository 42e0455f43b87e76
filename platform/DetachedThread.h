#pragma once
#include <functional>

namespace nolvplatform
{
// Runs `body` on a new thread that nobody joins, so whoever lets go of the work (the last plug-in
// instance closing on a host thread, maybe under the framework's message lock) never waits for
// it. A host may unload the plug-in while the thread still runs: the VST3 and LV2 binaries are
// linked never to be unmapped (DF_1_NODELETE, set in CMakeLists.txt and checked on the built
// bundles by the host tests), so the thread's code stays where it runs whatever the host does;
// the Standalone is a program, never unloaded.
//
// The body must touch no static object of ours (a process exit may have destroyed them while the
// thread still runs) and reach everything it needs through what it owns. False when no thread
// could be started (body not run, and let go before this returns). Never throws.
bool startDetachedThread (const char* name, std::function<void()> body);
} // namespace nolvplatform
