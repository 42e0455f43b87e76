#pragma once
// An X server of a test's own (Xvfb), which the test can end under a running application, and
// a program run to its end with its exit status (a crash tells apart from an exit code).
//
// The server takes the first free display number (-displayfd) and lets in only holders of a
// fresh random cookie, kept in an authority file the test hands to its program (XAUTHORITY) and
// may give to another user. Kept apart from JUCE headers: Xlib's macros collide with JUCE names.
#include <string>
#include <vector>
#include <sys/types.h>

#include "tests/host/XScreen.h"

namespace privatex
{
class Server
{
public:
    // Started, or not (started() false, why() says why), with an authority file in the folder.
    Server (const std::string& folder, int width, int height);
    ~Server();   // ends the server if it still runs

    bool started() const { return pid > 0 && ! name.empty(); }
    const std::string& why() const { return error; }
    const std::string& display() const { return name; }        // ":N"
    const std::string& authorityFile() const { return authFile; }

    // The mapped top-level windows, with their names; empty when the server does not answer.
    std::vector<xscreen::Window> windows() const;

    // Ends the server (SIGTERM: it drops every client at once, as a lost session does) and waits
    // for it.
    void kill();

private:
    pid_t pid = -1;
    std::string name, authFile, error;
    unsigned char cookie[16] {};
};

// A program started with its output and errors going to a file; the command's first word is
// looked for in PATH.
class Program
{
public:
    Program (const std::vector<std::string>& command, const std::string& outputFile);
    ~Program();   // killed (SIGKILL) and waited for if it still runs

    bool started() const { return pid > 0; }
    bool running();
    // Waits for the end, looking every 50 ms, for at most capMs; true when it ended.
    bool waitForEnd (int capMs);
    void signal (int sig);

    // After the end: how it ended.
    bool exited() const { return ended && killer == 0; }
    int exitCode() const { return code; }      // -1 unless it exited
    int killedBy() const { return killer; }    // 0 unless a signal ended it
    bool dumpedCore() const { return core; }

private:
    pid_t pid = -1;
    bool ended = false, core = false;
    int code = -1, killer = 0;
    void reap (int status);
};
} // namespace privatex
