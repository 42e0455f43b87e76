// The X screen as a user sees it: grabs of the root window and clicks through XTest, for editors
// that live in a plug-in's own native window (a host-side component snapshot shows none of it).
// Kept apart from JUCE headers: Xlib's macros collide with JUCE names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <vector>

#include "tests/XConnection.h"
#include "tests/host/XScreen.h"

namespace
{
// One connection for the process, opened when first needed (patiently: see XConnection.h) and
// kept: a connection per look would ask a busy server for hundreds, each of which it may refuse.
struct Connection
{
    Display* display = shared();
    bool owned = false;

    Connection() = default;
    // A display of another server, opened by the caller and closed here; none means the shared one.
    explicit Connection (Display* d) : display (d != nullptr ? d : shared()), owned (d != nullptr) {}
    ~Connection()
    {
        if (owned)
            XCloseDisplay (display);
    }
    Connection (const Connection&) = delete;
    Connection& operator= (const Connection&) = delete;

    static Display* shared()
    {
        static Display* kept = nullptr;
        if (kept == nullptr)
            kept = xconnection::open();
        return kept;
    }
};

int shiftOf (unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
} // namespace

namespace xscreen
{
bool grab (int x, int y, int w, int h, std::vector<uint32_t>& argb)
{
    Connection c;
    if (c.display == nullptr)
        return false;
    XImage* image = XGetImage (c.display, DefaultRootWindow (c.display), x, y, (unsigned) w, (unsigned) h, AllPlanes,
                               ZPixmap);
    if (image == nullptr)
        return false;
    const int rs = shiftOf (image->red_mask), gs = shiftOf (image->green_mask), bs = shiftOf (image->blue_mask);
    argb.assign ((size_t) w * (size_t) h, 0);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
        {
            const auto p = XGetPixel (image, col, row);
            const auto r = (uint32_t) ((p & image->red_mask) >> rs) & 0xff;
            const auto g = (uint32_t) ((p & image->green_mask) >> gs) & 0xff;
            const auto b = (uint32_t) ((p & image->blue_mask) >> bs) & 0xff;
            argb[(size_t) row * (size_t) w + (size_t) col] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    XDestroyImage (image);
    return true;
}

Size screenSize()
{
    Connection c;
    if (c.display == nullptr)
        return {};
    return { DisplayWidth (c.display, DefaultScreen (c.display)), DisplayHeight (c.display, DefaultScreen (c.display)) };
}

bool moveTo (int x, int y)
{
    Connection c;
    if (c.display == nullptr)
        return false;
    XTestFakeMotionEvent (c.display, -1, x, y, CurrentTime);
    XSync (c.display, False);
    return true;
}

bool button (bool down)
{
    Connection c;
    if (c.display == nullptr)
        return false;
    XTestFakeButtonEvent (c.display, 1, down ? True : False, CurrentTime);
    XSync (c.display, False);
    return true;
}

namespace
{
std::vector<xscreen::Window> listWindows (Display* display)
{
    std::vector<xscreen::Window> found;
    Connection c (display);
    if (c.display == nullptr)
        return found;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree (c.display, DefaultRootWindow (c.display), &root, &parent, &children, &count) == 0)
        return found;
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes a;
        if (XGetWindowAttributes (c.display, children[i], &a) != 0 && a.map_state == IsViewable)
        {
            // The name's bytes as they are (the framework sets it as UTF-8, which XFetchName refuses).
            XTextProperty name {};
            std::string text;
            if (XGetWMName (c.display, children[i], &name) != 0 && name.value != nullptr)
            {
                text.assign (reinterpret_cast<const char*> (name.value), name.nitems);
                XFree (name.value);
            }
            found.push_back ({ a.x, a.y, a.width, a.height, text });
        }
    }
    if (children != nullptr)
        XFree (children);
    return found;
}
} // namespace

std::vector<Window> topLevelWindows() { return listWindows (nullptr); }

std::vector<Window> topLevelWindowsOn (const std::string& display, const unsigned char* cookie)
{
    // The cookie stands in for the authority file for this one connection.
    char protocol[] = "MIT-MAGIC-COOKIE-1";
    XSetAuthorization (protocol, (int) sizeof (protocol) - 1, reinterpret_cast<char*> (const_cast<unsigned char*> (cookie)), 16);
    auto* d = XOpenDisplay (display.c_str());
    XSetAuthorization (nullptr, 0, nullptr, 0);
    if (d == nullptr)
        return {};
    return listWindows (d);
}
} // namespace xscreen
