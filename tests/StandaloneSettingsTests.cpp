// The Standalone's own settings file, looked at before the framework's properties class reads it:
// a file the framework wrote is left for it; anything its parser cannot take safely (the text that
// made the Standalone spin at start, a FIFO, a link to a device, a folder, a file too large) is
// moved aside whole, so the application starts afresh and nothing is lost. (The built Standalone
// starting with such a file: tests/host/StandaloneTourTests.cpp.)
#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include "standalone/SettingsCheck.h"
#include "tests/FifoWatch.h"

#include <cstring>
#include <functional>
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
            ASSERT_TRUE (file.loadFileAsData (before));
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
                EXPECT_TRUE (check.keptAs.loadFileAsData (kept) && sameBytes (kept, before));
        }
        else
        {
            EXPECT_EQ (check.keptAs, juce::File());
            juce::MemoryBlock after;
            if (kindOf (file) == 'f')
                EXPECT_TRUE (file.loadFileAsData (after) && sameBytes (after, before)) << "a readable file was changed";
        }
        if (r.keptKind == 'd')
            EXPECT_EQ (check.keptAs.getChildFile ("inside").loadFileAsString(), "kept");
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
