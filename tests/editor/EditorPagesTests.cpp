// The four pages: what each shows, what is stored in the processor, where closing an overlay
// returns to, which effect unit's controls show; and the panel styling that the look-and-feel reads.
#include "tests/editor/EditorProbe.h"
#include "ui/toolkit/Palette.h"

using editortest::OpenEditor;

namespace
{
// What a page looks like from outside: five visibility flags, then the lit state of the four page
// keys. Both viewOf and the case table fill it by position, so a new or moved field has to change
// in all three places.
struct PageView
{
    bool keyboard, fx, clip, eq, clipControls, keysOn, fxOn, clipOn, eqOn;
};

// Reads the state from the live components. isVisible gives a component's own flag and ignores its
// parents. The PLAY button alone stands for the clip page's controls.
PageView viewOf (Editor& e)
{
    auto toggled = [&] (const char* text) { return editortest::buttonWithText (e, text)->getToggleState(); };
    return { EditorProbe::keyboard (e).isVisible(), EditorProbe::fxPanel (e).isVisible(),
             EditorProbe::clipPanel (e).isVisible(), EditorProbe::eqGraph (e).isVisible(),
             editortest::buttonWithText (e, "PLAY")->isVisible(),
             toggled ("KEYS"), toggled ("FX"), toggled ("CLIP"), toggled ("EQ") };
}

// The effect controls a unit owns, by parameter.
const std::vector<const char*> kUnitIds[nolvfx::kNumFxUnits] = {
    { "delayTime", "delayDiv", "delayFb", "delayLowCut", "delayHighCut", "delayBassMono", "delayMix" },
    { "chorusRate", "chorusDepth", "chorusFb", "chorusBassMono", "chorusMix" },
    { "distDrive", "distTone", "distOut", "distMix" },
    { "reverbPreDelay", "reverbSize", "reverbDamp", "reverbLowCut", "reverbHighCut", "reverbBassMono", "reverb" },
    { "compThr", "compRatio", "compAtk", "compRel", "compMakeup", "compMix" },
};
} // namespace

// One editor walks through all the cases, so each page is also reached from the one before it.
// Out-of-range pages are clamped to 0..3 before they are stored: -5 gives 0 and 9 gives 3.
TEST (EditorPages, EachPageShowsItsPartsAndTheClampedPageIsStored)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;
    struct Case
    {
        // tab is what selectTab is given, stored is what the processor's settings must hold
        // afterwards.
        int tab, stored;
        PageView view;
    };
    // Read a row in PageView's order. For page 2 the clip panel (third flag) and PLAY (fifth) are
    // visible and the CLIP key (eighth) is lit; everything else is off.
    const Case cases[] = {
        { -5, 0, { true, false, false, false, false, true, false, false, false } },
        { 0, 0, { true, false, false, false, false, true, false, false, false } },
        { 1, 1, { false, true, false, false, false, false, true, false, false } },
        { 2, 2, { false, false, true, false, true, false, false, true, false } },
        { 3, 3, { false, false, false, true, false, false, false, false, true } },
        { 9, 3, { false, false, false, true, false, false, false, false, true } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tab);
        e.selectTab (c.tab);
        const auto v = viewOf (e);
        EXPECT_EQ (plugin->uiSettings().tab, c.stored);
        EXPECT_EQ (v.keyboard, c.view.keyboard);
        EXPECT_EQ (v.fx, c.view.fx);
        EXPECT_EQ (v.clip, c.view.clip);
        EXPECT_EQ (v.eq, c.view.eq);
        EXPECT_EQ (v.clipControls, c.view.clipControls);
        EXPECT_EQ (v.keysOn, c.view.keysOn);
        EXPECT_EQ (v.fxOn, c.view.fxOn);
        EXPECT_EQ (v.clipOn, c.view.clipOn);
        EXPECT_EQ (v.eqOn, c.view.eqOn);
        // FX and CLIP are never the page an overlay returns to.
        EXPECT_TRUE (EditorProbe::lastMainTab (e) == 0 || EditorProbe::lastMainTab (e) == 3);
    }
}

