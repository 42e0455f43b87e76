#pragma once
// A connection to the X server for the tests' own looks at the screen (Xlib only: its macros
// collide with JUCE names, so this goes into translation units of their own).
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace xconnection
{
// XOpenDisplay, tried again for up to 10 s. A busy server turns connections away now and then
// (the connect fails with EAGAIN: measured about one in 1500 while a Standalone started and
// another was killed beside it); one failed open would read as an empty screen or a lost click.
inline Display* open()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return nullptr;
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    for (;;)
    {
        if (auto* display = XOpenDisplay (nullptr))
            return display;
        if (std::chrono::steady_clock::now() > giveUpAt)
            return nullptr;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}
} // namespace xconnection
