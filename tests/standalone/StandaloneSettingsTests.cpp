// The Standalone's own settings file, looked at before the framework's properties class reads it:
// a file the framework wrote is left for it; anything its parser cannot take safely (the text that
// made the Standalone spin at start, a FIFO, a link to a device, a folder, a file too large) is
// moved aside whole, so the application starts afresh and nothing is lost. (The built Standalone
// starting with such a file: tests/host/StandaloneTourTests.cpp.)
#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include "standalone/SettingsCheck.h"
#include "standalone/SettingsFile.h"
#include "tests/update/UpdateTestSupport.h"
#include "tests/FifoWatch.h"

#include <cstring>
#include <functional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using Outcome = nolvstandalone::SettingsCheck::Outcome;

namespace
{
char kindOf (const juce::File& f)
{
    struct stat st {};
    if (::lstat (f.getFullPathName().toRawUTF8(), &st) != 0)
        return '-';
    return S_ISREG (st.st_mode) ? 'f' : S_ISLNK (st.st_mode) ? 'l' : S_ISFIFO (st.st_mode) ? 'p' : S_ISDIR (st.st_mode) ? 'd' : '?';
}

// (MemoryBlock's own comparison hands a null pointer to memcmp when both are empty.)
bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && (a.isEmpty() || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}

// A settings file as the Standalone leaves it: a text value, and an XML value (the audio set-up).
void writeAsTheFrameworkDoes (const juce::File& file)
{
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile props (file, o);
    props.setValue ("filterState", juce::String::repeatedString ("QUJD", 5000));
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "ALSA");
    setup.setAttribute ("audioOutputDeviceName", "default & \"main\" <out>");
    setup.setAttribute ("audioDeviceRate", 48000.0);
    props.setValue ("audioSetup", &setup);
    props.setValue ("shouldMuteInput", true);
    ASSERT_TRUE (props.save());
}
} // namespace

