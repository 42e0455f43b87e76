/*
 * Reads the keyboard focus from the X server itself, over a connection that each watch or client
 * opens for itself and closes in its destructor. A Watch selects focus events, looks once at where
 * the focus is, and later combines the queued FocusOut events with a second look, so a loss
 * followed by a return still counts as a loss. OtherClient can cause such losses by moving the
 * focus over its own connection. When no display opens, a watch answers false and a client does
 * nothing.
 */
#include "tests/XConnection.h"
#include "tests/editor/XFocusWatch.h"

#include <algorithm>
#include <random>

namespace
{
// Whether the focus is in the window (on it or on a window inside it).
bool focusIsIn (Display* display, ::Window window)
{
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus (display, &focus, &revert);
    // Climbs from the focused window towards the root, at most 32 levels, because the focus may
    // sit on a descendant of the watched window. None and PointerRoot are not real windows, so
    // either ends the climb.
    for (int depth = 0; depth < 32 && focus != None && focus != PointerRoot; ++depth)
    {
        if (focus == window)
            return true;
        ::Window root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree (display, focus, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        if (focus == root)
            return false;
        focus = parent;
    }
    return false;
}
} // namespace

namespace xfocus
{
struct Watch::Impl
{
    Display* display = nullptr;
    ::Window window = None;
    // Once this is false no later check sets it again: a lost hold is final for this watch.
    bool held = false;
};

Watch::Watch (void* nativeWindow) : impl (std::make_unique<Impl>())
{
    impl->window = (::Window) nativeWindow;
    impl->display = xconnection::open();
    if (impl->display == nullptr || impl->window == None)
        return;
    // Selected before the first look: any change after that look is reported to this connection.
    XSelectInput (impl->display, impl->window, FocusChangeMask);
    XSync (impl->display, False);
    impl->held = focusIsIn (impl->display, impl->window);
}

Watch::~Watch()
{
    if (impl->display != nullptr)
        XCloseDisplay (impl->display);
}

bool Watch::heldThroughout()
{
    if (impl->display == nullptr || ! impl->held)
        return false;
    // After the sync, every event the server sent before it waits in this connection's queue.
    XSync (impl->display, False);
    XEvent event;
    while (XCheckTypedWindowEvent (impl->display, impl->window, FocusOut, &event))
        if (event.xfocus.detail != NotifyInferior)   // into a window inside it: still held
            impl->held = false;
    impl->held = impl->held && focusIsIn (impl->display, impl->window);
    return impl->held;
}

int backOffMs (int disturbed)
{
    static std::mt19937 random { std::random_device {}() };
    const int most = 100 << std::clamp (disturbed, 0, 4);   // 100 ms to 1.6 s
    // With disturbed = 2, most is 400, so the draw is 100 to 400 and the wait 150 to 450 ms. From
    // 4 on it stays at 450 to 1650 ms.
    return std::uniform_int_distribution<int> (most / 4, most) (random) + 50;
}

struct OtherClient::Impl
{
    Display* display = nullptr;
    ::Window window = None;
};

OtherClient::OtherClient() : impl (std::make_unique<Impl>())
{
    impl->display = xconnection::open();
    if (impl->display == nullptr)
        return;
    const auto root = DefaultRootWindow (impl->display);
    // On a screen 1920 wide x is 1896, so the 16-pixel window ends 8 pixels short of the edge.
    const int x = DisplayWidth (impl->display, DefaultScreen (impl->display)) - 24;
    const int y = DisplayHeight (impl->display, DefaultScreen (impl->display)) - 24;
    impl->window = XCreateSimpleWindow (impl->display, root, x, y, 16, 16, 0, 0, 0);
    XMapWindow (impl->display, impl->window);
    XSync (impl->display, False);
}

OtherClient::~OtherClient()
{
    if (impl->display == nullptr)
        return;
    if (impl->window != None)
        XDestroyWindow (impl->display, impl->window);
    XCloseDisplay (impl->display);
}

void OtherClient::takeFocus()
{
    giveFocusTo ((void*) impl->window);
}

void OtherClient::giveFocusTo (void* nativeWindow)
{
    if (impl->display == nullptr || nativeWindow == nullptr)
        return;
    XSetInputFocus (impl->display, (::Window) nativeWindow, RevertToParent, CurrentTime);
    XSync (impl->display, False);
}
} // namespace xfocus
