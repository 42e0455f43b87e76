// Measurements, not checks (disabled unless asked for): the time from a click that shows an
// effect unit to its faceplate painted, the first showing of each unit in the process and the
// later ones, with the plain repaint of an unchanged page beside them; and the live heap the
// editor holds as it settles, shows every unit and closes. Run each in a fresh process, e.g.
//
//     xvfb-run -a build/tests/editor/nolv_editor_tests --gtest_also_run_disabled_tests --gtest_filter='FxShowingTimes.*'
#include <malloc.h>

#include <chrono>
#include <cstdio>

#include "tests/editor/EditorProbe.h"
#include "ui/toolkit/EmbeddedPictures.h"
#include "ui/toolkit/FxArt.h"

using editortest::OpenEditor;

namespace
{
double msOf (const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - t0).count();
}

// Lets the message thread run for a while, as a user's pause between clicks does.
void pause (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
} // namespace

TEST (FxShowingTimes, DISABLED_FirstAndLaterShowingsOfEachUnit)
{
    auto plugin = editortest::makePlugin();
    plugin->uiSettings().tab = 0;
    OpenEditor editor (*plugin);
    auto& e = *editor;
    e.setTopLeftPosition (0, 0);
    e.addToDesktop (0);
    e.setVisible (true);
    editortest::snapshot (e);
    pause (2000);   // settled on screen

    double first[nolvfx::kNumFxUnits] {}, later[nolvfx::kNumFxUnits] {}, plain[nolvfx::kNumFxUnits] {};
    int decodes[nolvfx::kNumFxUnits] {}, waits[nolvfx::kNumFxUnits] {};
    // The FX tab shows the delay: its first showing is the tab's click.
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
    {
        if (u > 0)
            pause (300);
        const auto d0 = nolvui::decodesOnMessageThread();
        const auto w0 = nolvui::UnitPictures::messageThreadWaits();
        first[u] = msOf ([&] {
            if (u == nolvfx::kFxDelay)
                e.selectTab (1);
            else
                EditorProbe::fxSlot (e, u).onSelect (u);
            editortest::snapshot (e);
        });
        decodes[u] = nolvui::decodesOnMessageThread() - d0;
        waits[u] = nolvui::UnitPictures::messageThreadWaits() - w0;
    }
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
    {
        pause (300);
        later[u] = msOf ([&] { EditorProbe::fxSlot (e, u).onSelect (u); editortest::snapshot (e); });
        plain[u] = msOf ([&] { editortest::snapshot (e); });
    }
    std::printf ("unit         first ms  later ms  unchanged repaint ms  first: decodes, waits on the message thread\n");
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
        std::printf ("%-12s %8.1f  %8.1f  %8.1f  %d %d\n", nolvfx::descriptionOf (u).kind, first[u], later[u], plain[u], decodes[u], waits[u]);
    e.removeFromDesktop();
}

TEST (FxShowingTimes, DISABLED_LiveHeapAsTheEditorSettlesShowsEveryUnitAndCloses)
{
    auto heapMB = [] {
        const auto m = mallinfo2();
        return (double) (m.uordblks + m.hblkhd) / 1.0e6;
    };
    auto plugin = editortest::makePlugin();
    plugin->uiSettings().tab = 0;
    {
        OpenEditor warm (*plugin);   // the framework's first use in the process is not the art's
        editortest::snapshot (*warm);
    }
    pause (500);
    const auto before = heapMB();
    double settled = 0, everyUnit = 0;
    {
        OpenEditor editor (*plugin);
        auto& e = *editor;
        e.setTopLeftPosition (0, 0);
        e.addToDesktop (0);
        e.setVisible (true);
        pause (3000);
        settled = heapMB();
        e.selectTab (1);
        for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
        {
            pause (500);
            EditorProbe::fxSlot (e, u).onSelect (u);
            editortest::snapshot (e);
        }
        pause (500);
        everyUnit = heapMB();
        e.removeFromDesktop();
    }
    pause (300);
    std::printf ("live heap MB added: settled on KEYS %.1f, every unit shown %.1f, closed %.1f\n", settled - before,
                 everyUnit - before, heapMB() - before);
}
