#include "tests/host/PrivateDisplay.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace privatex
{
namespace
{
// An authority file entry that holds for every display of every host (FamilyWild, no number):
// the server's number is known only once it runs. Big-endian lengths, as libXau reads them.
bool writeAuthority (const std::string& path, const unsigned char* cookie)
{
    std::string bytes;
    auto field = [&] (const void* data, size_t n) {
        bytes += (char) ((n >> 8) & 0xff);
        bytes += (char) (n & 0xff);
        bytes.append (static_cast<const char*> (data), n);
    };
    bytes += (char) 0xff;
    bytes += (char) 0xff;   // FamilyWild
    field ("", 0);          // address
    field ("", 0);          // display number
    field ("MIT-MAGIC-COOKIE-1", 18);
    field (cookie, 16);
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::write (fd, bytes.data(), bytes.size()) == (ssize_t) bytes.size();
    return ::close (fd) == 0 && ok;
}

std::vector<char*> argvOf (const std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (const auto& w : words)
        argv.push_back (const_cast<char*> (w.c_str()));
    argv.push_back (nullptr);
    return argv;
}
} // namespace

Server::Server (const std::string& folder, int width, int height)
{
    std::random_device random;
    for (auto& b : cookie)
        b = (unsigned char) random();
    authFile = folder + "/Xauthority";
    if (! writeAuthority (authFile, cookie))
    {
        error = "cannot write " + authFile;
        return;
    }

    int numberPipe[2];
    if (::pipe2 (numberPipe, O_CLOEXEC) != 0)
    {
        error = "no pipe";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, numberPipe[1], 3);   // -displayfd 3 writes the number there
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::vector<std::string> command { "Xvfb", "-displayfd", "3", "-auth", authFile, "-nolisten", "tcp",
                                             "-screen", "0", std::to_string (width) + "x" + std::to_string (height) + "x24" };
    auto argv = argvOf (command);
    const int spawned = posix_spawnp (&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (numberPipe[1]);
    if (spawned != 0)
    {
        pid = -1;
        ::close (numberPipe[0]);
        error = std::string ("cannot start Xvfb: ") + std::strerror (spawned);
        return;
    }

    // The number, once the server listens (a loaded machine or an instrumented build may take a while).
    std::string number;
    for (const auto start = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - start < std::chrono::seconds (60);)
    {
        pollfd p { numberPipe[0], POLLIN, 0 };
        if (::poll (&p, 1, 200) <= 0)
            continue;
        char c = 0;
        if (::read (numberPipe[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    ::close (numberPipe[0]);
    if (number.empty())
    {
        error = "Xvfb gave no display number";
        kill();
        return;
    }
    name = ":" + number;
}

Server::~Server() { kill(); }

std::vector<xscreen::Window> Server::windows() const
{
    return started() ? xscreen::topLevelWindowsOn (name, cookie) : std::vector<xscreen::Window> {};
}

void Server::kill()
{
    if (pid <= 0)
        return;
    // SIGTERM: the server drops every client at once and removes its socket and lock file (a
    // server killed outright leaves them for the next one on that number to find stale).
    ::kill (pid, SIGTERM);
    int status = 0;
    for (int waited = 0; ::waitpid (pid, &status, WNOHANG) == 0; waited += 50)
    {
        if (waited >= 20000)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    pid = -1;
}

Program::Program (const std::vector<std::string>& command, const std::string& outputFile)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);
    // The program starts as from a terminal: no signal blocked, the ending ones at their default
    // actions (a test run under nohup would otherwise hand on an ignored SIGHUP).
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t none, ending;
    sigemptyset (&none);
    sigemptyset (&ending);
    for (const int sig : { SIGTERM, SIGHUP, SIGINT })
        sigaddset (&ending, sig);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &ending);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    auto argv = argvOf (command);
    if (posix_spawnp (&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0)
        pid = -1;
    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
}

Program::~Program()
{
    if (running())
    {
        ::kill (pid, SIGKILL);
        int status = 0;
        if (::waitpid (pid, &status, 0) == pid)
            reap (status);
    }
}

void Program::reap (int status)
{
    ended = true;
    if (WIFEXITED (status))
        code = WEXITSTATUS (status);
    if (WIFSIGNALED (status))
    {
        killer = WTERMSIG (status);
        core = WCOREDUMP (status);
    }
}

bool Program::running()
{
    if (pid <= 0 || ended)
        return false;
    int status = 0;
    if (::waitpid (pid, &status, WNOHANG) == pid)
        reap (status);
    return ! ended;
}

bool Program::waitForEnd (int capMs)
{
    for (int waited = 0; running(); waited += 50)
    {
        if (waited >= capMs)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    return pid > 0;
}

void Program::signal (int sig)
{
    if (running())
        ::kill (pid, sig);
}
} // namespace privatex
