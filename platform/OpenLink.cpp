#include "platform/OpenLink.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace nolvplatform
{
namespace
{
// The program as exec will run it: a name with a slash as given, else the first executable file
// of that name on PATH. Empty when there is none. Before fork: it allocates.
std::string findProgram (const std::string& name)
{
    if (name.find ('/') != std::string::npos)
        return access (name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv ("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size())
    {
        const size_t end = std::min (dirs.find (':', start), dirs.size());
        const auto dir = dirs.substr (start, end - start);
        const auto candidate = (dir.empty() ? std::string (".") : dir) + "/" + name;
        if (access (candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// A descriptor above the standard three, closed on exec: the child's own set-up cannot clobber it.
int aboveStandard (int fd)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    const int moved = fcntl (fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close (fd);
    return moved;
}

// In the opener, between fork and exec (async-signal-safe calls only): every descriptor from
// `first` up is closed.
void closeFrom (int first, long limit)
{
   #ifdef SYS_close_range
    if (syscall (SYS_close_range, (unsigned) first, ~0U, 0) == 0)
        return;
   #endif
    for (long fd = first; fd < limit; ++fd)
        close ((int) fd);
}

constexpr int kReportFd = STDERR_FILENO + 1;   // the opener's line back to us, until its exec
} // namespace

bool openLink (const juce::String& link)
{
    if (link.isEmpty() || link.startsWithChar ('-'))
        return false;
    for (auto p = link.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;
    return runDetached ({ "xdg-open", link.toStdString() });
}

bool runDetached (const std::vector<std::string>& argv)
{
    if (argv.empty() || argv.front().empty())
        return false;

    // Everything the children need is made before fork: after it, in a process with other
    // threads, only async-signal-safe calls are allowed.
    const auto program = findProgram (argv.front());
    if (program.empty())
        return false;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back (const_cast<char*> (a.c_str()));
    args.push_back (nullptr);
    rlimit files {};
    const long fdLimit = getrlimit (RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                             ? (long) std::min<rlim_t> (files.rlim_cur, 1 << 20) : 65536L;

    const int devNull = aboveStandard (open ("/dev/null", O_RDWR | O_CLOEXEC));
    int report[2];
    if (devNull < 0 || pipe2 (report, O_CLOEXEC) != 0)
    {
        if (devNull >= 0)
            close (devNull);
        return false;
    }
    report[0] = aboveStandard (report[0]);
    report[1] = aboveStandard (report[1]);

    const pid_t middle = report[0] < 0 || report[1] < 0 ? -1 : fork();
    if (middle == 0)
    {
        // The middle process: a new session of its own (no terminal, no process group of the
        // host's), then the opener, then gone at once, so the opener belongs to init and nobody
        // has to reap it.
        setsid();
        const pid_t opener = fork();
        if (opener != 0)
        {
            if (opener < 0)
            {
                [[maybe_unused]] const auto w = write (report[1], "f", 1);
            }
            _exit (opener > 0 ? 0 : 1);
        }

        // The opener: default signal handling and mask, the standard descriptors on /dev/null
        // and no other descriptor of the host's (its sockets, files, pipes).
        sigset_t none;
        sigemptyset (&none);
        sigprocmask (SIG_SETMASK, &none, nullptr);
        struct sigaction dflt {};
        dflt.sa_handler = SIG_DFL;
        for (int s = 1; s < NSIG; ++s)
            sigaction (s, &dflt, nullptr);
        if (dup2 (devNull, STDIN_FILENO) < 0 || dup2 (devNull, STDOUT_FILENO) < 0
            || dup2 (devNull, STDERR_FILENO) < 0
            || (report[1] != kReportFd && dup3 (report[1], kReportFd, O_CLOEXEC) < 0))
            _exit (127);
        closeFrom (kReportFd + 1, fdLimit);
        execv (program.c_str(), args.data());
        // The exec failed: say so (on success the report line closes with the exec).
        [[maybe_unused]] const auto w = write (kReportFd, "e", 1);
        _exit (127);
    }

    close (devNull);
    if (report[1] >= 0)
        close (report[1]);
    bool ok = middle > 0;
    if (middle > 0)
    {
        // The middle process ends at once; a host that ignores SIGCHLD has reaped it already.
        int status = 0;
        pid_t waited;
        while ((waited = waitpid (middle, &status, 0)) < 0 && errno == EINTR) {}
        if (waited == middle)
            ok = WIFEXITED (status) && WEXITSTATUS (status) == 0;
        // End of file once the opener has exec'd; a byte when something failed on the way.
        char failed = 0;
        ssize_t got;
        while ((got = read (report[0], &failed, 1)) < 0 && errno == EINTR) {}
        ok = ok && got == 0;
    }
    if (report[0] >= 0)
        close (report[0]);
    return ok;
}
} // namespace nolvplatform