// Closing an overlay is tried from both main pages: EQ, FX, close must end on 3, and KEYS, CLIP,
// close must end on 0.
TEST (EditorPages, TabsAndCloseKeysReturnToTheLastMainPage)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;
    // triggerClick only posts the click, so the message loop has to run before the result can be
    // read. Without it the checks would see the page from before the click.
    auto click = [&] (juce::Button& b) {
        b.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    };
    // Searched from the FX panel rather than the editor, so a button with the same text elsewhere
    // cannot be picked up.
    auto* fxClose = editortest::buttonWithText (EditorProbe::fxPanel (e), "CLOSE");
    // The clip page's close key is told apart by its tooltip. Both lookups are checked before the
    // first click, as they are dereferenced later.
    auto* clipClose = dynamic_cast<juce::Button*> (editortest::findComponent (e, [&] (juce::Component& c) {
        auto* b = dynamic_cast<juce::Button*> (&c);
        return b != nullptr && b->getTooltip() == "Back to the main panel";
    }));
    ASSERT_TRUE (fxClose != nullptr && clipClose != nullptr);

    // EQ comes first so that the page to return to is 3: a close key that simply went to page 0
    // would fail here.
    click (*editortest::buttonWithText (e, "EQ"));
    EXPECT_EQ (plugin->uiSettings().tab, 3);
    click (*editortest::buttonWithText (e, "FX"));
    EXPECT_EQ (plugin->uiSettings().tab, 1);
    click (*fxClose);
    EXPECT_EQ (plugin->uiSettings().tab, 3);
    EXPECT_TRUE (EditorProbe::eqGraph (e).isVisible());

    // With KEYS as the last main page, the same kind of detour through an overlay must now end on
    // page 0.
    click (*editortest::buttonWithText (e, "KEYS"));
    click (*editortest::buttonWithText (e, "CLIP"));
    EXPECT_TRUE (EditorProbe::clipPageShown (e));
    // On its own page the clip panel covers the whole editor and is opaque; once closed it is
    // neither, and has shrunk to the lower band, as checked after the close.
    EXPECT_TRUE (ClipPanelProbe::view (EditorProbe::clipPanel (e)).fullPage);
    EXPECT_TRUE (EditorProbe::clipPanel (e).isOpaque());
    EXPECT_EQ (EditorProbe::clipPanel (e).getBounds(), juce::Rectangle<int> (0, 0, 1080, 904));
    // The clip controls lie above the clip editor, the bassline name on top.
    auto& children = e.getChildren();
    // A child's index is its depth: later children are painted in front of earlier ones.
    const auto panelIndex = children.indexOf (&EditorProbe::clipPanel (e));
    // Raised to each control's index in turn, so the list must be in strict back-to-front order;
    // being above the panel is not enough.
    int below = panelIndex;
    for (const char* tip : { "Enable the clip sequencer", "PLAY", "Previous clip", "Next clip", "Back to the main panel",
                             "Undo the last change to the clip", "Redo", "Click to browse basslines" })
    {
        // Each clip page control by its tooltip (PLAY by its text: its tooltip comes with the poll).
        const auto index = children.indexOf (editortest::findComponent (e, [&] (juce::Component& c) {
            auto* b = dynamic_cast<juce::Button*> (&c);
            if (juce::String (tip) == "PLAY")
                return b != nullptr && b->getButtonText() == tip;
            // Cast to the tooltip interface and not to Button, so a control of another class can
            // match too.
            auto* t = dynamic_cast<juce::SettableTooltipClient*> (&c);
            return t != nullptr && t->getTooltip() == tip;
        }));
        // A control that is not found, or is not a direct child of the editor, has index -1 and
        // fails here as well.
        EXPECT_GT (index, below) << tip;
        below = index;
    }
    click (*clipClose);
    EXPECT_EQ (plugin->uiSettings().tab, 0);
    EXPECT_FALSE (ClipPanelProbe::view (EditorProbe::clipPanel (e)).fullPage);
    EXPECT_FALSE (EditorProbe::clipPanel (e).isOpaque());
    EXPECT_EQ (EditorProbe::clipPanel (e).getBounds(), juce::Rectangle<int> (40, 648, 1000, 218));
    EXPECT_TRUE (EditorProbe::keyboard (e).isVisible());
}

