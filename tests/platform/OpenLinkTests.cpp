// Links reach the browser opener as one argument, never through a shell: a name full of shell
// characters arrives whole, and texts an opener would misread are refused before anything starts.
// The opener is detached from the process that starts it and left for nobody to reap.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>

#include "platform/OpenLink.h"
#include "tests/platform/OpenLinkProbe.h"

TEST (OpenLink, AnArgumentFullOfShellCharactersArrivesWhole)
{
    juce::TemporaryFile scratch;
    const auto dir = scratch.getFile();
    ASSERT_TRUE (dir.createDirectory());
    // Through a shell this would run a command and make other files; as one argument it is one name.
    const auto name = juce::String ("a b;touch injected&&$(touch x)`touch y`'\"|*");
    const auto target = dir.getChildFile (name);
    ASSERT_TRUE (nolvplatform::runDetached ({ "touch", target.getFullPathName().toStdString() }));
    for (int i = 0; i < 200 && ! target.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("injected").exists());
    dir.deleteRecursively();
}

TEST (OpenLink, RefusesWhatTheOpenerWouldMisreadAndReportsAProgramThatIsMissing)
{
    EXPECT_FALSE (nolvplatform::openLink (""));
    EXPECT_FALSE (nolvplatform::openLink ("--help"));
    EXPECT_FALSE (nolvplatform::openLink ("https://tolm.example/\nrm -rf ~"));
    EXPECT_FALSE (nolvplatform::openLink (juce::String ("https://tolm.example/") + juce::String::charToString (0x7f)));
    EXPECT_FALSE (nolvplatform::runDetached ({}));
    EXPECT_FALSE (nolvplatform::runDetached ({ "nolv-no-such-program-anywhere" }));
}

// What a host has that an opener must not inherit: a file and a socket open without close-on-exec
// (its message sockets, files it holds), and a blocked signal on the calling thread.
TEST (OpenLink, TheOpenerIsDetachedFromTheHostAndLeftForNobodyToReap)
{
    openlinktest::FakeOpener fake;
    const int file = ::open ("/dev/zero", O_RDONLY);
    int sockets[2] = { -1, -1 };
    ASSERT_GE (file, 0);
    ASSERT_EQ (::socketpair (AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    sigset_t blocked, previous;
    sigemptyset (&blocked);
    sigaddset (&blocked, SIGUSR1);
    pthread_sigmask (SIG_BLOCK, &blocked, &previous);

    const juce::String link ("https://tolm.example/download?a=$(id)&b='q' \"w\"");
    const bool started = nolvplatform::openLink (link);
    pthread_sigmask (SIG_SETMASK, &previous, nullptr);
    for (int fd : { file, sockets[0], sockets[1] })
        ::close (fd);
    ASSERT_TRUE (started);

    const auto report = fake.waitForReport();
    ASSERT_TRUE (report.has_value()) << "the opener never ran";
    openlinktest::expectDetached (*report, link);
    EXPECT_NE (openlinktest::FakeOpener::zombieParent (report->pid), (int) ::getpid())
        << "the opener is left for this process to reap";
    EXPECT_EQ (openlinktest::FakeOpener::zombieChildren(), juce::String());
}
