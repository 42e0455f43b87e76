// Kept apart from JUCE headers: Xlib's macros collide with JUCE names.
// Under Xvfb without a window manager JUCE's X11 code raises harmless errors; Xlib's default
// handler would end the process.
#include <X11/Xlib.h>

static int ignoreXError (Display*, XErrorEvent*) { return 0; }

void nolvInstallQuietXErrorHandler() { XSetErrorHandler (ignoreXError); }