// Each unit is shown in turn and the controls of all units are checked, so a control left over
// from the previous unit is caught.
TEST (EditorPages, TheFxPageShowsOnlyTheShownUnitsControls)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;

    // Moved into the FX panel at construction: none is a child of the editor itself.
    for (const auto& ids : kUnitIds)
        for (const auto* id : ids)
        {
            EXPECT_EQ (editortest::sliderFor (e, id)->getParentComponent(), &EditorProbe::fxPanel (e)) << id;
            EXPECT_EQ (editortest::captionFor (e, id)->getParentComponent(), &EditorProbe::fxPanel (e)) << id;
        }
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
    {
        EXPECT_EQ (EditorProbe::fxLamp (e, u).getParentComponent(), &EditorProbe::fxPanel (e));
        EXPECT_EQ (EditorProbe::fxSlot (e, u).getParentComponent(), &EditorProbe::fxPanel (e));
        EXPECT_EQ (EditorProbe::fxDisplay (e, u).getParentComponent(), &EditorProbe::fxPanel (e));
    }

    for (int shown = 0; shown < nolvfx::kNumFxUnits; ++shown)
    {
        SCOPED_TRACE (shown);
        // The unit is chosen before the page is selected. From the second pass on, the FX page is
        // already open, so this also covers switching units while it shows.
        EditorProbe::fxPage (e).showUnit (shown);
        e.selectTab (1);
        for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
        {
            for (const auto* id : kUnitIds[u])
            {
                EXPECT_EQ (editortest::sliderFor (e, id)->isVisible(), u == shown) << id;
                EXPECT_EQ (editortest::captionFor (e, id)->isVisible(), u == shown) << id;
            }
            EXPECT_EQ (EditorProbe::fxLamp (e, u).isVisible(), u == shown);
            EXPECT_EQ (EditorProbe::fxDisplay (e, u).isVisible(), u == shown);
            // The slots stay visible whichever unit is shown, unlike its lamp and display.
            EXPECT_TRUE (EditorProbe::fxSlot (e, u).isVisible());
        }
        // PP and SYNC are buttons, not sliders, so they are missing from kUnitIds and are checked
        // on their own.
        EXPECT_EQ (editortest::buttonWithText (e, "PP")->isVisible(), shown == nolvfx::kFxDelay);
        EXPECT_EQ (editortest::buttonWithText (e, "SYNC")->isVisible(), shown == nolvfx::kFxDelay);
        EXPECT_EQ (EditorProbe::fxPanel (e).getBounds(), e.getLocalBounds());
        // In front of everything but the always-on-top tooltip window.
        const auto& children = e.getChildren();
        // Starts just past the panel, so it looks only at what lies in front of it and passes when
        // nothing does.
        for (int i = children.indexOf (&EditorProbe::fxPanel (e)) + 1; i < children.size(); ++i)
            EXPECT_TRUE (children[i]->isAlwaysOnTop());
    }

    // Hidden through the page object itself, with no tab change: the controls of the unit shown
    // last must go too, and so must the slots.
    EditorProbe::fxPage (e).setShown (false);
    for (const auto& ids : kUnitIds)
        for (const auto* id : ids)
            EXPECT_FALSE (editortest::sliderFor (e, id)->isVisible()) << id;
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
        EXPECT_FALSE (EditorProbe::fxSlot (e, u).isVisible() || EditorProbe::fxLamp (e, u).isVisible());
    EXPECT_FALSE (editortest::buttonWithText (e, "PP")->isVisible());
}

TEST (EditorPages, AnEditorOpensOnTheStoredPage)
{
    auto plugin = editortest::makePlugin();
    // Set before the editor exists, since the page is picked up when it is built.
    plugin->uiSettings().tab = 2;
    {
        OpenEditor editor (*plugin);
        EXPECT_TRUE (EditorProbe::clipPanel (*editor).isVisible());
        EXPECT_TRUE (EditorProbe::clipPageShown (*editor));
        // Stores page 3 for the second editor, which is made only after this one has been closed
        // at the end of the scope.
        editor->selectTab (3);
    }
    OpenEditor again (*plugin);
    EXPECT_TRUE (EditorProbe::eqGraph (*again).isVisible());
    // The new editor has had no page chosen in it, yet its return page already matches the one it
    // opened on.
    EXPECT_EQ (EditorProbe::lastMainTab (*again), 3);
}

