// Outside input that once crashed or hung the plug-in: state blobs and preset files with overlong
// UTF-8 or a processing instruction inside the root, thousands of attributes, file names that are
// not UTF-8, host positions far beyond any session, and saves onto a full disk. Each must end in
// a clear refusal or failure with nothing lost. (A hang shows as the test's timeout.)
#include "tests/StateTestSupport.h"
#include "tests/TestSupport.h"
#include "tests/ProcessorProbe.h"

#include "platform/AtomicFile.h"
#include "platform/Utf8.h"
#include "presets/UserPresets.h"

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace statetest;

namespace
{
juce::File outsideInput (const char* name)
{
    return juce::File (NOLV_SOURCE_DIR).getChildFile ("tests/data/outside-input").getChildFile (name);
}

juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock data;
    EXPECT_TRUE (f.loadFileAsData (data)) << f.getFullPathName();
    return data;
}

// The XML inside a state blob, as a preset file holds it.
juce::MemoryBlock xmlOfBlob (const juce::MemoryBlock& blob)
{
    juce::MemoryBlock xml;
    if (blob.getSize() > 9)
        xml.append (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9);
    return xml;
}

// A root element with n attributes, as the probe that found the cubic duplicate check built it.
juce::MemoryBlock manyAttributes (int n, bool repeatLast = false)
{
    juce::String xml ("<NolvBassSynth");
    for (int i = 0; i < n; ++i)
        xml << " a" << (repeatLast && i == n - 1 ? 0 : i) << "=\"1\"";
    xml << "/>";
    return wrapText (xml);
}

// Writes a file under a name given as raw bytes (which need not be UTF-8).
bool writeRaw (const juce::File& folder, const std::string& rawName, const juce::String& text)
{
    folder.createDirectory();
    const auto path = folder.getFullPathName().toStdString() + "/" + rawName;
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const auto n = (ssize_t) text.getNumBytesAsUTF8();
    const bool ok = ::write (fd, text.toRawUTF8(), (size_t) n) == n;
    ::close (fd);
    return ok;
}

// A file-size limit for this process, as a full disk would behave: writes past it fail (with
// SIGXFSZ ignored, they return an error instead of ending the process).
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        oldHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        active = ::setrlimit (RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, oldHandler);
    }
    bool active = false;

private:
    rlimit previous {};
    void (*oldHandler) (int) = nullptr;
};

juce::StringArray hiddenFiles (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, ".*"))
        names.add (f.getFileName());
    return names;
}
} // namespace

//==============================================================================
TEST (OutsideInput, HostileStateBlobsAreRefusedAndChangeNothing)
{
    const struct { const char* what; juce::MemoryBlock blob; } cases[] = {
        { "overlong UTF-8 in midiLearn (heap overflow)", bytesOf (outsideInput ("learn_min.state")) },
        { "longer overlong run (aborted a Release build)", bytesOf (outsideInput ("learn_overflow.state")) },
        { "processing instruction then text (parser looped forever)", bytesOf (outsideInput ("pi_hang.state")) },
        { "3000 attributes (minutes in a cubic duplicate check)", manyAttributes (3000) },
        { "a duplicate among 200 attributes", manyAttributes (200, true) },
    };

    Proc p;
    makeVaried (p);
    const auto before = pictureOf (p);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (p.restoreState (c.blob.getData(), (int) c.blob.getSize()));
        EXPECT_EQ (before.differences (pictureOf (p)), "");
    }

    // The same plain attributes within the bound are a state like any other.
    const auto plainAttributes = manyAttributes (200);
    EXPECT_TRUE (p.restoreState (plainAttributes.getData(), (int) plainAttributes.getSize()));
}