TEST (StandaloneSettings, OnlyAFileTheFrameworkCanReadSafelyIsLeftForIt)
{
    using Setup = std::function<void (const juce::File& file)>;
    auto text = [] (const char* t) -> Setup { return [t] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText (t)); }; };
    const struct { const char* what; Setup setup; Outcome outcome; char keptKind; } rows[] = {
        { "nothing there", [] (const juce::File&) {}, Outcome::absent, 0 },
        { "written by the framework", writeAsTheFrameworkDoes, Outcome::readable, 0 },
        { "empty", text (""), Outcome::readable, 0 },
        { "the text that made the Standalone spin", text ("<?xml version=\"1.0\"?>\n<PROPERTIES><?x?>b</PROPERTIES>\n"), Outcome::setAside, 'f' },
        { "not XML", text ("settings"), Outcome::setAside, 'f' },
        { "another root", text ("<OTHER/>"), Outcome::setAside, 'f' },
        { "a document type", text ("<!DOCTYPE p [<!ENTITY e \"x\">]><PROPERTIES/>"), Outcome::setAside, 'f' },
        { "too large", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ("<PROPERTIES>" + juce::String::repeatedString (" ", 5 << 20) + "</PROPERTIES>")); },
          Outcome::setAside, 'f' },
        { "a FIFO", [] (const juce::File& f) { ASSERT_TRUE (fifotest::makeFifo (f.getFullPathName().toStdString())); }, Outcome::setAside, 'p' },
        { "a link to a device", [] (const juce::File& f) { ASSERT_EQ (::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()), 0); },
          Outcome::setAside, 'l' },
        { "a folder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory()); ASSERT_TRUE (f.getChildFile ("inside").replaceWithText ("kept")); },
          Outcome::setAside, 'd' },
        { "a link to nothing", [] (const juce::File& f) { ASSERT_EQ (::symlink ("gone", f.getFullPathName().toRawUTF8()), 0); }, Outcome::absent, 0 },
        // Values the framework parses again with its own parser (the audio set-up at start, every
        // value when it writes): each must be XML the careful reader takes too.
        { "a value that made the Standalone spin",
          text ("<PROPERTIES><VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP&gt;&lt;?x?&gt;b&lt;/DEVICESETUP&gt;\"/></PROPERTIES>"), Outcome::setAside, 'f' },
        { "a value with blanks before a document type",
          text ("<PROPERTIES><VALUE name=\"v\" val=\" &#10;&lt;!DOCTYPE a [&lt;!ENTITY e 'x'&gt;]&gt;&lt;a&gt;&amp;e;&lt;/a&gt;\"/></PROPERTIES>"),
          Outcome::setAside, 'f' },
        { "a value nested too deep",
          [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ("<PROPERTIES><VALUE name=\"v\" val=\"" + juce::String::repeatedString ("&lt;a&gt;", 40)
                                                                      + juce::String::repeatedString ("&lt;/a&gt;", 40) + "\"/></PROPERTIES>")); },
          Outcome::setAside, 'f' },
        { "an XML value as text that the careful reader takes",
          text ("<PROPERTIES><VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP deviceType=&quot;ALSA&quot;/&gt;\"/></PROPERTIES>"), Outcome::readable, 0 },
        { "text values holding '<' after their start, and a value without a name",
          text ("<PROPERTIES><VALUE name=\"lastStateFile\" val=\"/home/u/a&lt;?x?&gt;b\"/><VALUE val=\"&lt;?x?&gt;b\"/></PROPERTIES>"),
          Outcome::readable, 0 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        juce::TemporaryFile scratch;
        const auto dir = scratch.getFile();
        ASSERT_TRUE (dir.createDirectory());
        const auto file = dir.getChildFile ("Nolv Bass Synth.settings");
        r.setup (file);
        juce::MemoryBlock before;
        if (kindOf (file) == 'f')
        {
            ASSERT_TRUE (file.loadFileAsData (before));
        }
        fifotest::FifoWatch watch ({ file.getFullPathName().toStdString() });

        const auto check = nolvstandalone::checkSettingsFile (file);

        EXPECT_EQ (check.outcome, r.outcome);
        EXPECT_EQ (watch.released(), 0) << "the check waited on the FIFO";
        if (r.outcome == Outcome::setAside)
        {
            // Moved whole, under a name beside it; nothing is left at the path.
            EXPECT_EQ (check.keptAs, dir.getChildFile ("Nolv Bass Synth.settings.unreadable"));
            EXPECT_EQ (kindOf (check.keptAs), r.keptKind);
            EXPECT_EQ (kindOf (file), '-');
            EXPECT_TRUE (check.why.isNotEmpty());
            juce::MemoryBlock kept;
            if (r.keptKind == 'f')
            {
                EXPECT_TRUE (check.keptAs.loadFileAsData (kept) && sameBytes (kept, before));
            }
        }
        else
        {
            EXPECT_EQ (check.keptAs, juce::File());
            juce::MemoryBlock after;
            if (kindOf (file) == 'f')
            {
                EXPECT_TRUE (file.loadFileAsData (after) && sameBytes (after, before)) << "a readable file was changed";
            }
        }
        if (r.keptKind == 'd')
        {
            EXPECT_EQ (check.keptAs.getChildFile ("inside").loadFileAsString(), "kept");
        }
        dir.deleteRecursively();
    }
}

// A second bad file does not replace the first one kept aside.
TEST (StandaloneSettings, EveryFileSetAsideIsKept)
{
    juce::TemporaryFile scratch;
    const auto dir = scratch.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto file = dir.getChildFile ("Nolv Bass Synth.settings");
    for (int n = 1; n <= 3; ++n)
    {
        ASSERT_TRUE (file.replaceWithText ("bad " + juce::String (n)));
        const auto check = nolvstandalone::checkSettingsFile (file);
        ASSERT_EQ (check.outcome, Outcome::setAside);
        EXPECT_EQ (check.keptAs.getFileName(), "Nolv Bass Synth.settings.unreadable" + (n > 1 ? "-" + juce::String (n) : juce::String()));
    }
    EXPECT_EQ (dir.getChildFile ("Nolv Bass Synth.settings.unreadable").loadFileAsString(), "bad 1");
    EXPECT_EQ (dir.getChildFile ("Nolv Bass Synth.settings.unreadable-3").loadFileAsString(), "bad 3");

    // A folder that keeps nothing new: the file stays, unread, and the check says so.
    if (::geteuid() != 0)
    {
        ASSERT_TRUE (file.replaceWithText ("bad 4"));
        ::chmod (dir.getFullPathName().toRawUTF8(), 0555);
        EXPECT_EQ (nolvstandalone::checkSettingsFile (file).outcome, Outcome::stuck);
        ::chmod (dir.getFullPathName().toRawUTF8(), 0755);
        EXPECT_EQ (file.loadFileAsString(), "bad 4");
    }
    dir.deleteRecursively();
}