TEST (EditorPages, PanelStylingMarksKnobsFadersKeysAndMakesTheListTags)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;

    // Counts the controls per role. The role is used as the index, so it has to be 0, 1 or 2.
    int roles[3] = {};
    for (const auto& ctl : nolvui::editor::ControlTable::kControlTable)
    {
        auto* s = editortest::sliderFor (e, ctl.id());
        auto* caption = editortest::captionFor (e, ctl.id());
        // Fetched as a pointer because 0 is a real role (cutoff has it): a missing property read
        // by value would also convert to 0.
        const auto* role = s->getProperties().getVarPointer (nolvui::props::panelRole);
        if (role != nullptr)
        {
            ++roles[(int) *role];
            EXPECT_TRUE ((bool) caption->getProperties()[nolvui::props::engraved]) << ctl.id();
            // Dimmed while the knob is inert (the beat division's own caption is never shown).
            const bool dim = (bool) s->getProperties()[nolvui::props::noEffect] && ctl.param != nolvparams::ParamId::lfoDiv;
            EXPECT_EQ (caption->findColour (juce::Label::textColourId), dim ? nolvui::kPanelCaptionDim : nolvui::kPanelCaptionInk)
                << ctl.id();
        }
        // Checked for every control, with or without a role; a property that was never set reads
        // as false.
        EXPECT_EQ ((bool) s->getProperties()[nolvui::props::panelSlider], ctl.fader) << ctl.id();
    }
    // Together 41 controls carry a role. A control added to or taken off the panel changes these
    // numbers.
    EXPECT_EQ (roles[0], 3);
    EXPECT_EQ (roles[1], 29);
    EXPECT_EQ (roles[2], 9);
    EXPECT_EQ ((int) editortest::sliderFor (e, "cutoff")->getProperties()[nolvui::props::panelRole], 0);
    EXPECT_EQ ((int) editortest::sliderFor (e, "satMode")->getProperties()[nolvui::props::panelRole], 2);
    EXPECT_FALSE (editortest::sliderFor (e, "delayTime")->getProperties().contains (nolvui::props::panelRole));

    for (const char* key : { "MENU", "SUB", "LPF", "HPF", "12", "24", "Hz", "BEAT", "<", ">" })
    {
        auto* b = editortest::buttonWithText (e, key);
        ASSERT_NE (b, nullptr) << key;
        EXPECT_TRUE ((bool) b->getProperties()[nolvui::props::panelButton]) << key;
    }

    // The order matters: tag i must belong to the slider named at i. The size is asserted first
    // because the loop indexes all eight.
    const char* const tagged[] = { "osc1Wave", "osc2Wave", "subWave", "lfoShape", "lfoDest", "modwheelDest", "satMode", "lfoDiv" };
    const auto tags = EditorProbe::panelTags (e);
    ASSERT_EQ (tags.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (tags[i]->getSlider(), editortest::sliderFor (e, tagged[i])) << tagged[i];
    // The value is normalised, so 1.0 picks the last wave. No message loop runs before the next
    // line, so the tag has to follow at once.
    plugin->apvts().getParameter ("osc1Wave")->setValueNotifyingHost (1.0f);
    EXPECT_EQ (tags[0]->getText(), "PULSE");

    // The wave selectors stop at both ends of their narrowed sweep.
    const auto sweep = editortest::sliderFor (e, "osc1Wave")->getRotaryParameters();
    // Angles run clockwise from the top: 4.538 is about 260 degrees and 8.028 about 460, so the
    // pointer sweeps from 100 degrees left of the top to 100 degrees right of it.
    EXPECT_FLOAT_EQ (sweep.startAngleRadians, 4.5381856f);
    EXPECT_FLOAT_EQ (sweep.endAngleRadians, 8.0281858f);
    EXPECT_TRUE (sweep.stopAtEnd);
    EXPECT_TRUE ((bool) editortest::sliderFor (e, "osc2Wave")->getProperties()[nolvui::props::waveIcons]);
}

TEST (EditorPages, SnapshotsOfTheFourPages)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;
    // The same colour the keyboard reports for its white notes.
    const juce::Colour whiteKey (0xffe6d8c4);
    struct Page
    {
        int tab;
        const char* name;
    };
    for (const auto& page : { Page { 0, "keys" }, Page { 1, "fx" }, Page { 2, "clip" }, Page { 3, "eq" } })
    {
        SCOPED_TRACE (page.name);
        e.selectTab (page.tab);
        const auto image = editortest::snapshot (e);
        editortest::writeSnapshot (image, juce::String ("editor-page-") + page.name);
        ASSERT_EQ (image.getWidth(), 1080);
        // A white key of the lower band (C2, near its bottom) shows on KEYS only.
        const auto keyPixel = image.getPixelAt (40 + 24 * 14 + 12, 850);
        // The sample is at x = 40 + 336 + 12 = 388, y = 850, inside the keyboard's bounds. The
        // colour is compared exactly, so any shading drawn at that spot would break the check.
        EXPECT_EQ (keyPixel == whiteKey, page.tab == 0);
        // The main panel's CUTOFF knob is covered by the FX and CLIP overlays only.
        const auto overlayPixel = image.getPixelAt (65, 418);
        // Brightness is the largest colour channel over 255, so covered means that no channel is
        // above 38. KEYS and EQ must show something brighter at this point.
        const bool covered = overlayPixel.getBrightness() < 0.15f;
        EXPECT_EQ (covered, page.tab == 1 || page.tab == 2);
    }
}