TEST (OutsideInput, HostilePresetFilesDoNotStopAnInstanceAndAreRefusedWhenSelected)
{
    ScratchDataFolder scratch;
    const auto folder = scratch.presetFolder();
    folder.createDirectory();
    for (const char* name : { "learn_min", "learn_overflow", "pi_hang" })
    {
        const auto xml = xmlOfBlob (bytesOf (outsideInput ((juce::String (name) + ".state").toRawUTF8())));
        ASSERT_TRUE (folder.getChildFile (juce::String (name) + ".nolvpreset").replaceWithData (xml.getData(), xml.getSize()));
    }

    // Constructing an instance lists the folder; the instruction file used to hang it for good.
    Proc p;
    ASSERT_EQ ((int) ProcessorProbe::presets (p).size(), ProcessorProbe::factoryCount (p) + 3);
    makeVaried (p);
    const auto before = pictureOf (p);
    for (int i = ProcessorProbe::factoryCount (p); i < (int) ProcessorProbe::presets (p).size(); ++i)
    {
        SCOPED_TRACE (ProcessorProbe::presets (p)[(size_t) i].file.getFileName().toStdString());
        // Listed under the file name: the file does not read as a preset.
        EXPECT_EQ (ProcessorProbe::presets (p)[(size_t) i].name, ProcessorProbe::presets (p)[(size_t) i].file.getFileNameWithoutExtension());
        EXPECT_FALSE (p.selectPreset (i));
        EXPECT_EQ (before.differences (pictureOf (p)), "");
    }
}

