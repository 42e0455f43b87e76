// The host is told of values only when no lock of the plug-in's that a host thread waits on is
// held. A host may take a lock of its own when it hears of a value on the message thread, while
// another of its threads holds that lock and asks for the state or restores one: if the plug-in
// told it while holding the lock the state calls take, the two would wait for each other for ever.
// Every operation that sets values under that lock is run here against such a host (see
// tests/LockingHost.h), whose worker asks for the state or restores one.
#include "tests/StateTestSupport.h"
#include "tests/LockingHost.h"

#include <functional>

using namespace statetest;

TEST (HostLockOrder, NothingTellsTheHostWhileAHostThreadWaitsForTheStateLock)
{
    ScratchDataFolder scratch;
    Proc other;
    other.selectPreset (12);
    setPlain (other, "cutoff", 321.0f);
    const auto otherState = save (other);
    const auto otherPatch = other.patchText();

    // A learned controller moved (as the render thread moves it): the next state written or user
    // preset saved publishes its value first.
    const auto learnedMove = [] (Proc& p)
    {
        p.midiLearn().deserialiseMidiLearn ("cutoff:74");
        p.midiLearn().learnOrApplyController (74, 100);
    };
    const auto userPresetIndex = [] (Proc& p) { return (int) ProcessorProbe::presets (p).size() - 1; };

    const struct
    {
        const char* what;
        std::function<void (Proc&)> before;   // untimed set-up
        std::function<void (Proc&)> action;   // on the message thread, against the host
    } actions[] = {
        { "a factory preset chosen", {}, [] (Proc& p) { p.selectPreset (3); } },
        { "a program change on the message thread", {}, [] (Proc& p) { p.setCurrentProgram (9); } },
        { "a user preset chosen",
          [] (Proc& p) { setPlain (p, "cutoff", 777.0f); ASSERT_TRUE (p.saveUserPreset ("Mine")); p.selectPreset (0); },
          [&] (Proc& p) { p.selectPreset (userPresetIndex (p)); } },
        { "a user preset deleted, the next entry loaded",
          [] (Proc& p) { ASSERT_TRUE (p.saveUserPreset ("Gone")); },
          [] (Proc& p) { juce::String name; p.deleteCurrentUserPreset (name); } },
        { "a patch pasted", {}, [&] (Proc& p) { ASSERT_TRUE (p.pastePatch (otherPatch)); } },
        { "a state restored on the message thread", {}, [&] (Proc& p) { restore (p, otherState); } },
        { "a state written with a learned value on its way", learnedMove, [] (Proc& p) { (void) save (p); } },
        { "a user preset saved with a learned value on its way", learnedMove,
          [] (Proc& p) { ASSERT_TRUE (p.saveUserPreset ("Learned")); } },
    };

    const struct
    {
        const char* what;
        std::function<void (Proc&)> call;
    } workers[] = {
        { "asks for the state", [] (Proc& p) { (void) save (p); } },
        { "restores a state", [&] (Proc& p) { restore (p, otherState); } },
    };

    for (const auto& a : actions)
    {
        for (const auto& w : workers)
        {
            SCOPED_TRACE (juce::String (a.what) + ", while the host's worker " + w.what);
            scratch.presetFolder().deleteRecursively();
            Proc p;
            if (a.before)
                a.before (p);
            nolvtest::LockingHost host (p, [&] { w.call (p); });
            const auto outcome = host.run ([&] { a.action (p); });
            EXPECT_TRUE (outcome.told) << "the host heard of no value";
            EXPECT_TRUE (outcome.noDeadlock) << "the host was told of a value while its worker waited for the plug-in's lock";
        }
    }
}
