// The effect art decoded ahead of need: once the editor has settled on screen a worker decodes
// the shown unit's pictures, once the FX page shows it decodes every unit's, and then no showing of
// a unit decodes, waits or builds a shadow on the message thread. A picture is decoded once, by
// whichever thread claims it; the shadows kept as alpha are the very pictures built; a closed
// editor keeps no effect art, and closing it while its worker runs is safe.
#include <BinaryData.h>

#include <thread>

#include "platform/ThreadStart.h"
#include "tests/update/UpdateTestSupport.h"
#include "tests/editor/EditorProbe.h"
#include "tests/MessagePump.h"
#include "ui/fx/FaceShadows.h"
#include "ui/toolkit/EmbeddedPictures.h"
#include "ui/toolkit/FxArt.h"

using editortest::OpenEditor;

namespace
{
using nolvtest::pumpUntil;

// Starts from no effect art held: a panel made and let go drops what earlier tests decoded.
void startWithNoArt()
{
    ASSERT_EQ (nolvui::FxArt::get().holderCount(), 0);
    {
        nolvui::fx::FxPanel panel;
    }
}

struct ArtState
{
    bool faceplates[nolvfx::kNumFxUnits] {};
    bool knobs = false;

    static ArtState now()
    {
        auto& art = nolvui::FxArt::get();
        ArtState s;
        for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
            s.faceplates[u] = art.faceplate().isDecoded (u);
        s.knobs = art.knobMain().isDecoded (nolvfx::kFxDistortion) || art.knobSmall().isDecoded (nolvfx::kFxDistortion);
        return s;
    }
    int faceplateCount() const { return (int) std::count (std::begin (faceplates), std::end (faceplates), true); }
};

struct MessageThreadWork
{
    int decodes = nolvui::decodesOnMessageThread(), waits = nolvui::UnitPictures::messageThreadWaits();

    int decodesSince() const { return nolvui::decodesOnMessageThread() - decodes; }
    int waitsSince() const { return nolvui::UnitPictures::messageThreadWaits() - waits; }
};

std::pair<juce::String, juce::String> faceplateNames (int unit)
{
    const auto n = nolvui::FxArt::unitName (unit);
    return { "fxp_" + n + "_jpg", "fxp_" + n + "_a_png" };
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return -1;
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}
} // namespace