//==============================================================================
TEST (OutsideInput, StrictUtf8)
{
    const struct { const char* what; std::string bytes; bool valid; const char* lossy; } cases[] = {
        { "ASCII", "abc", true, "abc" },
        { "two, three and four bytes", "\xc3\xa4\xe2\x82\xac\xf0\x9f\x8e\xb8", true, "\xc3\xa4\xe2\x82\xac\xf0\x9f\x8e\xb8" },
        { "highest code point", "\xf4\x8f\xbf\xbf", true, "\xf4\x8f\xbf\xbf" },
        { "overlong 4-byte form found in a state", "a\xf0\x8d\x96\x89z", false, "a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdz" },
        { "overlong slash", "\xc0\xaf", false, "\xef\xbf\xbd\xef\xbf\xbd" },
        { "overlong 3-byte form", "\xe0\x80\xaf", false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
        { "surrogate", "\xed\xa0\x80", false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
        { "stray continuation byte", "a\x80", false, "a\xef\xbf\xbd" },
        { "cut short at the end", "a\xe2\x82", false, "a\xef\xbf\xbd" },
        { "lead byte that never starts a sequence", "\xff" "b", false, "\xef\xbf\xbd" "b" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (nolvplatform::isStrictUtf8 (c.bytes.data(), c.bytes.size()), c.valid);
        const auto text = nolvplatform::textFromUtf8Lossy (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (std::string (text.toRawUTF8()), std::string (c.lossy));
        // JUCE's own looser check passes the overlong forms: that is why it is not used.
        if (c.valid)
        {
            EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (c.bytes.data(), (int) c.bytes.size()));
        }
    }
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString ("\xf0\x8d\x96\x89", 4));
}

TEST (OutsideInput, PresetFileNamesThatAreNotUtf8AreShownReadablyAndStillLoad)
{
    ScratchDataFolder scratch;
    const auto folder = scratch.presetFolder();
    Proc source;
    setPlain (source, "cutoff", 4321.0f);
    ASSERT_TRUE (source.saveUserPreset ("Source"));
    auto text = folder.getChildFile ("Source.nolvpreset").loadFileAsString();
    ASSERT_TRUE (folder.getChildFile ("Source.nolvpreset").deleteFile());
    // Without a stored name the list shows the file name.
    text = text.replace ("presetName=\"Source\"", "");
    ASSERT_TRUE (writeRaw (folder, std::string ("B\xff\xfess \xf0\x8d\x96\x89.nolvpreset"), text));

    Proc p;
    ASSERT_EQ ((int) ProcessorProbe::presets (p).size(), ProcessorProbe::factoryCount (p) + 1);
    const auto& entry = ProcessorProbe::presets (p).back();
    const juce::String replacement = juce::String::charToString ((juce::juce_wchar) 0xfffd);
    EXPECT_EQ (entry.name, "B" + juce::String::repeatedString (replacement, 2) + "ss " + juce::String::repeatedString (replacement, 4));
    EXPECT_TRUE (p.selectPreset ((int) ProcessorProbe::presets (p).size() - 1));
    EXPECT_NEAR (plain (p, "cutoff"), 4321.0f, 0.5f);

    // The state names the selection by its shown file name, and a new instance finds it again.
    const auto blob = save (p);
    Proc q;
    restore (q, blob);
    EXPECT_EQ (ProcessorProbe::currentPreset (q).index(), (int) ProcessorProbe::presets (q).size() - 1);
}

TEST (OutsideInput, TheSharedListingFollowsChangesToTheFolder)
{
    ScratchDataFolder scratch;
    const auto folder = scratch.presetFolder();
    folder.createDirectory();
    auto write = [&] (const char* file, const char* name)
    {
        ASSERT_TRUE (folder.getChildFile (file).replaceWithText (juce::String ("<NolvBassSynth presetName=\"") + name + "\"/>"));
    };
    auto names = [&]
    {
        juce::StringArray out;
        for (const auto& e : nolvpresets::listPresets (folder))
            out.add (e.name);
        return out.joinIntoString ("|");
    };

    write ("a.nolvpreset", "First");
    write ("b.nolvpreset", "Second");
    EXPECT_EQ (names(), "First|Second");
    EXPECT_EQ (names(), "First|Second");   // from the shared listing this time

    write ("a.nolvpreset", "Renamed Elsewhere");   // another instance saved over it
    ASSERT_TRUE (folder.getChildFile ("b.nolvpreset").deleteFile());
    write ("c.nolvpreset", "Third");
    EXPECT_EQ (names(), "Renamed Elsewhere|Third");
}

//==============================================================================
// Host positions are checked for finiteness, and now also for size: huge values must not reach
// an integer cast (the sanitizer build checks float-to-integer overflow).
TEST (OutsideInput, ExtremeHostPositionsStayDefinedAndFinite)
{
    struct WildPlayHead final : public juce::AudioPlayHead
    {
        double ppq = 0.0, barStart = 0.0, loopStart = 0.0, loopEnd = 0.0;
        int numerator = 4, denominator = 4;
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            info.setBpm (120.0);
            info.setPpqPosition (ppq);
            info.setPpqPositionOfLastBarStart (barStart);
            info.setTimeSignature (TimeSignature { numerator, denominator });
            info.setIsLooping (true);
            info.setLoopPoints (LoopPoints { loopStart, loopEnd });
            return info;
        }
    };
    const double inf = std::numeric_limits<double>::infinity();
    const struct { double ppq, barStart, loopStart, loopEnd; int num, den; } cases[] = {
        { 1.0e300, 1.0e300, 0.0, 1.0e300, 4, 4 },
        { -1.0e300, -1.0e300, -inf, inf, 4, 4 },
        { 9.3e18, 9.2e18, 1.0e19, 2.0e19, 1, 1 << 30 },
        { 3.0e9, 2.9e9, 0.0, 4.0, 1 << 30, 1 },
        { 5.0, std::nan (""), std::nan (""), 8.0, 7, 8 },
    };

    nolvtest::Host host;
    WildPlayHead head;
    host.p().setPlayHead (&head);
    host.set ("clipOn", 1.0f);
    host.set ("lfoSync", 1.0f);
    host.set ("delaySync", 1.0f);
    juce::MidiBuffer midi;
    nolvtest::noteOn (midi, 0, 36);
    for (const auto& c : cases)
    {
        head.ppq = c.ppq;
        head.barStart = c.barStart;
        head.loopStart = c.loopStart;
        head.loopEnd = c.loopEnd;
        head.numerator = c.num;
        head.denominator = c.den;
        host.render (4096, midi);
        midi.clear();
    }
    host.p().setPlayHead (nullptr);
    EXPECT_TRUE (nolvtest::allFinite (host.left));
    EXPECT_TRUE (nolvtest::allFinite (host.right));
}

//==============================================================================
// A full disk (here a file-size limit smaller than a preset) while saving over a good preset.
TEST (OutsideInput, ASaveThatCannotCompleteKeepsTheOldPresetAndSaysSo)
{
    ScratchDataFolder scratch;
    Proc p;
    setPlain (p, "cutoff", 1111.0f);
    ASSERT_TRUE (p.saveUserPreset ("Keeper"));
    const auto file = scratch.presetFolder().getChildFile ("Keeper.nolvpreset");
    const auto good = file.loadFileAsString();
    ASSERT_GT (good.length(), 2000);
    const auto entries = ProcessorProbe::presets (p).size();

    setPlain (p, "cutoff", 2222.0f);
    {
        FileSizeLimit limit (1024);
        ASSERT_TRUE (limit.active);
        EXPECT_FALSE (p.saveUserPreset ("Keeper"));
        EXPECT_FALSE (p.saveUserPreset ("Another"));
    }
    EXPECT_EQ (file.loadFileAsString(), good);
    EXPECT_EQ (ProcessorProbe::presets (p).size(), entries);
    EXPECT_FALSE (scratch.presetFolder().getChildFile ("Another.nolvpreset").exists());
    EXPECT_EQ (hiddenFiles (scratch.presetFolder()).joinIntoString (","), "");

    // With room again the same save goes through.
    EXPECT_TRUE (p.saveUserPreset ("Keeper"));
    EXPECT_NE (file.loadFileAsString(), good);
}

// In a sticky folder anyone may write (as /tmp), a file another user puts at the target stays
// theirs: replaced keeping its owner, as a replaced file is, it would hand them what is written.
// One planted after the writer opened, while the new content was being written, is refused when
// the writer commits; the folder owner's file is replaced.
TEST (OutsideInput, AtomicWriterLeavesAFilePlantedInAStickySharedFolderAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the super-user can give a file to another user";
    juce::TemporaryFile scratchDir;
    const auto dir = scratchDir.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto folderPath = dir.getFullPathName().toStdString();
    ASSERT_EQ (::chmod (folderPath.c_str(), 01777), 0);
    const auto target = dir.getChildFile ("out.txt");
    const auto targetPath = target.getFullPathName().toStdString();
    auto ownerOf = [&]
    {
        struct stat st {};
        ::lstat (targetPath.c_str(), &st);
        return st.st_uid;
    };

    {
        nolvplatform::AtomicFileWriter writer (target);
        ASSERT_TRUE (writer.isOpen());
        ASSERT_TRUE (writer.createStream()->write ("for root only", 13));
        // Another user (uid 65534) plants a file open to them at the name.
        ASSERT_TRUE (target.replaceWithText ("planted"));
        ASSERT_EQ (::chmod (targetPath.c_str(), 0666), 0);
        ASSERT_EQ (::chown (targetPath.c_str(), 65534, 65534), 0);
        EXPECT_FALSE (writer.commit());
        EXPECT_TRUE (writer.error().contains ("another user's file in a shared folder")) << writer.error();
    }
    EXPECT_EQ (target.loadFileAsString(), "planted");
    EXPECT_EQ (ownerOf(), 65534u);
    EXPECT_EQ (hiddenFiles (dir).joinIntoString (","), "");

    // The folder is theirs: so is what lies in it.
    ASSERT_EQ (::chown (folderPath.c_str(), 65534, 65534), 0);
    EXPECT_TRUE (nolvplatform::replaceFileAtomically (target, "new", 3));
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (ownerOf(), 65534u);
    dir.deleteRecursively();
}

// A link another user put in a sticky folder anyone may write is not followed as a folder of the
// path either, however it is reached: it would choose the folder the caller writes in (here one
// only the super-user may write). The kernel's own rule (fs.protected_symlinks) is off on some
// systems, so the refusal must be the writer's own. The folder owner's links and the caller's own
// are followed there.
TEST (OutsideInput, AtomicWriterFollowsNoStrangersLinkAsAFolderInAStickySharedFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the super-user can give a link to another user";
    const struct { const char* what; const char* out; uid_t linkOwner, folderOwner; bool written; } rows[] = {
        { "another user's link as the folder", "sticky/dirlink/x.wav", 12345, 0, false },
        { "another user's link reached through the caller's own", "mine/x.wav", 12345, 0, false },
        { "the folder owner's link", "sticky/dirlink/x.wav", 12345, 12345, true },
        { "the caller's own link", "mine/x.wav", 0, 12345, true },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        juce::TemporaryFile scratchDir;
        const auto dir = scratchDir.getFile();
        const auto priv = dir.getChildFile ("private"), sticky = dir.getChildFile ("sticky");
        ASSERT_TRUE (priv.createDirectory() && sticky.createDirectory());
        ASSERT_EQ (::chmod (priv.getFullPathName().toRawUTF8(), 0700), 0);
        ASSERT_EQ (::chmod (sticky.getFullPathName().toRawUTF8(), 01777), 0);
        ASSERT_EQ (::chown (sticky.getFullPathName().toRawUTF8(), r.folderOwner, r.folderOwner), 0);
        const auto dirlink = sticky.getChildFile ("dirlink").getFullPathName();
        ASSERT_EQ (::symlink (priv.getFullPathName().toRawUTF8(), dirlink.toRawUTF8()), 0);
        ASSERT_EQ (::lchown (dirlink.toRawUTF8(), r.linkOwner, r.linkOwner), 0);
        ASSERT_EQ (::symlink ("sticky/dirlink", dir.getChildFile ("mine").getFullPathName().toRawUTF8()), 0);

        {
            nolvplatform::AtomicFileWriter writer (dir.getChildFile (r.out));
            EXPECT_EQ (writer.isOpen(), r.written) << writer.error();
            if (r.written)
            {
                ASSERT_TRUE (writer.createStream()->write ("new", 3));
                EXPECT_TRUE (writer.commit()) << writer.error();
            }
            else
            {
                EXPECT_TRUE (writer.error().contains ("symbolic link another user put in a shared folder (" + dirlink + ")")) << writer.error();
            }
        }
        EXPECT_EQ (priv.getChildFile ("x.wav").exists(), r.written);
        if (r.written)
        {
            EXPECT_EQ (priv.getChildFile ("x.wav").loadFileAsString(), "new");
        }
        EXPECT_TRUE (juce::File (dirlink).isSymbolicLink());
        EXPECT_EQ (hiddenFiles (priv).joinIntoString (","), "");
        dir.deleteRecursively();
    }
}

TEST (OutsideInput, AtomicWriterRefusesFoldersAndLeavesNothingBehind)
{
    juce::TemporaryFile scratchDir;
    const auto dir = scratchDir.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto sub = dir.getChildFile ("sub");
    ASSERT_TRUE (sub.createDirectory());
    ASSERT_TRUE (sub.getChildFile ("inside.txt").replaceWithText ("kept"));

    EXPECT_FALSE (nolvplatform::replaceFileAtomically (sub, "x", 1));
    EXPECT_TRUE (sub.getChildFile ("inside.txt").existsAsFile());
    EXPECT_FALSE (nolvplatform::replaceFileAtomically (dir.getChildFile ("missing/file.txt"), "x", 1));

    const auto target = dir.getChildFile ("target.txt");
    ASSERT_TRUE (nolvplatform::replaceFileAtomically (target, "new", 3));
    EXPECT_EQ (target.loadFileAsString(), "new");
    {
        // Abandoned without commit: the target keeps its content, the temporary file goes.
        nolvplatform::AtomicFileWriter writer (target);
        ASSERT_TRUE (writer.isOpen());
        writer.createStream()->write ("abandoned", 9);
    }
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (hiddenFiles (dir).joinIntoString (","), "");
    dir.deleteRecursively();
}