namespace
{
// The values the Standalone keeps, set on any property set.
void setTypicalValues (juce::PropertySet& props)
{
    props.setValue ("filterState", juce::String::repeatedString ("QUJD", 50));
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "ALSA");
    setup.setAttribute ("audioOutputDeviceName", "default & \"main\" <out>");
    props.setValue ("audioSetup", &setup);
    props.setValue ("shouldMuteInput", true);
    props.setValue ("lastStateFile", "/home/u/a<b>.state");
}

juce::String textOf (const juce::File& f) { return f.loadFileAsString(); }

bool sameFile (const juce::File& a, const juce::File& b)
{
    struct stat sa {}, sb {};
    return ::stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
} // namespace

// The settings are written as the framework writes them, byte for byte, and read back by it.
TEST (StandaloneSettings, WrittenTextIsTheFrameworksOwnAndReadsBack)
{
    juce::TemporaryFile scratch;
    const auto dir = scratch.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto theirs = dir.getChildFile ("theirs.settings"), ours = dir.getChildFile ("sub/ours.settings");
    {
        juce::PropertiesFile::Options o;
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile props (theirs, o);
        setTypicalValues (props);
        ASSERT_TRUE (props.save());
    }
    {
        juce::PropertiesFile props (ours, nolvstandalone::settingsOptions ({}));
        setTypicalValues (props);
        EXPECT_FALSE (props.save()) << "the framework's writer is still on";
        EXPECT_FALSE (ours.exists());
        juce::String why;
        ASSERT_TRUE (nolvstandalone::saveSettings (props, why)) << why;   // its folder made too
        EXPECT_FALSE (props.needsToBeSaved());
    }
    EXPECT_EQ (textOf (ours), textOf (theirs));

    juce::PropertiesFile back (ours, nolvstandalone::settingsOptions ({}));
    EXPECT_EQ (back.getValue ("lastStateFile"), "/home/u/a<b>.state");
    EXPECT_TRUE (back.getBoolValue ("shouldMuteInput"));
    const auto setup = back.getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getStringAttribute ("audioOutputDeviceName"), "default & \"main\" <out>");
    EXPECT_EQ (nolvstandalone::checkSettingsFile (ours).outcome, Outcome::readable);
    dir.deleteRecursively();
}

