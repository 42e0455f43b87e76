// The framework's X headers only here: Xlib's macros collide with names elsewhere.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/toolkit/XQueueReader.h"

#if JUCE_LINUX || JUCE_BSD
 // The run loop's entry for a descriptor's callback (what a plug-in wrapper calls for its host).
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace nolvui
{
bool XQueueReader::readIfQueued()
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

    int connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // QueuedAlready: what Xlib holds already, without reading the socket or asking the server.
        if (x->xEventsQueued (display, QueuedAlready) <= 0)
            return false;
        connection = x->xConnectionNumber (display);
    }

    // The framework's own reader for the connection, called as the event loop calls it when the
    // socket turns readable: it takes every event Xlib holds or the socket has, in order. (Making
    // the socket readable instead, by a message sent to the window, is not enough: a round trip
    // before the loop looks at the socket reads that message into the queue as well.) Called
    // last in the tick: the input it hands on may do anything.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
    return true;
#else
    return false;
#endif
}
} // namespace nolvui
