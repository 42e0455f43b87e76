// The framework's X headers only here: Xlib's macros collide with names elsewhere.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/toolkit/XQueueWake.h"

bool XQueueWake::wakeIfQueued()
{
    JUCE_ASSERT_MESSAGE_THREAD
#if JUCE_LINUX || JUCE_BSD
    auto* peer = owner.getPeer();
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || windowSystem == nullptr)
        return false;
    auto* display = windowSystem->getDisplay();
    auto* x = juce::X11Symbols::getInstance();
    if (display == nullptr || x == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    // QueuedAlready: what Xlib holds already, without reading the socket or asking the server.
    if (x->xEventsQueued (display, QueuedAlready) <= 0)
        return false;

    if (wakeAtom == 0)
        wakeAtom = (unsigned long) x->xInternAtom (display, "_NOLV_WAKE", False);

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = (::Window) peer->getNativeHandle();
    event.xclient.message_type = (Atom) wakeAtom;
    event.xclient.format = 32;
    // No event mask: the server hands it to the window's creator, this connection.
    x->xSendEvent (display, event.xclient.window, False, NoEventMask, &event);
    x->xFlush (display);
    return true;
#else
    return false;
#endif
}
