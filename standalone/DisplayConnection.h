#pragma once
#include <juce_core/juce_core.h>

// The Standalone's connection to the X display: whether there is one, and what happens when it
// breaks while the application runs.
//
// Without a display the framework's window constructor crashes (it takes the primary screen's
// area, and there is no screen), so the application asks first. When the connection breaks (the
// X server ends, an SSH session's forwarding closes) Xlib calls its I/O error handler from inside
// the X call that met it. The framework's handler only asks its message loop to stop and
// returns, and Xlib then ends the process itself with exit(1): the framework's shutdown never
// runs, nothing is saved and nothing is said (and static destructors run while the audio thread
// still plays). No X call can be made on a broken connection and the handler may not return, so
// the application saves what it keeps in memory from inside the handler and ends the process
// there. Message thread.
namespace nolvstandalone
{
// Empty when the framework has a connection to an X display; else why not, for a message (which
// display it tried, and where that name came from).
juce::String displayProblem();

// From now on a broken connection calls lost (on the thread whose X call met it: the message
// thread), writes one line on stderr and ends the process at once with exit code 1, without
// running destructors. lost must make no X call, and must allow for the window not being there
// (yet, or any more).
void whenDisplayLost (void (*lost)());
} // namespace nolvstandalone