// The file as a user keeps it: a link into a dotfiles folder, a second name, private permissions.
// The framework's writer replaced each with a new plain file of mode 644; now a link stays a link
// to the same file, the mode stays, and a file with a second name is refused and left as it was.
TEST (StandaloneSettings, AWriteKeepsLinksAndPermissions)
{
    struct stat st {};
    auto modeOf = [&] (const juce::File& f) { return ::stat (f.getFullPathName().toRawUTF8(), &st) == 0 ? (int) (st.st_mode & 0777) : -1; };
    using Setup = std::function<void (const juce::File& file, const juce::File& dotfile)>;
    const struct { const char* what; Setup setup; bool written; char kind; int mode; } rows[] = {
        { "a symbolic link into a dotfiles folder",
          [] (auto& f, auto& dot) { ASSERT_TRUE (dot.replaceWithText ("<PROPERTIES/>")); ASSERT_EQ (::symlink ("../dotfiles/nolv.settings", f.getFullPathName().toRawUTF8()), 0); },
          true, 'l', 0644 },
        { "a file of mode 600",
          [] (auto& f, auto&) { ASSERT_TRUE (f.replaceWithText ("<PROPERTIES/>")); ::chmod (f.getFullPathName().toRawUTF8(), 0600); },
          true, 'f', 0600 },
        { "a file with a second name",
          [] (auto& f, auto& dot) { ASSERT_TRUE (f.replaceWithText ("<PROPERTIES/>")); ASSERT_EQ (::link (f.getFullPathName().toRawUTF8(), dot.getFullPathName().toRawUTF8()), 0); },
          false, 'f', 0644 },
        { "nothing yet", [] (auto&, auto&) {}, true, 'f', 0644 },
    };
    const auto oldMask = ::umask (022);
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        juce::TemporaryFile scratch;
        const auto home = scratch.getFile();
        ASSERT_TRUE (home.getChildFile ("dotfiles").createDirectory());
        const auto file = home.getChildFile (".config/Nolv Bass Synth.settings");
        const auto dot = home.getChildFile ("dotfiles/nolv.settings");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        r.setup (file, dot);

        juce::PropertiesFile props (file, nolvstandalone::settingsOptions ({}));
        props.setValue ("shouldMuteInput", true);
        juce::String why;
        EXPECT_EQ (nolvstandalone::saveSettings (props, why), r.written) << why;
        if (! r.written)
        {
            EXPECT_TRUE (why.contains ("hard links")) << why;
        }

        EXPECT_EQ (kindOf (file), r.kind);
        EXPECT_EQ (modeOf (file), r.mode);
        EXPECT_EQ (textOf (file).contains ("shouldMuteInput"), r.written);
        if (r.kind == 'l' || ! r.written)
        {
            EXPECT_TRUE (sameFile (file, dot)) << "parted from the dotfile";
        }
        EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".nolv-saving*").size(), 0);
        home.deleteRecursively();
    }
    ::umask (oldMask);
}

// As the application runs it: the framework's properties never write; the saver writes a while
// after a change, and again when asked, only when something changed.
TEST (StandaloneSettings, TheSaverWritesAfterAChangeAndTheFrameworkNever)
{
    juce::TemporaryFile scratch;
    const auto dir = scratch.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto dotfile = dir.getChildFile ("dotfile.settings"), file = dir.getChildFile ("link.settings");
    ASSERT_TRUE (dotfile.replaceWithText ("<PROPERTIES/>"));
    ASSERT_EQ (::symlink ("dotfile.settings", file.getFullPathName().toRawUTF8()), 0);
    {
        auto options = nolvstandalone::settingsOptions ({});
        options.millisecondsBeforeSaving = 0;   // the framework would write at once
        juce::PropertiesFile props (file, options);
        nolvstandalone::SettingsSaver saver (props, 20);
        props.setValue ("windowX", 17);
        EXPECT_TRUE (updatetest::pumpUntil ([&] { return textOf (dotfile).contains ("windowX"); }, 10000));
        EXPECT_EQ (kindOf (file), 'l');

        props.setValue ("windowY", 23);
        saver.saveIfNeeded();
        EXPECT_TRUE (textOf (dotfile).contains ("windowY"));
        ASSERT_TRUE (dotfile.replaceWithText ("untouched"));
        saver.saveIfNeeded();   // nothing changed since
        updatetest::pumpFor (100);
    }
    EXPECT_EQ (textOf (dotfile), "untouched") << "written with nothing changed, or by the framework on closing";
    EXPECT_EQ (kindOf (file), 'l');
    dir.deleteRecursively();
}

