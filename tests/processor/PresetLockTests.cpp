// Preset files and the locks others wait on: writing a user preset and listing the preset folder
// read and write disks that can be slow (a network home folder, a busy disk, files of megabytes).
// Meanwhile a host thread asking for the state or a program, and another instance listing its
// folder, must get their answers. Each test makes the disk work wait until the other side has
// answered or a generous cap has passed; before the locks were narrowed, the cap always passed.
#include "tests/StateTestSupport.h"
#include "tests/EngineAccess.h"
#include "platform/AtomicFile.h"
#include "platform/NativeFiles.h"
#include "presets/UserPresets.h"
#include "tests/ProcessorProbe.h"

#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace statetest;

namespace
{
constexpr auto kCap = std::chrono::seconds (10);   // far beyond any answer that does not wait

juce::File writeNamedPreset (const juce::File& folder, const juce::String& fileName, const juce::String& presetName)
{
    folder.createDirectory();
    const auto f = folder.getChildFile (fileName);
    EXPECT_TRUE (f.replaceWithText ("<NolvBassSynth presetName=\"" + presetName + "\"/>"));
    return f;
}

// A host call made on a thread of the host's own, while the message thread waits for it.
void onHostThread (const std::function<void()>& call)
{
    std::thread host (call);
    host.join();
}

// Factory program 5 as a host restores it: its state, and the parameter values it sounds with.
struct HostProgram
{
    HostProgram()
    {
        Proc reference;
        reference.setCurrentProgram (kProgram);
        state = save (reference);
        values = pictureOf (reference).params;
        name = ProcessorProbe::presets (reference)[(size_t) kProgram].name;
    }
    static constexpr int kProgram = 5;
    juce::MemoryBlock state;
    std::vector<std::pair<juce::String, float>> values;
    juce::String name;
};

int userEntriesNamed (const Proc& p, const juce::String& name)
{
    int n = 0;
    for (const auto& entry : ProcessorProbe::presets (p))
        n += entry.isUser && entry.name == name ? 1 : 0;
    return n;
}
} // namespace

// A host asks for the state and a program name while a user preset is on its way to the disk: it
// is answered at once, with the whole state, and the save still completes and lists the preset.
TEST (PresetLocks, AHostIsAnsweredWhileAUserPresetIsWritten)
{
    ScratchDataFolder scratch;
    Proc p;
    makeVaried (p);

    std::thread host;
    std::promise<juce::MemoryBlock> answer;
    auto answered = answer.get_future();
    bool inTime = false;
    NolvEngineAccess::presetFiles (p).write = [&] (const juce::File& file, const juce::String& text)
    {
        host = std::thread ([&]
        {
            juce::MemoryBlock state;
            p.getStateInformation (state);
            (void) p.getProgramName (0);
            answer.set_value (state);
        });
        inTime = answered.wait_for (kCap) == std::future_status::ready;
        return nolvplatform::replaceFileAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    };

    ASSERT_TRUE (p.saveUserPreset ("Slow Disk"));
    host.join();
    EXPECT_TRUE (inTime) << "the host waited for the preset file to reach the disk";

    const auto tree = treeOf (answered.get());
    EXPECT_TRUE (tree.isValid() && tree.hasProperty ("selPresetName")) << "the host got a whole state";
    const auto shown = p.shownPreset();
    EXPECT_TRUE (shown.isUser);
    EXPECT_EQ (shown.name, "Slow Disk");
    EXPECT_TRUE (scratch.presetFolder().getChildFile ("Slow Disk.nolvpreset").existsAsFile());
}

// A save the disk refuses lists nothing and leaves the selection as it was, also now that the
// write happens outside the lock.
TEST (PresetLocks, ARefusedWriteAddsNoEntry)
{
    ScratchDataFolder scratch;
    Proc p;
    const auto before = p.shownPreset();
    NolvEngineAccess::presetFiles (p).write = [] (const juce::File&, const juce::String&) { return false; };
    EXPECT_FALSE (p.saveUserPreset ("Full Disk"));
    const auto after = p.shownPreset();
    EXPECT_EQ (after.count, before.count);
    EXPECT_EQ (after.index, before.index);
}