TEST (FxArtAhead, OnScreenTheShownUnitIsReadyOnceSettledAndEveryUnitOnceThePageShows)
{
    startWithNoArt();
    updatetest::CheckedJustNow noUpdateCheck;
    auto plugin = editortest::makePlugin();
    plugin->uiSettings().tab = 0;
    OpenEditor editor (*plugin);
    auto& e = *editor;
    auto& panel = EditorProbe::fxPanel (e);
    EXPECT_EQ (ArtState::now().faceplateCount(), 0) << "building the editor decodes no effect art";

    e.setTopLeftPosition (0, 0);
    e.addToDesktop (0);
    e.setVisible (true);
    // Settled on the KEYS page: the unit the FX tab would show is decoded, and only that one,
    // so an editor that never shows the FX page holds one faceplate.
    ASSERT_TRUE (pumpUntil ([] { return nolvui::FxArt::get().faceplate().isDecoded (nolvfx::kFxDelay); }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (3 * nolvui::fx::FxPanel::kSettleMs);
    panel.waitForWorkAhead();
    EXPECT_EQ (ArtState::now().faceplateCount(), 1);
    EXPECT_FALSE (ArtState::now().knobs);

    // The FX tab's click finds the delay ready; the page showing sets the rest going.
    const MessageThreadWork tab;
    e.selectTab (1);
    editortest::snapshot (e);
    EXPECT_EQ (tab.decodesSince(), 0);
    EXPECT_EQ (tab.waitsSince(), 0);
    EXPECT_EQ (panel.shadowBuilds(), 0);

    ASSERT_TRUE (pumpUntil ([] { return ArtState::now().faceplateCount() == nolvfx::kNumFxUnits && ArtState::now().knobs; }));
    panel.waitForWorkAhead();
    const MessageThreadWork clicks;
    for (int u : { 1, 2, 3, 4, 0, 2 })
    {
        SCOPED_TRACE (u);
        EditorProbe::fxSlot (e, u).onSelect (u);
        editortest::snapshot (e);
        EXPECT_EQ (clicks.decodesSince(), 0);
        EXPECT_EQ (clicks.waitsSince(), 0);
        EXPECT_EQ (panel.shadowBuilds(), 0) << "every shadow was built ahead";
    }
    e.removeFromDesktop();
}

TEST (FxArtAhead, APanelPaintedWithTheArtDecodedAheadIsPixelForPixelOnePaintedWithout)
{
    // Painted first with everything made on the message thread, then with everything made ahead.
    auto paintEveryUnit = [] (bool ahead) {
        startWithNoArt();
        nolvui::fx::FxPanel panel;
        panel.setBounds (0, 0, 1080, 904);
        if (ahead)
        {
            panel.prepareEveryUnitAhead();
            panel.waitForWorkAhead();
        }
        const MessageThreadWork work;
        std::vector<juce::Image> shots;
        for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
        {
            panel.showUnit (u);
            shots.push_back (panel.createComponentSnapshot (panel.getLocalBounds(), false, 1.0f));
        }
        EXPECT_EQ (work.decodesSince() == 0, ahead);
        EXPECT_EQ (panel.shadowBuilds(), ahead ? 0 : nolvfx::kNumFxUnits);
        return shots;
    };
    const auto plain = paintEveryUnit (false), ahead = paintEveryUnit (true);
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
        EXPECT_EQ (differingPixels (plain[(size_t) u], ahead[(size_t) u]), 0) << u;
}

TEST (FxArtAhead, AShadowKeptAsAlphaIsTheBuiltShadowAndOnlyForItsSize)
{
    nolvui::fx::FaceShadows shadows;
    nolvui::UnitPictures pictures (faceplateNames);
    // Each unit at the page's size; an odd small size; a face shrunk to nothing.
    const struct { int unit, w, h; } cases[] = { { 0, 821, 548 }, { 1, 752, 819 }, { 2, 782, 819 }, { 3, 821, 570 },
                                                 { 4, 821, 565 }, { 0, 37, 23 }, { 4, 0, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.unit) + " " + juce::String (c.w) + "x" + juce::String (c.h));
        const auto built = nolvui::fx::FaceShadows::build (pictures[c.unit], c.w, c.h);
        ASSERT_EQ (built.getBounds(), juce::Rectangle<int> (0, 0, c.w + 64, c.h + 64));
        shadows.keep (c.unit, c.w, c.h, built);
        EXPECT_EQ (differingPixels (shadows.find (c.unit, c.w, c.h), built), 0);
        EXPECT_FALSE (shadows.find (c.unit, c.w + 1, c.h).isValid()) << "another size";
        EXPECT_FALSE (shadows.find ((c.unit + 1) % nolvfx::kNumFxUnits, c.w, c.h).isValid()) << "another unit";
    }
    EXPECT_FALSE (shadows.find (nolvfx::kNumFxUnits, 821, 548).isValid());
    EXPECT_FALSE (shadows.find (-1, 821, 548).isValid());
}

TEST (FxArtAhead, APictureIsDecodedOnceByWhicheverThreadClaimsIt)
{
    // A worker and the message thread both ask for each unit at once: one decode per picture
    // (two resources, colour and mask), the same picture for both, in any interleaving.
    for (int round = 0; round < 3; ++round)
    {
        nolvui::UnitPictures pictures (faceplateNames);
        const auto before = nolvui::decodeCount();
        std::vector<bool> byWorker (nolvfx::kNumFxUnits);
        std::thread worker ([&] {
            for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
                byWorker[(size_t) u] = pictures.decodeAhead (u);
        });
        std::vector<juce::Image> seen;
        for (int u = nolvfx::kNumFxUnits - 1; u >= 0; --u)
            seen.push_back (pictures[u]);
        worker.join();
        EXPECT_EQ (nolvui::decodeCount() - before, 2 * nolvfx::kNumFxUnits);
        for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
        {
            EXPECT_TRUE (pictures.isDecoded (u));
            EXPECT_TRUE (seen[(size_t) (nolvfx::kNumFxUnits - 1 - u)] == pictures.held (u)) << "the very picture, unit " << u;
            EXPECT_FALSE (pictures.decodeAhead (u)) << "held already";
        }
    }
    // Asked for outside the unit numbers: nothing, and nothing decoded.
    nolvui::UnitPictures pictures (faceplateNames);
    const auto before = nolvui::decodeCount();
    EXPECT_FALSE (pictures.decodeAhead (nolvfx::kNumFxUnits));
    EXPECT_FALSE (pictures[-1].isValid());
    EXPECT_FALSE (pictures.held (7).isValid());
    EXPECT_EQ (nolvui::decodeCount(), before);
}

TEST (FxArtAhead, AClosedEditorKeepsNoEffectArtWhileAnOpenOneKeepsItsOwn)
{
    startWithNoArt();
    auto one = editortest::makePlugin(), two = editortest::makePlugin();
    auto first = std::make_unique<OpenEditor> (*one);
    auto second = std::make_unique<OpenEditor> (*two);
    for (auto* e : { &**first, &**second })
    {
        EditorProbe::fxPanel (*e).prepareEveryUnitAhead();
        EditorProbe::fxPanel (*e).waitForWorkAhead();
    }
    EXPECT_EQ (ArtState::now().faceplateCount(), nolvfx::kNumFxUnits);
    EXPECT_TRUE (ArtState::now().knobs);

    first.reset();
    EXPECT_EQ (ArtState::now().faceplateCount(), nolvfx::kNumFxUnits) << "the other editor still shows them";
    (*second)->selectTab (1);
    const MessageThreadWork work;
    editortest::snapshot (**second);
    EXPECT_EQ (work.decodesSince(), 0);

    second.reset();
    EXPECT_EQ (ArtState::now().faceplateCount(), 0);
    EXPECT_FALSE (ArtState::now().knobs);
    EXPECT_EQ (nolvui::FxArt::get().holderCount(), 0);

    // Opened again, it decodes again: the pictures come back as they were.
    auto again = editortest::makePlugin();
    OpenEditor reopened (*again);
    reopened->selectTab (1);
    EditorProbe::fxSlot (*reopened, 2).onSelect (nolvfx::kFxDistortion);
    editortest::snapshot (*reopened);
    EXPECT_TRUE (nolvui::FxArt::get().faceplate().isDecoded (nolvfx::kFxDistortion));
    EXPECT_EQ (nolvui::FxArt::get().faceplate()[nolvfx::kFxDistortion].getBounds(), juce::Rectangle<int> (0, 0, 1184, 1240));
}

TEST (FxArtAhead, ClosingTheEditorWhileItsWorkerDecodesStopsAndJoinsIt)
{
    // Closed at once, a little later, and after the worker is done: each time the worker is
    // joined before the editor goes, and the art is dropped with the last holder.
    for (int delayMs : { 0, 5, 40, 2000 })
    {
        SCOPED_TRACE (delayMs);
        startWithNoArt();
        auto plugin = editortest::makePlugin();
        {
            OpenEditor editor (*plugin);
            EditorProbe::fxPanel (*editor).prepareEveryUnitAhead();
            std::this_thread::sleep_for (std::chrono::milliseconds (delayMs));
        }
        EXPECT_EQ (nolvui::FxArt::get().holderCount(), 0);
        EXPECT_EQ (ArtState::now().faceplateCount(), 0);
        EXPECT_FALSE (ArtState::now().knobs);
    }
}

// A process at its thread limit: no worker decodes ahead, and the FX page decodes a unit's art
// on the message thread when it first shows it.
TEST (FxArtAhead, WithNoThreadToBeHadAUnitsArtIsDecodedWhenItShows)
{
    startWithNoArt();
    auto plugin = editortest::makePlugin();
    const nolvplatform::ThreadStartsRefused refused;
    OpenEditor editor (*plugin);
    auto& panel = EditorProbe::fxPanel (*editor);
    panel.prepareEveryUnitAhead();
    panel.waitForWorkAhead();
    EXPECT_EQ (ArtState::now().faceplateCount(), 0) << "nothing is decoded ahead";

    editor->selectTab (1);
    EditorProbe::fxSlot (*editor, 2).onSelect (nolvfx::kFxDistortion);
    editortest::snapshot (*editor);
    EXPECT_TRUE (nolvui::FxArt::get().faceplate().isDecoded (nolvfx::kFxDistortion));
    EXPECT_TRUE (nolvui::FxArt::get().knobMain().isDecoded (nolvfx::kFxDistortion));
}

TEST (FxArtAhead, ShowingAUnitAgainBuildsNoShadowAgain)
{
    // Without any work ahead: each unit's shadow is built by its first paint at a size, and
    // showing it again at that size finds it kept.
    nolvui::fx::FxPanel panel;
    panel.setBounds (0, 0, 1080, 904);
    const struct { int unit, width, builds; } steps[] = { { 0, 1080, 1 }, { 1, 1080, 2 }, { 0, 1080, 2 }, { 1, 1080, 2 },
                                                          { 4, 1080, 3 }, { 0, 1000, 4 }, { 0, 1080, 5 }, { 4, 1080, 5 } };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.unit) + " at " + juce::String (s.width));
        panel.showUnit (s.unit);
        panel.setSize (s.width, 904);
        panel.createComponentSnapshot (panel.getLocalBounds(), false, 1.0f);
        EXPECT_EQ (panel.shadowBuilds(), s.builds);
    }
}

