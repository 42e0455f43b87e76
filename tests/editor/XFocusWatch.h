#pragma once
// The X keyboard focus as the server sees it, through connections of their own (kept apart from
// the project's headers: Xlib's macros collide with their names). Every test process of a run
// shares one X server, and any of them may take the focus at any moment. The framework hears of
// a loss only when it next reads its connection, and tells its own listeners later still, once
// for any number of changes: a loss and a return between two looks leave no trace there, while
// keys sent in between went nowhere. The server's own record misses nothing.
#include <memory>

namespace xfocus
{
// Whether a window held the keyboard focus from the moment the watch began: it held it then, and
// the server has reported no focus leaving it since.
class Watch
{
public:
    explicit Watch (void* nativeWindow);
    ~Watch();

    // Asks the server now (a round trip): true while the focus has never left the window.
    bool heldThroughout();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// How long a test should leave the keyboard to others after `disturbed` runs in a row lost it: a
// random time that grows with each loss (up to about 2 s). Tests that take the focus back at once
// take it from each other in step and spoil each other's runs for ever; waits of their own
// length part them.
int backOffMs (int disturbed);

// Another client of the server with a small window of its own, placed away from the tests'
// windows, that takes the keyboard focus as another program's window does and can hand it to any
// window (back to the one it took it from, say).
class OtherClient
{
public:
    OtherClient();
    ~OtherClient();

    // Each returns once the server has moved the focus (and sent its events).
    void takeFocus();
    void giveFocusTo (void* nativeWindow);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace xfocus
