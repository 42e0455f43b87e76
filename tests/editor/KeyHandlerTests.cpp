// The keys that are not bound to a parameter: preset and bassline arrows (wrapping, one undo step
// for a run of presses), UNDO and REDO, PLAY, the effect-chain rows (select and reorder words),
// the LFO and filter keys; and the A/B comparison (store, switch, compare and copy restore the
// exact parameter state and nothing else).
#include "tests/StateTestSupport.h"
#include "tests/editor/MenuProbe.h"
#include "tests/editor/FxPageProbes.h"
#include "tests/ProcessorProbe.h"
#include "tests/ClipDocumentProbe.h"

using editortest::OpenEditor;

namespace
{
void click (juce::Button& b)
{
    b.triggerClick();
    menutest::pump (20);
}

std::vector<float> paramValues (nolvprocessor::NolvBassSynthAudioProcessor& p)
{
    std::vector<float> v;
    for (auto* ap : p.getParameters())
        v.push_back (ap->getValue());
    return v;
}

int orderWord (std::initializer_list<int> units)
{
    int word = 0, pos = 0;
    for (const int u : units)
        word |= u << (3 * pos++);
    return word;
}
} // namespace

TEST (KeyHandlers, PresetArrowsWrapBothWays)
{
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    OpenEditor editor (p);
    const int n = (int) ProcessorProbe::presets (p).size();
    ASSERT_GT (n, 3);
    struct Case
    {
        int from;
        bool next;
        int to;
    };
    const Case cases[] = { { n - 1, true, 0 }, { 0, false, n - 1 }, { -1, true, 0 }, { -1, false, n - 2 },
                           { 5, true, 6 },     { 5, false, 4 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.next ? " >" : " <"));
        if (c.from < 0)
            statetest::restoreWithGonePreset (p, "Gone Bass");
        else
            ASSERT_TRUE (p.selectPreset (c.from));
        click (c.next ? MenuProbe::presetNext (*editor) : MenuProbe::presetPrev (*editor));
        EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), c.to);
    }
}

TEST (KeyHandlers, BasslineArrowsWrapAndARunOfPressesIsOneUndoStep)
{
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    OpenEditor editor (p);
    auto& e = *editor;
    auto& doc = p.clipDocument();
    auto& selection = ClipPanelProbe::selection (MenuProbe::clipPanel (e));

    // UNDO and REDO with nothing to do change nothing.
    const auto start = nolvclip::encode (ClipDocumentProbe::clip (doc), ClipDocumentProbe::patternIndex (doc));
    click (MenuProbe::clipUndo (e));
    click (MenuProbe::clipRedo (e));
    EXPECT_EQ (nolvclip::encode (ClipDocumentProbe::clip (doc), ClipDocumentProbe::patternIndex (doc)), start);

    ASSERT_EQ (ClipDocumentProbe::patternIndex (doc), 0);
    selection.set (24);
    click (MenuProbe::clipPrev (e));
    EXPECT_EQ (ClipDocumentProbe::patternIndex (doc), 105);
    EXPECT_TRUE (selection.none());
    click (MenuProbe::clipNext (e));
    click (MenuProbe::clipNext (e));
    EXPECT_EQ (ClipDocumentProbe::patternIndex (doc), 1);

    // Three presses, one step: one UNDO returns to the clip before the first.
    selection.set (48);
    click (MenuProbe::clipUndo (e));
    EXPECT_EQ (ClipDocumentProbe::patternIndex (doc), 0);
    EXPECT_EQ (nolvclip::encode (ClipDocumentProbe::clip (doc), ClipDocumentProbe::patternIndex (doc)), start);
    EXPECT_TRUE (selection.none());
    EXPECT_FALSE (doc.undoClip());
    click (MenuProbe::clipRedo (e));
    EXPECT_EQ (ClipDocumentProbe::patternIndex (doc), 1);
}

TEST (KeyHandlers, PlayStartsAndStopsThePreviewUnlessTheHostOrANotePlays)
{
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    OpenEditor editor (p);
    auto& shared = p.shared();
    // PLAY is a key only while the clip is on (the clip page's poll disables it otherwise).
    p.apvts().getParameter ("clipOn")->setValueNotifyingHost (1.0f);
    click (MenuProbe::clipTab (*editor));
    // Until the poll has enabled the key (a click on a disabled key does nothing), however
    // loaded the machine is.
    for (int i = 0; i < 1000 && ! MenuProbe::clipPlay (*editor).isEnabled(); ++i)
        menutest::pump (10);
    ASSERT_TRUE (MenuProbe::clipPlay (*editor).isEnabled());
    struct Case
    {
        int playState;
        bool preview;
        bool previewAfter, restartAfter;
    };
    const Case cases[] = {
        { 0, false, true, true },    // starts from the clip's beginning
        { 1, true, false, false },   // stops without a restart request
        { 0, true, false, false },
        { 2, false, false, false },  // the host plays it
        { 3, true, true, false },    // a held note plays it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.playState) + (c.preview ? " previewing" : ""));
        shared.clipPlayState = c.playState;
        shared.clipPreview = c.preview;
        shared.clipPreviewRestart = false;
        click (MenuProbe::clipPlay (*editor));
        EXPECT_EQ (shared.clipPreview.load(), c.previewAfter);
        EXPECT_EQ (shared.clipPreviewRestart.load(), c.restartAfter);
    }
}