// A host restores a session or changes the program while a user preset is on its way to the disk
// (as a new entry, or replacing one): the preset is written with the state taken before and
// listed, but the host's preset sounds and stays marked current. Marking the saved preset would
// show and save its name over the host's sound.
TEST (PresetLocks, AHostRestoreDuringASaveLeavesTheMarkOnWhatSounds)
{
    ScratchDataFolder scratch;
    const HostProgram drone;
    const struct { const char* what; std::function<void (Proc&)> host; } hosts[] = {
        { "a state restored", [&] (Proc& p) { restore (p, drone.state); } },
        { "a program change", [] (Proc& p) { p.setCurrentProgram (HostProgram::kProgram); } },
    };
    for (const bool replacing : { false, true })
    {
        for (const auto& h : hosts)
        {
            SCOPED_TRACE (juce::String (h.what) + (replacing ? ", replacing the preset" : ", a new preset"));
            Proc p;
            makeVaried (p);
            if (replacing)
            {
                ASSERT_TRUE (p.saveUserPreset ("Mine"));
            }
            NolvEngineAccess::presetFiles (p).write = [&] (const juce::File& file, const juce::String& text)
            {
                onHostThread ([&] { h.host (p); });
                return nolvplatform::replaceFileAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
            };

            ASSERT_TRUE (p.saveUserPreset ("Mine"));
            NolvEngineAccess::presetFiles (p).write = nullptr;

            const auto shown = p.shownPreset();
            EXPECT_EQ (shown.name, drone.name);
            EXPECT_EQ (shown.index, HostProgram::kProgram);
            EXPECT_EQ (treeOf (save (p)).getProperty ("selPresetName").toString(), drone.name);
            EXPECT_TRUE (pictureOf (p).params == drone.values) << "the host's values sound";
            EXPECT_EQ (userEntriesNamed (p, "Mine"), 1);

            // The file holds the sound as it was when the save began.
            ASSERT_TRUE (p.selectPreset ((int) ProcessorProbe::presets (p).size() - 1));
            EXPECT_EQ (p.shownPreset().name, "Mine");
            EXPECT_FLOAT_EQ (plain (p, "cutoff"), 1234.0f);
            scratch.presetFolder().deleteRecursively();
        }
    }
}

// A host restores a session or changes the program while the current user preset is deleted:
// while its file is removed, or while the next entry's file is read to take its place. What the
// host made sound stays, and the mark names it: by its place in the shortened list, or as gone
// when it is the deleted preset itself. Loading the next entry (or marking the deleted preset
// gone when the next cannot be read) would cover the host's sound or misname it.
TEST (PresetLocks, AHostRestoreDuringADeletionKeepsWhatItMadeSound)
{
    ScratchDataFolder scratch;
    const HostProgram drone;
    enum class Seam { removing, readingNext, readingNextFails };
    struct Row
    {
        const char* what;
        Seam seam;
        int host;                // 0: program 5, 1: a state naming "Two", 2: a state naming "One"
        juce::String shownName;  // empty: the host's program
        int shownIndex;          // -1: none (gone), -2: the host's program, else after the factory entries
        float cutoff;            // 0: the host's program's values
    };
    const Row rows[] = {
        { "program change while the file is removed", Seam::removing, 0, {}, -2, 0.0f },
        { "a state naming the next preset while the file is removed", Seam::removing, 1, "Two", 0, 321.0f },
        { "a state naming the deleted preset while the file is removed", Seam::removing, 2, "One", -1, 500.0f },
        { "program change while the next file is read", Seam::readingNext, 0, {}, -2, 0.0f },
        { "program change while the next file is read, which fails", Seam::readingNextFails, 0, {}, -2, 0.0f },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        Proc p;
        makeVaried (p);
        setPlain (p, "cutoff", 500.0f);
        ASSERT_TRUE (p.saveUserPreset ("One"));
        setPlain (p, "cutoff", 321.0f);
        ASSERT_TRUE (p.saveUserPreset ("Two"));
        const auto namingTwo = save (p);
        ASSERT_TRUE (p.selectPreset (ProcessorProbe::factoryCount (p)));
        ASSERT_EQ (p.shownPreset().name, "One");
        const auto namingOne = save (p);

        auto host = [&]
        {
            onHostThread ([&]
            {
                if (r.host == 0)
                    p.setCurrentProgram (HostProgram::kProgram);
                else
                    restore (p, r.host == 1 ? namingTwo : namingOne);
            });
        };
        auto& files = NolvEngineAccess::presetFiles (p);
        if (r.seam == Seam::removing)
            files.remove = [&] (const std::string& path) { host(); return nolvplatform::removeFile (path); };
        else
            files.read = [&] (const std::string& path)
            {
                host();
                return r.seam == Seam::readingNext ? nolvpresets::readXmlFile (path) : nullptr;
            };

        juce::String gone;
        EXPECT_EQ (p.deleteCurrentUserPreset (gone), Proc::PresetDeletion::deleted);
        files = {};
        EXPECT_EQ (gone, "One");
        EXPECT_EQ (userEntriesNamed (p, "One"), 0);
        EXPECT_EQ (userEntriesNamed (p, "Two"), 1);
        EXPECT_FALSE (scratch.presetFolder().getChildFile ("One.nolvpreset").exists());

        const auto shown = p.shownPreset();
        if (r.shownIndex == -2)
        {
            EXPECT_EQ (shown.name, drone.name);
            EXPECT_EQ (shown.index, HostProgram::kProgram);
            EXPECT_TRUE (pictureOf (p).params == drone.values) << "the host's values sound";
        }
        else
        {
            EXPECT_EQ (shown.name, r.shownName);
            EXPECT_EQ (shown.index, r.shownIndex < 0 ? -1 : ProcessorProbe::factoryCount (p) + r.shownIndex);
            EXPECT_FLOAT_EQ (plain (p, "cutoff"), r.cutoff);
        }
        EXPECT_EQ (treeOf (save (p)).getProperty ("selPresetName").toString(), shown.name);
        scratch.presetFolder().deleteRecursively();
    }
}

