#include "standalone/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace nolvstandalone
{
namespace
{
// The pipe's writing end, for the handler; set before any handler is installed, never closed (a
// write to a pipe without a reader would raise SIGPIPE).
volatile std::sig_atomic_t wakeUpEnd = -1;

void onQuitSignal (int)
{
    const int saved = errno;
    const char byte = 'q';
    // Non-blocking: a full pipe already holds a wake-up, and the byte is not needed.
    [[maybe_unused]] const auto written = ::write (wakeUpEnd, &byte, 1);
    errno = saved;
}
} // namespace

bool quitOnSignals (std::function<void()> quit)
{
    int ends[2] = { -1, -1 };
    if (wakeUpEnd >= 0 || ::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    wakeUpEnd = ends[1];

    juce::LinuxEventLoop::registerFdCallback (ends[0], [quit = std::move (quit)] (int fd) {
        char bytes[64];
        while (::read (fd, bytes, sizeof (bytes)) > 0) {}
        quit();
    });

    for (const int sig : { SIGTERM, SIGHUP, SIGINT })
    {
        struct sigaction old {};
        if (::sigaction (sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = onQuitSignal;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;   // other threads' reads and writes go on
        ::sigaction (sig, &action, nullptr);
    }
    return true;
}
} // namespace nolvstandalone
