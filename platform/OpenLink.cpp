#include "platform/OpenLink.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace nolvplatform
{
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

    // Everything the child needs is made before fork: after it, in a process with other threads,
    // only async-signal-safe calls are allowed.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back (const_cast<char*> (a.c_str()));
    args.push_back (nullptr);

    int ready[2];
    if (pipe2 (ready, O_CLOEXEC) != 0)
        return false;

    const pid_t child = fork();
    if (child < 0)
    {
        close (ready[0]);
        close (ready[1]);
        return false;
    }
    if (child == 0)
    {
        // The middle process starts the opener and leaves at once, so the opener belongs to init
        // and nobody has to wait for it.
        close (ready[0]);
        setsid();
        const pid_t opener = fork();
        if (opener != 0)
            _exit (opener > 0 ? 0 : 1);
        const int devNull = open ("/dev/null", O_RDWR);
        if (devNull >= 0)
        {
            dup2 (devNull, STDIN_FILENO);
            dup2 (devNull, STDOUT_FILENO);
            dup2 (devNull, STDERR_FILENO);
        }
        execvp (args[0], args.data());
        // The exec failed: tell the parent through the pipe (closed on a successful exec).
        const char failed = 1;
        [[maybe_unused]] const auto written = write (ready[1], &failed, 1);
        _exit (127);
    }

    close (ready[1]);
    int status = 0;
    while (waitpid (child, &status, 0) < 0 && errno == EINTR) {}
    char failed = 0;
    ssize_t got;
    while ((got = read (ready[0], &failed, 1)) < 0 && errno == EINTR) {}
    close (ready[0]);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0 && got == 0;
}
} // namespace nolvplatform
