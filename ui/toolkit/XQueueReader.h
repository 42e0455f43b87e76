#pragma once
// Keeps input from waiting in the X connection's own queue. The framework reads X events only
// when the connection's socket is readable; any call that waits for the server's reply (a pointer
// query, a sync after painting) reads the events that arrive before that reply into Xlib's queue,
// where the socket no longer shows them. A click or key press that lands there waits for the next
// event the server happens to send: a key pressed on the on-screen keyboard with the pointer still
// sounds only when it is let go (press and release together, a blip), a typed letter appears when
// the next one is typed. On a busy machine the window for this is wide, since the process can
// lose the processor between sending a request and reading its reply.
//
// The editor's poll asks it, at the end of every tick (33 ms), to look at the length of that
// queue (no round trip); when events wait there, it runs the framework's own reader for the
// connection, which takes everything queued, in order. It has no timer of its own: one more
// every 10 ms cost an idle editor half a percent of a core. Message thread only; does nothing
// where there is no X display or the editor has no window.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nolvui
{
class XQueueReader
{
public:
    // The window's own component: nothing is read while it has no native window.
    explicit XQueueReader (juce::Component& windowOwner) : owner (windowOwner) {}

    // Whether events were waiting in the queue (then they were handed on). Call it last in a
    // callback: the input it hands on may do anything.
    bool readIfQueued();

private:
    juce::Component& owner;

    JUCE_DECLARE_NON_COPYABLE (XQueueReader)
};
} // namespace nolvui
