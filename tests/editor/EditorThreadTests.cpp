// The editor on the message thread against a host thread calling the plug-in's state functions:
// the CLIP page painting while the host restores states with other clips, the bassline browser,
// arrows and clip menu reading which bassline is loaded meanwhile, and the editor storing
// its page and scale while the host saves and restores them. Run under ThreadSanitizer as well,
// which reports any read of a value the other thread writes unguarded.
#include "tests/StateTestSupport.h"
#include "tests/editor/ClipTestSupport.h"
#include "tests/editor/DisplaySupport.h"
#include "tests/editor/EditorProbe.h"
#include "ui/panels/ClipBrowser.h"
#include "ui/toolkit/NolvLookAndFeel.h"

#include <atomic>
#include <thread>

using namespace cliptest;
using editortest::OpenEditor;

namespace
{
class ClipPageThreads : public ClipPanelPaintTest
{
protected:
    juce::Image paint() { return panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f); }
};
} // namespace

// Two states whose clips differ in length, notes, accents and slides. Every frame painted while
// a host thread restores them in turn is one of the two clips' pictures, never a mix of both.
TEST_F (ClipPageThreads, TheClipPagePaintsWholeClipsWhileAHostThreadRestoresOthers)
{
    using nolvclip::kFlagAccent;
    using nolvclip::kFlagSlide;
    setClip (clipOf ({ note (0, 48, 36, 90, kFlagSlide), note (48, 24, 43, 100, kFlagAccent),
                       note (96, 72, 31, 60, kFlagSlide), note (240, 96, 40, 80) }));
    const auto blobA = statetest::save (*proc);
    setClip (clipOf ({ note (24, 24, 33, 70), note (72, 96, 45, 90, kFlagSlide | kFlagAccent),
                       note (192, 48, 38, 100, kFlagSlide), note (480, 120, 29, 90, kFlagSlide) }, 2));
    const auto blobB = statetest::save (*proc);

    statetest::restore (*proc, blobA);
    const auto pictureA = paint();
    statetest::restore (*proc, blobB);
    const auto pictureB = paint();
    editortest::writeSnapshot (pictureA, "clip-restored-a");
    editortest::writeSnapshot (pictureB, "clip-restored-b");
    ASSERT_FALSE (displaytest::samePixels (pictureA, pictureB));

    std::atomic<bool> stop { false };
    std::atomic<int> restores { 0 };
    std::thread host ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            const auto& blob = i % 2 == 0 ? blobA : blobB;
            proc->setStateInformation (blob.getData(), (int) blob.getSize());
            ++restores;
        }
    });

    // Painted until both clips have been seen a number of times and the host has restored many
    // times: on a loaded machine the host thread may start late or run in bursts, and frames
    // painted before it runs show nothing. Under ThreadSanitizer on a loaded machine a frame can
    // take seconds: 120 s at most, and five frames of each clip are enough (a quiet machine needs
    // well under a second).
    int sawA = 0, sawB = 0, torn = 0;
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 120000;
    while ((sawA < 5 || sawB < 5 || restores.load() < 40) && juce::Time::getMillisecondCounter() < giveUpAt)
    {
        const auto picture = paint();
        if (displaytest::samePixels (picture, pictureA))
            ++sawA;
        else if (displaytest::samePixels (picture, pictureB))
            ++sawB;
        else if (torn++ == 0)
            editortest::writeSnapshot (picture, "clip-restored-torn");
    }
    stop = true;
    host.join();

    EXPECT_EQ (torn, 0) << "frames mixing two clips (the first is written as clip-restored-torn)";
    EXPECT_GT (sawA + sawB, 0);
    EXPECT_GT (restores.load(), 0);
    EXPECT_TRUE (sawA >= 5 && sawB >= 5 && restores.load() >= 40)
        << "the frames never overlapped the host's restores: " << sawA << " and " << sawB << " frames of each clip, "
        << restores.load() << " restores";
}