// A user preset's file is read and parsed when it is selected, and when deleting the current one
// makes the next one current: a host asking for the state meanwhile is answered at once, and the
// preset still sounds.
TEST (PresetLocks, AHostIsAnsweredWhileAUserPresetIsRead)
{
    ScratchDataFolder scratch;
    for (const bool deleting : { false, true })
    {
        SCOPED_TRACE (deleting ? "deleting the one before" : "selecting it");
        Proc p;
        makeVaried (p);
        ASSERT_TRUE (p.saveUserPreset ("One"));
        setPlain (p, "cutoff", 321.0f);
        ASSERT_TRUE (p.saveUserPreset ("Two"));
        const int one = ProcessorProbe::factoryCount (p), two = ProcessorProbe::factoryCount (p) + 1;
        ASSERT_TRUE (p.selectPreset (deleting ? one : 0));
        ASSERT_NE (plain (p, "cutoff"), 321.0f);

        std::thread host;
        std::promise<void> answer;
        auto answered = answer.get_future();
        bool inTime = false;
        NolvEngineAccess::presetFiles (p).read = [&] (const std::string& path)
        {
            host = std::thread ([&]
            {
                (void) save (p);
                (void) p.getProgramName (0);
                answer.set_value();
            });
            inTime = answered.wait_for (kCap) == std::future_status::ready;
            return nolvpresets::readXmlFile (path);
        };

        if (deleting)
        {
            juce::String gone;
            EXPECT_EQ (p.deleteCurrentUserPreset (gone), Proc::PresetDeletion::deleted);
            EXPECT_EQ (gone, "One");
        }
        else
        {
            EXPECT_TRUE (p.selectPreset (two));
        }
        if (host.joinable())
            host.join();
        EXPECT_TRUE (inTime) << "the host waited for the preset file to be read";
        EXPECT_EQ (p.shownPreset().name, "Two");
        EXPECT_FLOAT_EQ (plain (p, "cutoff"), 321.0f) << "the preset read sounds";
        scratch.presetFolder().deleteRecursively();
    }
}

// One instance lists a folder whose file takes long to read; another lists its own folder
// meanwhile (the name table is shared by the whole process) and is not held up. Both lists are
// right, and the slow one's name is what a later listing of its folder remembers.
TEST (PresetLocks, AListingIsNotHeldUpByAnotherInstancesSlowFile)
{
    ScratchDataFolder scratch;
    const auto slowFolder = scratch.root().getChildFile ("slow");
    const auto quickFolder = scratch.root().getChildFile ("quick");
    writeNamedPreset (slowFolder, "a.nolvpreset", "Big File");
    writeNamedPreset (quickFolder, "b.nolvpreset", "Quick");

    std::promise<void> reading, release;
    auto releaseSeen = release.get_future();
    std::vector<nolvpresets::ListedFile> slowList;
    std::thread slow ([&]
    {
        slowList = nolvpresets::listPresets (slowFolder, [&] (const std::string&, const juce::String&)
        {
            reading.set_value();
            releaseSeen.wait_for (3 * kCap);   // let go only once the other listing was judged
            return juce::String ("Big File");
        });
    });
    reading.get_future().wait();

    auto quick = std::async (std::launch::async, [&] { return nolvpresets::listPresets (quickFolder); });
    const bool inTime = quick.wait_for (kCap) == std::future_status::ready;
    release.set_value();
    slow.join();
    EXPECT_TRUE (inTime) << "a listing waited while another instance read its files";

    const auto quickList = quick.get();
    ASSERT_EQ (quickList.size(), 1u);
    EXPECT_EQ (quickList[0].name, "Quick");
    ASSERT_EQ (slowList.size(), 1u);
    EXPECT_EQ (slowList[0].name, "Big File");

    // Unchanged since: the remembered name, without reading the file again.
    bool readAgain = false;
    const auto again = nolvpresets::listPresets (slowFolder, [&] (const std::string&, const juce::String&)
    {
        readAgain = true;
        return juce::String ("Read Again");
    });
    ASSERT_EQ (again.size(), 1u);
    EXPECT_EQ (again[0].name, "Big File");
    EXPECT_FALSE (readAgain);
}