TEST (FxArtAhead, TheFxPageMadeVisibleSetsEveryUnitGoingOnceTheCallThatShowedItIsOver)
{
    // How the page came to be visible (or not), and whether every unit is then decoded ahead;
    // the editor shows and hides its pages while it is built, which must set nothing going.
    const struct { const char* how; int openOn; int tabAfter; bool ahead; } cases[] = {
        { "opened on the FX page", 1, -1, true },
        { "opened on KEYS, FX tab clicked", 0, 1, true },
        { "opened on KEYS", 0, -1, false },
        { "opened on the FX page, KEYS clicked at once", 1, 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        startWithNoArt();
        auto plugin = editortest::makePlugin();
        plugin->uiSettings().tab = c.openOn;
        OpenEditor editor (*plugin);
        if (c.tabAfter >= 0)
            editor->selectTab (c.tabAfter);
        EXPECT_EQ (ArtState::now().faceplateCount(), 0) << "nothing before the call is over";
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        auto& panel = EditorProbe::fxPanel (*editor);
        panel.waitForWorkAhead();
        EXPECT_EQ (ArtState::now().faceplateCount(), c.ahead ? nolvfx::kNumFxUnits : 0);
        EXPECT_EQ (ArtState::now().knobs, c.ahead);

        // The page then paints with nothing decoded or waited for on the message thread.
        if (c.ahead)
        {
            const MessageThreadWork work;
            editortest::snapshot (*editor);
            EXPECT_EQ (work.decodesSince(), 0);
            EXPECT_EQ (work.waitsSince(), 0);
        }
    }
}