// The bassline browser (its filter and its rows' paint), the bassline arrows and the clip menu
// read which bassline is loaded and whether there is anything to undo, while a host thread
// restores states with other basslines. Under ThreadSanitizer, any of those reads made past the
// document's lock is reported; here, the row the browser marks is one of the bank's.
TEST (ClipBrowserThreads, TheBasslineBrowserAndKeysReadTheClipWhileAHostThreadRestoresStates)
{
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    std::vector<juce::MemoryBlock> blobs;
    for (const int bassline : { 7, 40 })
    {
        auto tree = statetest::treeOf (statetest::save (p));
        tree.setProperty ("clipData", nolvclip::encode (nolvclip::patternClip (bassline), bassline), nullptr);
        blobs.push_back (statetest::blobOf (tree));
    }

    OpenEditor editor (p);
    auto& browser = *dynamic_cast<nolvui::panels::ClipBrowser*> (EditorProbe::member (*editor, "clipBrowser"));
    browser.setBounds (0, 0, 1060, 600);
    auto& roll = EditorProbe::clipPanel (*editor);
    auto* prev = dynamic_cast<juce::Button*> (EditorProbe::member (*editor, "clipPrevButton"));
    auto* next = dynamic_cast<juce::Button*> (EditorProbe::member (*editor, "clipNextButton"));
    ASSERT_TRUE (prev != nullptr && next != nullptr);

    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };
    std::thread host ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            const auto& blob = blobs[(size_t) i % 2];
            p.setStateInformation (blob.getData(), (int) blob.getSize());
            ++rounds;
        }
    });

    // Until the host has restored many times while the editor read (30 s at most on a loaded
    // machine, where the host thread may start late).
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 30000;
    int reads = 0;
    while ((reads < 200 || rounds.load() < 100) && juce::Time::getMillisecondCounter() < giveUpAt)
    {
        browser.applyFilter();
        (void) browser.createComponentSnapshot ({ 0, 0, 1060, 120 });
        (reads % 2 == 0 ? prev : next)->onClick();
        const auto menu = roll.buildMenu (-1);
        EXPECT_GT (menu.getNumItems(), 0);
        ++reads;
    }
    stop = true;
    host.join();

    EXPECT_GE (rounds.load(), 100) << "the host thread hardly ran: " << rounds.load() << " rounds, " << reads << " reads";
    const int shown = browser.getList().getSelectedRow();
    EXPECT_TRUE (shown >= 0 && shown < nolvclip::kNumClipPatterns) << shown;
}

// The editor changes pages and scales while a host thread saves and restores the state: every
// state the host saves carries a page and a scale someone set, and the last ones stored win.
TEST (EditorStateThreads, ThePageAndScaleTheEditorStoresAreSavedWholeByAHostThread)
{
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    auto restoredTree = statetest::treeOf (statetest::save (p));
    restoredTree.setProperty ("uiTab", 3, nullptr);
    restoredTree.setProperty ("uiScale", 0.75, nullptr);
    restoredTree.setProperty ("uiScaleChosen", true, nullptr);
    const auto restoredBlob = statetest::blobOf (restoredTree);

    OpenEditor editor (p);
    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };
    std::thread host ([&]
    {
        while (! stop.load())
        {
            const auto tree = statetest::treeOf (statetest::save (p));
            const int tab = tree.getProperty ("uiTab", -1);
            const double scale = tree.getProperty ("uiScale", 0.0);
            if (tab < 0 || tab > 3)
                ADD_FAILURE() << "page " << tab;
            if (scale != 0.75 && scale != 1.0 && scale != 1.25)
                ADD_FAILURE() << "scale " << scale;
            p.setStateInformation (restoredBlob.getData(), (int) restoredBlob.getSize());
            ++rounds;
        }
    });

    for (int i = 0; i < 60 || rounds.load() < 20; ++i)
    {
        editor->selectTab (i % 4);
        if (i % 10 == 0)
            editor->applyMainMenuChoice (nolvui::editor::MainMenu::menuUiScaleFirst + (i % 20 == 0 ? 4 : 5));   // 100 %, 125 %
        std::this_thread::yield();
    }
    stop = true;
    host.join();

    editor->selectTab (2);
    editor->applyMainMenuChoice (nolvui::editor::MainMenu::menuUiScaleFirst + 5);
    const auto tree = statetest::treeOf (statetest::save (p));
    EXPECT_EQ ((int) tree.getProperty ("uiTab"), 2);
    EXPECT_DOUBLE_EQ ((double) tree.getProperty ("uiScale"), 1.25);
    EXPECT_TRUE (tree.hasProperty ("uiScaleChosen"));
}