// A file another user left in the folder (a run with sudo): the careful writer could never
// replace it, so every later save was refused. It is moved aside whole and, when it was
// readable, its bytes go on in a new file of this user's in its place, so the settings are read
// and written as before. The new file has the permissions the user's umask gives any new file:
// it took the other user's (the super-user's mode 666 made the user's settings writable by all
// for good, and 644 stayed 644 under a umask of 077), set by path after the rename, where a link
// another writer of the folder put there meanwhile would have been followed. Nothing changes the
// file's attributes once it is in place. (Another user is stood in for by the owner check: tests
// run as the super-user. The built Standalone run as another user:
// tests/host/StandaloneSettingsFileTests.cpp.)
TEST (StandaloneSettings, AnotherUsersFileGoesAsideAndItsSettingsGoOnInANewFile)
{
    const auto someoneElses = [] (const struct stat&, const struct stat&) { return true; };
    using Setup = std::function<void (const juce::File& file)>;
    auto text = [] (const char* t, int mode) -> Setup {
        return [t, mode] (const juce::File& f) {
            ASSERT_TRUE (f.replaceWithText (t));
            ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), (mode_t) mode), 0);
        };
    };
    auto framework = [] (int mode) -> Setup {
        return [mode] (const juce::File& f) { writeAsTheFrameworkDoes (f); ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), (mode_t) mode), 0); };
    };
    const struct { const char* what; Setup setup; mode_t umask; Outcome outcome; const char* keptAs; int newMode; } rows[] = {
        { "written by the framework, writable by all (mode 666)", framework (0666), 022, Outcome::takenOver, "Nolv Bass Synth.settings.other-owner", 0644 },
        { "written by the framework, mode 644, under a umask of 077", framework (0644), 077, Outcome::takenOver, "Nolv Bass Synth.settings.other-owner", 0600 },
        { "mode 640, under a umask of 002", framework (0640), 002, Outcome::takenOver, "Nolv Bass Synth.settings.other-owner", 0664 },
        { "write-protected", text ("<PROPERTIES/>", 0444), 022, Outcome::takenOver, "Nolv Bass Synth.settings.other-owner", 0644 },
        { "empty, writable by all", text ("", 0666), 077, Outcome::takenOver, "Nolv Bass Synth.settings.other-owner", 0600 },
        // What cannot be read safely goes aside as before, and the settings start afresh.
        { "not XML", text ("settings", 0644), 022, Outcome::setAside, "Nolv Bass Synth.settings.unreadable", -1 },
        // A link's file lies elsewhere (a dotfiles folder): neither it nor the link is moved.
        { "a link to another user's file",
          [] (const juce::File& f) { ASSERT_TRUE (f.getSiblingFile ("elsewhere").replaceWithText ("<PROPERTIES/>"));
                                     ASSERT_EQ (::symlink ("elsewhere", f.getFullPathName().toRawUTF8()), 0); },
          022, Outcome::readable, nullptr, 0644 },
    };
    const auto oldMask = ::umask (022);
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        juce::TemporaryFile scratch;
        const auto dir = scratch.getFile();
        ASSERT_TRUE (dir.createDirectory());
        const struct Gone { juce::File d; ~Gone() { d.deleteRecursively(); } } gone { dir };
        const auto file = dir.getChildFile ("Nolv Bass Synth.settings");
        r.setup (file);
        juce::MemoryBlock before;
        ASSERT_TRUE (file.loadFileAsData (before));
        struct stat old {};
        ASSERT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &old), 0);

        // What happens to the names in the folder, in order.
        const int watch = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE (watch, 0);
        const struct Closed { int fd; ~Closed() { ::close (fd); } } closed { watch };
        ASSERT_GE (::inotify_add_watch (watch, dir.getFullPathName().toRawUTF8(), IN_MOVED_TO | IN_ATTRIB), 0);
        ::umask (r.umask);
        const auto check = nolvstandalone::checkSettingsFile (file, someoneElses);
        ::umask (022);
        juce::StringArray events;
        alignas (struct inotify_event) char buffer[16384];
        for (ssize_t n; (n = ::read (watch, buffer, sizeof (buffer))) > 0;)
            for (ssize_t at = 0; at < n;)
            {
                const auto* e = reinterpret_cast<const struct inotify_event*> (buffer + at);
                events.add (juce::String ((e->mask & IN_MOVED_TO) != 0 ? "moved to " : "attributes of ") + (e->len > 0 ? e->name : ""));
                at += (ssize_t) (sizeof (struct inotify_event) + e->len);
            }

        EXPECT_EQ (check.outcome, r.outcome);
        if (r.keptAs == nullptr)
        {
            EXPECT_EQ (check.keptAs, juce::File());
            EXPECT_EQ (kindOf (file), 'l');
            continue;
        }
        EXPECT_EQ (check.keptAs, dir.getChildFile (r.keptAs));
        juce::MemoryBlock kept, now;
        EXPECT_TRUE (check.keptAs.loadFileAsData (kept) && sameBytes (kept, before));
        struct stat st {};
        ASSERT_EQ (::lstat (check.keptAs.getFullPathName().toRawUTF8(), &st), 0);
        EXPECT_EQ (st.st_ino, old.st_ino) << "not the old file itself";
        if (r.newMode < 0)
        {
            EXPECT_EQ (kindOf (file), '-');
            continue;
        }
        // The copy: a new file with the same bytes, which the framework reads and the saver writes.
        ASSERT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &st), 0);
        EXPECT_TRUE (S_ISREG (st.st_mode));
        EXPECT_NE (st.st_ino, old.st_ino);
        EXPECT_EQ ((int) (st.st_mode & 0777), r.newMode);
        EXPECT_EQ (events[events.size() - 1], "moved to " + file.getFileName()) << "changed by path once in place: " << events.joinIntoString (", ");
        EXPECT_TRUE (file.loadFileAsData (now) && sameBytes (now, before));
        EXPECT_EQ (nolvstandalone::checkSettingsFile (file).outcome, Outcome::readable);
        juce::PropertiesFile props (file, nolvstandalone::settingsOptions ({}));
        props.setValue ("windowX", 5);
        juce::String why;
        EXPECT_TRUE (nolvstandalone::saveSettings (props, why)) << why;
    }
    ::umask (oldMask);
}

