// The Standalone's settings file as a run with sudo leaves it in the user's own ~/.config (the
// super-user's, readable or private), and as a file the careful writer must refuse (a second
// hard link). Another user's file is moved aside and the settings go on in a new file of the
// user's, whether the old one could be read (its settings are carried over) or not; before, a
// readable one was never written again and every quit lost the window's place, the audio set-up
// and the sound, with one line on stderr. A file that must be refused is shown to the user once,
// in a window of its own, while they can still put it right; put right before the quit, nothing
// of the run is lost.
#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include "tests/host/PrivateStandalone.h"

#include <algorithm>
#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace standalonetest;

namespace
{
const char* kMarked = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<PROPERTIES><VALUE name=\"lastStateFile\" val=\"/marker/kept\"/></PROPERTIES>\n";

struct stat statOf (const juce::File& f)
{
    struct stat st {};
    if (::lstat (f.getFullPathName().toRawUTF8(), &st) != 0)
        st.st_nlink = 0;
    return st;
}

bool ownedBy (const juce::File& f, uid_t uid, uid_t gid, int mode)
{
    const auto st = statOf (f);
    return S_ISREG (st.st_mode) && st.st_uid == uid && st.st_gid == gid && (int) (st.st_mode & 0777) == mode;
}

// Ends the Standalone as a keyboard break does (Ctrl+C) and waits for it: the framework's own
// orderly quit, with the settings written at the end.
void quit (privatex::Program& app)
{
    app.signal (SIGINT);
    ASSERT_TRUE (app.waitForEnd (60000)) << "the Standalone did not quit";
    EXPECT_TRUE (app.exited()) << "ended by signal " << app.killedBy();
    EXPECT_EQ (app.exitCode(), 0);
}

// Runs the Standalone once as the user (uid, gid, in no other group) in a home of theirs, until
// its window shows, and quits it.
void runOnceAs (const juce::File& home, uid_t uid, gid_t gid, const juce::File& output)
{
    privatex::Server x (home.getFullPathName().toStdString(), 1280, 1024);
    ASSERT_TRUE (x.started()) << x.why();
    ASSERT_EQ (::chown (x.authorityFile().c_str(), uid, gid), 0);
    privatex::Program app (commandFor (home, x, { "setpriv", "--reuid=" + std::to_string (uid), "--regid=" + std::to_string (gid),
                                                  "--clear-groups" }),
                           output.getFullPathName().toStdString());
    ASSERT_TRUE (app.started());
    ASSERT_TRUE (waitForMainWindow (x, app).has_value()) << "the Standalone did not start: " << output.loadFileAsString();
    quit (app);
}

// The user "nobody", for running the Standalone as another user than the super-user; null (with
// the reason) where that cannot be done.
const struct passwd* anotherUser (std::string& why)
{
    if (::geteuid() != 0)
        return why = "runs the Standalone as another user, which takes the super-user", nullptr;
    const auto* nobody = ::getpwnam ("nobody");
    if (nobody == nullptr || ::access ("/usr/bin/setpriv", X_OK) != 0)
        return why = "needs the user nobody and setpriv (util-linux) to run the Standalone as another user", nullptr;
    return nobody;
}
} // namespace

TEST (HostedStandalone, AnotherUsersSettingsFileGoesAsideAndTheSettingsGoOn)
{
    // The Standalone runs as "nobody" in a home of nobody's, with a file of the super-user's there.
    std::string why;
    const auto* nobody = anotherUser (why);
    if (nobody == nullptr)
        GTEST_SKIP() << why;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;

    const struct { const char* what; int mode; const char* keptAs; bool carriedOver; } rows[] = {
        { "readable (mode 644)", 0644, "Nolv Bass Synth.settings.other-owner", true },
        { "private (mode 600)", 0600, "Nolv Bass Synth.settings.unreadable", false },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        const auto home = makeHome ("other-owner");
        const auto config = home.getChildFile (".config");
        ASSERT_TRUE (config.createDirectory());
        const auto settings = config.getChildFile ("Nolv Bass Synth.settings");
        ASSERT_TRUE (settings.replaceWithText (kMarked, false, false, "\n"));
        ASSERT_EQ (::chmod (settings.getFullPathName().toRawUTF8(), (mode_t) r.mode), 0);
        for (const auto& f : { home, config, home.getChildFile (".asoundrc") })
            ASSERT_EQ (::chown (f.getFullPathName().toRawUTF8(), uid, gid), 0);
        ASSERT_EQ (::chmod (home.getFullPathName().toRawUTF8(), 0755), 0);
        {
            const auto output = home.getChildFile ("output.txt");
            runOnceAs (home, uid, gid, output);
            if (HasFatalFailure())
                return;

            // The old file aside, as it was; a file of the user's in its place, written at the quit.
            const auto kept = config.getChildFile (r.keptAs);
            EXPECT_TRUE (ownedBy (kept, 0, 0, r.mode));
            EXPECT_EQ (kept.loadFileAsString(), juce::String (kMarked));
            EXPECT_TRUE (ownedBy (settings, uid, gid, 0644));
            juce::PropertiesFile now (settings, {});
            EXPECT_TRUE (now.containsKey ("filterState")) << "the sound was not kept";
            EXPECT_TRUE (now.containsKey ("windowX")) << "the window's place was not kept";
            EXPECT_EQ (now.getValue ("lastStateFile") == "/marker/kept", r.carriedOver);
            EXPECT_EQ (linesWith (output, "kept as " + kept.getFullPathName()).size(), 1) << output.loadFileAsString();
            EXPECT_EQ (linesWith (output, "cannot be written").size(), 0) << output.loadFileAsString();
        }
        home.deleteRecursively();
    }
}

