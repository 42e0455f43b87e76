#pragma once
// X-side helpers for the queued-input test, kept apart from the project's headers (Xlib's macros
// collide with their names).
namespace xqueue
{
// From a second connection, sends a button press (or release) of button 1 at (x, y) in the
// window to the window, then makes the framework's own connection wait for a reply from the
// server: that reads the event into Xlib's queue, where the socket no longer shows it, as a
// pointer query or a sync after painting does in use. True when the event waits there after.
bool sendButtonIntoQueue (void* nativeWindow, int x, int y, bool press);

// Events that wait in the framework's connection's queue (read already, not yet handled).
int queuedEvents();

// A round trip on the framework's connection (a sync), as a repaint makes one: whatever the
// server sent before its reply lands in the queue.
void roundTrip();

// A round trip, then the framework's own reader for the connection until nothing waits: every
// event the server sent before now has been handled (a focus change included). Message thread.
void handleEverythingSent();
} // namespace xqueue