// A file the careful writer must refuse (a second hard link) is told once in the saver's life,
// whether a check at start or a save meets it first, however often saves are refused after;
// once it is put right, the next save writes everything the refused ones held.
TEST (StandaloneSettings, ARefusedSaveIsToldOnceAndPuttingItRightLosesNothing)
{
    juce::TemporaryFile scratch;
    const auto dir = scratch.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto file = dir.getChildFile ("link.settings"), other = dir.getChildFile ("other.settings");
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES/>"));
    ASSERT_EQ (::link (file.getFullPathName().toRawUTF8(), other.getFullPathName().toRawUTF8()), 0);
    {
        juce::PropertiesFile props (file, nolvstandalone::settingsOptions ({}));
        juce::StringArray told;
        nolvstandalone::SettingsSaver saver (props, 60000, [&] (const juce::String& why) { told.add (why); });

        saver.checkWritable();
        ASSERT_EQ (told.size(), 1);
        EXPECT_TRUE (told[0].contains ("hard links")) << told[0];
        props.setValue ("windowX", 17);
        saver.saveIfNeeded();
        props.setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\"/>");
        saver.saveIfNeeded();
        saver.checkWritable();
        EXPECT_EQ (told.size(), 1);
        EXPECT_EQ (textOf (file), "<PROPERTIES/>") << "a refused file was changed";
        EXPECT_TRUE (sameFile (file, other));
        EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false, ".nolv-saving*").size(), 0);

        ASSERT_TRUE (other.deleteFile());
        props.setValue ("windowY", 23);
        saver.saveIfNeeded();
        EXPECT_EQ (told.size(), 1);
    }
    juce::PropertiesFile back (file, nolvstandalone::settingsOptions ({}));
    EXPECT_EQ (back.getIntValue ("windowX"), 17);
    EXPECT_EQ (back.getIntValue ("windowY"), 23);
    ASSERT_NE (back.getXmlValue ("audioSetup"), nullptr);

    // Before the folder exists there is nothing to check (the first save makes it).
    juce::PropertiesFile fresh (dir.getChildFile ("new/fresh.settings"), nolvstandalone::settingsOptions ({}));
    int freshTold = 0;
    nolvstandalone::SettingsSaver freshSaver (fresh, 60000, [&] (const juce::String&) { ++freshTold; });
    freshSaver.checkWritable();
    EXPECT_EQ (freshTold, 0);
    EXPECT_FALSE (dir.getChildFile ("new").exists());
    dir.deleteRecursively();
}