TEST (HostedStandalone, ASettingsFileThatCannotBeWrittenIsShownOnce)
{
    for (const bool putRight : { true, false })
    {
        SCOPED_TRACE (putRight ? "its other name removed while the Standalone runs" : "left as it is");
        const auto home = makeHome ("refused");
        const auto config = home.getChildFile (".config"), dotfile = home.getChildFile ("dotfiles/nolv.settings");
        ASSERT_TRUE (config.createDirectory() && dotfile.getParentDirectory().createDirectory());
        const auto settings = config.getChildFile ("Nolv Bass Synth.settings");
        ASSERT_TRUE (settings.replaceWithText (kMarked, false, false, "\n"));
        ASSERT_EQ (::link (settings.getFullPathName().toRawUTF8(), dotfile.getFullPathName().toRawUTF8()), 0);
        {
            privatex::Server x (home.getFullPathName().toStdString(), 1280, 1024);
            ASSERT_TRUE (x.started()) << x.why();
            const auto output = home.getChildFile ("output.txt");
            privatex::Program app (commandFor (home, x), output.getFullPathName().toStdString());
            ASSERT_TRUE (app.started());
            const auto main = waitForMainWindow (x, app);
            ASSERT_TRUE (main.has_value()) << "the Standalone did not start: " << output.loadFileAsString();

            // The notice, over the main window, and no second one.
            auto isNotice = [] (const xscreen::Window& w) { return w.name == "Settings not saved"; };
            const auto notice = waitForWindow (x, app, isNotice);
            ASSERT_TRUE (notice.has_value()) << "the user was not told";
            EXPECT_TRUE (notice->x > main->x && notice->x + notice->width < main->x + main->width
                         && notice->y > main->y && notice->y + notice->height < main->y + main->height);
            const auto shown = x.windows();
            EXPECT_EQ (std::count_if (shown.begin(), shown.end(), isNotice), 1);

            if (putRight)
                ASSERT_TRUE (dotfile.deleteFile());
            quit (app);
            // One word on stderr for the run, not one per refused save.
            EXPECT_EQ (linesWith (output, "cannot be written: has other names (hard links)").size(), 1) << output.loadFileAsString();
        }
        if (putRight)
        {
            juce::PropertiesFile now (settings, {});
            EXPECT_TRUE (now.containsKey ("filterState")) << "the sound was not kept";
            EXPECT_TRUE (now.containsKey ("windowX")) << "the window's place was not kept";
            EXPECT_EQ (now.getValue ("lastStateFile"), "/marker/kept");
        }
        else
        {
            EXPECT_EQ (settings.loadFileAsString(), juce::String (kMarked)) << "a refused file was changed";
            EXPECT_EQ (statOf (settings).st_nlink, 2u) << "parted from its other name";
        }
        home.deleteRecursively();
    }
}

// A settings folder with the set-group-ID bit, of a group the user is not in (a ~/.config kept
// with a group): every file the user makes there gets the folder's group. The user's own settings
// file counted as another user's, and every run moved it aside (".other-owner", "-2", ... up to a
// hundred) and said so. It is the user's, and stays where it is, with what the last run kept.
TEST (HostedStandalone, TheUsersOwnFileInASetgidFolderOfAnotherGroupStaysTheirs)
{
    std::string why;
    const auto* nobody = anotherUser (why);
    if (nobody == nullptr)
        GTEST_SKIP() << why;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid, folderGroup = 12345;   // no group of nobody's
    ASSERT_NE (gid, folderGroup);

    const auto home = makeHome ("setgid-folder");
    const auto config = home.getChildFile (".config");
    ASSERT_TRUE (config.createDirectory());
    for (const auto& f : { home, home.getChildFile (".asoundrc") })
        ASSERT_EQ (::chown (f.getFullPathName().toRawUTF8(), uid, gid), 0);
    ASSERT_EQ (::chmod (home.getFullPathName().toRawUTF8(), 0755), 0);
    ASSERT_EQ (::chown (config.getFullPathName().toRawUTF8(), uid, folderGroup), 0);
    ASSERT_EQ (::chmod (config.getFullPathName().toRawUTF8(), 02755), 0);
    const auto settings = config.getChildFile ("Nolv Bass Synth.settings");

    for (int run = 1; run <= 2; ++run)
    {
        SCOPED_TRACE ("run " + std::to_string (run));
        const auto output = home.getChildFile ("output.txt");
        runOnceAs (home, uid, gid, output);
        if (HasFatalFailure())
            return;
        EXPECT_EQ (linesWith (output, "the settings file").size(), 0) << output.loadFileAsString();
        EXPECT_EQ (config.findChildFiles (juce::File::findFilesAndDirectories, false, "*.other-owner*").size(), 0);
        EXPECT_TRUE (ownedBy (settings, uid, folderGroup, 0644));
        juce::PropertiesFile now (settings, {});
        EXPECT_TRUE (now.containsKey ("filterState")) << "the sound was not kept";
        EXPECT_TRUE (now.containsKey ("windowX")) << "the window's place was not kept";
    }
    home.deleteRecursively();
}
