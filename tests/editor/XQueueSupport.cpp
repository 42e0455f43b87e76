// Places input in the event queue of JUCE's X connection, and counts or drains what waits there.
// sendButtonIntoQueue sends from a second connection and then syncs JUCE's own, which reads the
// event without handling it; handleEverythingSent also syncs, but then runs JUCE's reader on the
// queue. Without a JUCE display the functions do nothing, returning 0 or false where they return a
// value.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/XConnection.h"
#include "tests/editor/XQueueSupport.h"

// The run loop's entry for a descriptor's callback, the framework's reader for the connection.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace xqueue
{
int queuedEvents()
{
    auto* ws = juce::XWindowSystem::getInstanceWithoutCreating();
    if (ws == nullptr || ws->getDisplay() == nullptr)
        return 0;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // QueuedAlready counts only what Xlib has already read and does not touch the socket, so
    // asking does not change the state being tested.
    return XEventsQueued (ws->getDisplay(), QueuedAlready);
}

void roundTrip()
{
    auto* ws = juce::XWindowSystem::getInstanceWithoutCreating();
    if (ws == nullptr || ws->getDisplay() == nullptr)
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XSync (ws->getDisplay(), False);
}

void handleEverythingSent()
{
    auto* ws = juce::XWindowSystem::getInstanceWithoutCreating();
    if (ws == nullptr || ws->getDisplay() == nullptr)
        return;
    int connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XSync (ws->getDisplay(), False);
        connection = XConnectionNumber (ws->getDisplay());
    }
    // The limit of 100 rounds keeps a steady stream of new events from holding the caller here, so
    // the queue may still hold some on return.
    for (int rounds = 0; rounds < 100 && queuedEvents() > 0; ++rounds)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
}

bool sendButtonIntoQueue (void* nativeWindow, int x, int y, bool press)
{
    auto* ws = juce::XWindowSystem::getInstanceWithoutCreating();
    if (ws == nullptr || ws->getDisplay() == nullptr)
        return false;
    Display* other = xconnection::open();
    if (other == nullptr)
        return false;

    const auto window = (::Window) nativeWindow;
    XEvent e {};
    e.xbutton.type = press ? ButtonPress : ButtonRelease;
    e.xbutton.display = other;
    e.xbutton.window = window;
    e.xbutton.root = DefaultRootWindow (other);
    e.xbutton.subwindow = 0;
    e.xbutton.time = CurrentTime;
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.same_screen = True;
    e.xbutton.button = Button1;
    // X reports the buttons as they were just before the event: none down for the press, button 1
    // down for its release.
    e.xbutton.state = press ? 0 : Button1Mask;
    XSendEvent (other, window, False, press ? ButtonPressMask : ButtonReleaseMask, &e);
    // Once this returns the server has handled the send: the event is on its way to the
    // framework's connection, ahead of any reply asked for from now on.
    XSync (other, False);
    XCloseDisplay (other);

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XSync (ws->getDisplay(), False);
    return XEventsQueued (ws->getDisplay(), QueuedAlready) > 0;
}
} // namespace xqueue
