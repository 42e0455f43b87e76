// The framework's X headers only here: Xlib's macros collide with names elsewhere.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "standalone/DisplayConnection.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace nolvstandalone
{
namespace
{
void (*whenLost)() = nullptr;
std::atomic<bool> ending { false };

juce::String displayName()
{
    const char* name = std::getenv ("DISPLAY");
    return name != nullptr ? juce::String (name) : juce::String();
}

int connectionBroken (::Display*)
{
    // A second break met while saving (the handler runs again for any X call) ends at once.
    if (ending.exchange (true))
        ::_exit (1);
    const auto name = displayName();
    std::fprintf (stderr, "%s: the connection to the X display %s was lost; the application saves its settings and ends\n",
                  juce::JUCEApplicationBase::getInstance() != nullptr
                      ? juce::JUCEApplicationBase::getInstance()->getApplicationName().toRawUTF8() : "application",
                  name.isNotEmpty() ? name.quoted().toRawUTF8() : "\":0.0\"");
    if (whenLost != nullptr)
        whenLost();
    ::_exit (1);
}
} // namespace

juce::String displayProblem()
{
#if JUCE_LINUX || JUCE_BSD
    if (juce::XWindowSystem::getInstance()->getDisplay() != nullptr)
        return {};
    // The framework falls back on the first local display when DISPLAY is not set.
    const auto name = displayName();
    if (name.isEmpty())
        return "there is no X display to show its window on: DISPLAY is not set, and no X server answers at \":0.0\"";
    return "cannot open the X display " + name.quoted() + " (from DISPLAY) to show its window: no X server answers there, "
           "or it does not let this user in";
#else
    return {};
#endif
}

void whenDisplayLost (void (*lost)())
{
#if JUCE_LINUX || JUCE_BSD
    whenLost = lost;
    if (auto* x = juce::X11Symbols::getInstance())
        x->xSetIOErrorHandler (connectionBroken);
#else
    juce::ignoreUnused (lost);
#endif
}
} // namespace nolvstandalone