TEST (KeyHandlers, ChainRowsShowAUnitAndSwapPositionsInTheOrderWord)
{
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    OpenEditor editor (p);
    auto& e = *editor;
    const int start = orderWord ({ 0, 1, 2, 3, 4 });
    ASSERT_EQ (p.shared().fxOrder.load(), start);

    struct Case
    {
        int from, to;
        int word;
    };
    const Case cases[] = {
        { 0, 3, orderWord ({ 3, 1, 2, 0, 4 }) },
        { 2, 2, orderWord ({ 3, 1, 2, 0, 4 }) },    // onto itself
        { -1, 2, orderWord ({ 3, 1, 2, 0, 4 }) },   // outside the chain
        { 4, 5, orderWord ({ 3, 1, 2, 0, 4 }) },
        { 4, 1, orderWord ({ 3, 4, 2, 0, 1 }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " onto " + juce::String (c.to));
        MenuProbe::fxSlot (e, 0).onReorder (c.from, c.to);
        EXPECT_EQ (p.shared().fxOrder.load(), c.word);
        for (int k = 0; k < nolvfx::kNumFxUnits; ++k)
            EXPECT_EQ (MenuProbe::fxSlot (e, k).unit(), nolvfx::unitAtPosition (c.word, k));
    }

    // Showing a unit: limited to the unit numbers; its controls show only while the FX page is open.
    e.selectTab (Editor::fxPage);
    MenuProbe::fxSlot (e, 2).onSelect (9);
    EXPECT_EQ (MenuProbe::shownFxUnit (e), nolvfx::kNumFxUnits - 1);
    EXPECT_EQ (FxPanelProbe::shownUnit (MenuProbe::fxPanel (e)), nolvfx::kNumFxUnits - 1);
    EXPECT_TRUE (editortest::sliderFor (e, "compThr")->isVisible());
    EXPECT_FALSE (editortest::sliderFor (e, "delayTime")->isVisible());
    MenuProbe::fxSlot (e, 2).onSelect (nolvfx::kFxDelay);
    EXPECT_TRUE (editortest::sliderFor (e, "delayTime")->isVisible());
    EXPECT_FALSE (editortest::sliderFor (e, "compThr")->isVisible());
}

TEST (KeyHandlers, LfoAndFilterKeysSetTheirParameters)
{
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    OpenEditor editor (p);
    auto& e = *editor;
    struct Case
    {
        juce::Button& key;
        const char* id;
        float value;
    };
    const Case cases[] = {
        { MenuProbe::lfoBeat (e), "lfoSync", 1.0f },      { MenuProbe::lfoHz (e), "lfoSync", 0.0f },
        { MenuProbe::filterHp (e), "filterLP", 0.0f },    { MenuProbe::filterLp (e), "filterLP", 1.0f },
        { MenuProbe::slope12 (e), "filterSlope", 0.0f },  { MenuProbe::slope24 (e), "filterSlope", 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getButtonText());
        statetest::setPlain (p, c.id, 1.0f - c.value);
        click (c.key);
        EXPECT_EQ (statetest::plain (p, c.id), c.value);
        if (juce::String (c.id) == "lfoSync")
        {
            // The rate knob follows at once.
            EXPECT_EQ (editortest::sliderFor (e, "lfoDiv")->isVisible(), c.value > 0.5f);
            EXPECT_EQ (editortest::sliderFor (e, "lfoRate")->isVisible(), c.value < 0.5f);
        }
    }
}

TEST (ABComparison, StoreSwitchAndCompareRestoreTheExactState)
{
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    statetest::makeVaried (p);
    OpenEditor editor (p);
    auto& e = *editor;
    auto& a = MenuProbe::buttonA (e);
    auto& b = MenuProbe::buttonB (e);
    auto lit = [&] { return juce::String (a.getToggleState() ? "A" : "") + (b.getToggleState() ? "B" : ""); };

    // Both slots start as the sound of the moment, A live and lit; the keys never toggle themselves.
    EXPECT_EQ (lit(), "A");
    EXPECT_EQ (a.getTooltip(), "Recall A");
    EXPECT_EQ (b.getTooltip(), "Recall B");
    EXPECT_EQ (MenuProbe::copyButton (e).getTooltip(), "Copy the active slot to the other");
    const auto opened = paramValues (p);
    const auto openedPicture = statetest::pictureOf (p);

    // Change a knob with A live, recall B: the sound of the opening; A keeps the change.
    statetest::setPlain (p, "cutoff", 4321.0f);
    statetest::setPlain (p, "unisonVoices", 5.0f);
    const auto changed = paramValues (p);
    click (b);
    EXPECT_EQ (lit(), "B");
    EXPECT_EQ (paramValues (p), opened);
    click (a);
    EXPECT_EQ (lit(), "A");
    EXPECT_EQ (paramValues (p), changed);

    // Recalling the live slot drops what changed since.
    statetest::setPlain (p, "drive", 0.05f);
    click (a);
    EXPECT_EQ (paramValues (p), changed);

    // Live edits never reach a slot.
    statetest::setPlain (p, "glide", 0.9f);
    click (b);
    click (b);
    EXPECT_EQ (paramValues (p), opened);

    // COPY while B is live puts B's sound into A; then recalling A gives B's sound.
    statetest::setPlain (p, "noise", 0.33f);
    const auto bSound = paramValues (p);
    click (MenuProbe::copyButton (e));
    EXPECT_EQ (lit(), "B");
    EXPECT_EQ (paramValues (p), bSound);
    click (a);
    EXPECT_EQ (paramValues (p), bSound);
    EXPECT_EQ (lit(), "A");

    // COPY with A live, then B: B sounds like A.
    statetest::setPlain (p, "sub", 0.11f);
    const auto aSound = paramValues (p);
    click (MenuProbe::copyButton (e));
    click (b);
    EXPECT_EQ (paramValues (p), aSound);
    EXPECT_EQ (lit(), "B");

    // Only parameters moved: learn table, clip, selection, trim and view settings are as they were.
    auto now = statetest::pictureOf (p);
    now.params = openedPicture.params;
    EXPECT_EQ (now.differences (openedPicture), "");
}
