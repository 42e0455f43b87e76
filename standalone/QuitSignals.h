#pragma once
#include <functional>

// The signals that ask a program to end: SIGTERM (a logout or shutdown through the session or
// service manager, a plain kill), SIGHUP (its terminal closed) and SIGINT (Ctrl+C). By default
// the first two end the process at once, and the settings the Standalone writes only at an
// orderly end (the sound, the audio set-up, the window's place) were lost; the framework's own
// Ctrl+C flag is a plain bool that its loop looks at only when it wakes.
//
// Here each of them asks the application to quit as its close button does. The handler does
// nothing but write one byte to a pipe the message loop watches (async-signal-safe, whatever
// thread the signal lands on, and it wakes the loop at once); the message thread reads it and
// calls quit. The handlers stay for the rest of the process: a second signal during the save at
// the end only adds a byte nobody reads, so the save runs to its end. A signal ignored when the
// program started (nohup ignores SIGHUP) stays ignored. SIGKILL cannot be caught: nothing of the
// run is saved then.
namespace nolvstandalone
{
// Installs the handlers and the message loop's watch; quit is called on the message thread, once
// for each wake-up that found a signal. False when no pipe could be made (the signals then keep
// the actions they had). Message thread, once the message manager exists.
bool quitOnSignals (std::function<void()> quit);
} // namespace nolvstandalone
