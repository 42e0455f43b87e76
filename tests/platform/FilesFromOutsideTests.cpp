// Files the plug-in reads from outside when something else stands at the path: a FIFO, a device,
// a folder, a link to one of them. Each is refused at once and nothing waits on it. The FIFO
// watch (FifoWatch.h) lets a reader stuck on a FIFO go and counts it, so a reader that waits
// fails its test instead of hanging it.
#include "tests/FifoWatch.h"
#include "tests/StateTestSupport.h"
#include "tests/update/UpdateTestSupport.h"
#include "tests/ProcessorProbe.h"

#include "platform/NativeFiles.h"

#include <unistd.h>

using fifotest::FifoWatch;
using nolvplatform::ReadResult;

namespace
{
std::string nativePathOf (const juce::File& f) { return f.getFullPathName().toStdString(); }
} // namespace

TEST (FilesFromOutside, OnlyARegularFileIsReadAndNothingElseIsWaitedOn)
{
    juce::TemporaryFile scratch;
    const auto dir = scratch.getFile();
    ASSERT_TRUE (dir.createDirectory());
    auto at = [&] (const char* name) { return nativePathOf (dir.getChildFile (name)); };

    ASSERT_TRUE (dir.getChildFile ("file").replaceWithText ("content"));
    ASSERT_TRUE (dir.getChildFile ("empty").create());
    ASSERT_TRUE (dir.getChildFile ("large").replaceWithText (juce::String::repeatedString ("x", 65)));
    ASSERT_TRUE (dir.getChildFile ("folder").createDirectory());
    ASSERT_TRUE (fifotest::makeFifo (at ("fifo")));
    ASSERT_EQ (::symlink (at ("fifo").c_str(), at ("link to fifo").c_str()), 0);
    ASSERT_EQ (::symlink ("/dev/null", at ("link to device").c_str()), 0);
    ASSERT_EQ (::symlink (at ("file").c_str(), at ("link to file").c_str()), 0);
    FifoWatch watch ({ at ("fifo") });

    const struct { std::string path; ReadResult expected; } rows[] = {
        { at ("file"), ReadResult::ok },
        { at ("link to file"), ReadResult::ok },
        { at ("empty"), ReadResult::empty },
        { at ("large"), ReadResult::tooLarge },   // the bound is 64 bytes
        { at ("missing"), ReadResult::missing },
        { at ("file") + "/below a file", ReadResult::missing },
        { at ("folder"), ReadResult::notRegularFile },
        { at ("fifo"), ReadResult::notRegularFile },
        { at ("link to fifo"), ReadResult::notRegularFile },
        { at ("link to device"), ReadResult::notRegularFile },
        { "/dev/zero", ReadResult::notRegularFile },   // would never end
        { "", ReadResult::missing },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.path);
        juce::MemoryBlock out;
        EXPECT_EQ (nolvplatform::readRegularFile (r.path, out, 64), r.expected);
        EXPECT_EQ (out.toString(), r.expected == ReadResult::ok ? "content" : "");
    }
    EXPECT_EQ (watch.released(), 0) << "a FIFO was opened and waited on";
    EXPECT_EQ (nolvplatform::describe (ReadResult::notRegularFile), "is not a regular file");
}

// A user preset file swapped for a FIFO after the folder was listed: selecting it used to hang.
TEST (FilesFromOutside, APresetSwappedForAFifoIsRefusedWhenSelected)
{
    statetest::ScratchDataFolder scratch;
    statetest::Proc p;
    ASSERT_TRUE (p.saveUserPreset ("Swapped"));
    const int user = ProcessorProbe::currentPreset (p).index();
    p.selectPreset (3);
    const auto path = ProcessorProbe::presets (p)[(size_t) user].nativePath;
    ASSERT_TRUE (fifotest::makeFifo (path));
    FifoWatch watch ({ path });

    const auto before = statetest::pictureOf (p);
    EXPECT_FALSE (p.selectPreset (user));
    EXPECT_EQ (watch.released(), 0) << "selecting the preset waited on the FIFO";
    EXPECT_EQ (before.differences (statetest::pictureOf (p)), "");

    // A new instance lists the folder without it.
    statetest::Proc q;
    EXPECT_EQ ((int) ProcessorProbe::presets (q).size(), ProcessorProbe::factoryCount (q));
    EXPECT_EQ (watch.released(), 0);
}

// The update check's settings file as a FIFO: the first editor's start-up read used to hang the
// message thread, and the host with it. It reads as no settings (so a check starts), and the save
// that follows leaves the FIFO where it is.
TEST (FilesFromOutside, ASettingsFileThatIsAFifoDoesNotHoldUpTheFirstEditor)
{
    updatetest::ScratchSettings settings;
    ASSERT_TRUE (settings.file().getParentDirectory().createDirectory());
    const auto path = nativePathOf (settings.file());
    ASSERT_TRUE (fifotest::makeFifo (path));
    FifoWatch watch ({ path });

    nolvupdate::UpdateChecker checker;
    auto tuning = updatetest::testTuning();
    int threadStarts = 0;
    tuning.startThread = [&] (std::function<void()>) { ++threadStarts; return false; };   // no network
    checker.setTuning (tuning);
    bool done = false;
    checker.bootstrap (done, true);

    EXPECT_EQ (watch.released(), 0) << "the settings read waited on the FIFO";
    EXPECT_EQ (threadStarts, 1);
    struct stat st {};
    ASSERT_EQ (::lstat (path.c_str(), &st), 0);
    EXPECT_TRUE (S_ISFIFO (st.st_mode)) << "the save replaced what was not its file";
}
