// The fixed canvas: every rectangle of the four pages at 1080 x 904 in one table, and the values
// the layout hands on (halo inset, keyboard key width, band lamp cells, value tags), the clip page
// taking the whole window and the chain rows following the effect order.
#include <gtest/gtest.h>

#include "tests/editor/DisplayProbes.h"
#include "tests/editor/EditorProbe.h"
#include "tests/editor/FxPageProbes.h"

using editortest::OpenEditor;

namespace
{
// One row of the expected layout: which child to look up and where it must lie, as x, y, width and
// height in pixels of the 1080 x 904 window. The numbers are written out by hand rather than
// computed from the layout code, so a moved control makes the test fail until its row here is
// changed as well.
struct Place
{
    // The text doubles as the failure message, so each row has to name its control unambiguously.
    const char* what;   // a member name, "knob:<id>", "caption:<id>" or "tag:<id>"
    juce::Rectangle<int> bounds;
};

// Turns the text of a table row into the component it stands for. The prefix picks the kind of
// lookup and the rest is the parameter id: "caption:cutoff" asks for the caption of "cutoff". The
// result can be null, which the table test checks before it uses the pointer.
juce::Component* resolve (Editor& e, const juce::String& what)
{
    // Takes what follows the first colon, without the colon itself, so "knob:osc1Wave" looks up
    // the slider for "osc1Wave".
    if (what.startsWith ("knob:"))
        return editortest::sliderFor (e, what.fromFirstOccurrenceOf (":", false, false));
    if (what.startsWith ("caption:"))
        return editortest::captionFor (e, what.fromFirstOccurrenceOf (":", false, false));
    // A value tag is found through its knob: first the slider for the id, then the tag attached to
    // that very slider, compared by pointer.
    if (what.startsWith ("tag:"))
    {
        auto* slider = editortest::sliderFor (e, what.fromFirstOccurrenceOf (":", false, false));
        for (auto* tag : EditorProbe::panelTags (e))
            if (tag->getSlider() == slider)
                return tag;
        // No tag belongs to this slider. Returning null here keeps the text from falling through
        // to the member lookup, where the whole "tag:..." string would be taken for a name.
        return nullptr;
    }
    // Text without a prefix goes on unchanged, with the index at its end where there is one, as in
    // "fxSlots3" or "eqBandButtons7".
    return EditorProbe::member (e, what);
}

// Every child the layout places, at 1080 x 904, on the KEYS page.
const Place kCanvas[] = {
    // Header strip.
    { "presetNextButton", { 1012, 32, 28, 26 } }, { "presetName", { 796, 32, 212, 26 } },
    { "presetPrevButton", { 764, 32, 28, 26 } }, { "knob:output", { 660, 26, 36, 36 } },
    { "caption:output", { 644, 62, 68, 14 } }, { "knob:pan", { 710, 26, 36, 36 } }, { "caption:pan", { 694, 62, 68, 14 } },
    { "abButtonA", { 430, 34, 30, 22 } }, { "abButtonB", { 464, 34, 30, 22 } }, { "abCopyButton", { 498, 34, 52, 22 } },
    { "menuButton", { 558, 34, 60, 22 } }, { "updateBadge", { 558, 60, 60, 16 } },
    // Oscillator rows.
    { "knob:osc1Wave", { 40, 98, 44, 44 } }, { "knob:octave", { 100, 102, 36, 36 } }, { "knob:coarse1", { 152, 98, 44, 44 } },
    { "knob:detune1", { 208, 98, 44, 44 } }, { "knob:pulseWidth", { 264, 98, 44, 44 } }, { "knob:level1", { 320, 98, 44, 44 } },
    { "knob:osc2Wave", { 40, 172, 44, 44 } }, { "knob:octave2", { 100, 176, 36, 36 } }, { "knob:coarse", { 152, 172, 44, 44 } },
    { "knob:detune", { 208, 172, 44, 44 } }, { "knob:pulseWidth2", { 264, 172, 44, 44 } }, { "knob:level2", { 320, 172, 44, 44 } },
    { "caption:osc1Wave", { 24, 143, 76, 14 } }, { "caption:octave", { 80, 143, 76, 14 } },
    { "caption:coarse1", { 136, 143, 76, 14 } }, { "caption:detune1", { 192, 143, 76, 14 } },
    { "caption:pulseWidth", { 248, 143, 76, 14 } }, { "caption:level1", { 304, 143, 76, 14 } },
    { "caption:osc2Wave", { 24, 217, 76, 14 } }, { "caption:octave2", { 80, 217, 76, 14 } },
    { "caption:coarse", { 136, 217, 76, 14 } }, { "caption:detune", { 192, 217, 76, 14 } },
    { "caption:pulseWidth2", { 248, 217, 76, 14 } }, { "caption:level2", { 304, 217, 76, 14 } },
    // Scope and common section.
    { "scope", { 390, 92, 340, 130 } },
    { "knob:unisonVoices", { 824, 94, 52, 52 } }, { "caption:unisonVoices", { 812, 143, 76, 14 } },
    { "knob:sub", { 920, 94, 52, 52 } }, { "caption:sub", { 908, 143, 76, 14 } },
    { "knob:unisonDetune", { 824, 168, 52, 52 } }, { "caption:unisonDetune", { 812, 217, 76, 14 } },
    { "knob:noise", { 920, 168, 52, 52 } }, { "caption:noise", { 908, 217, 76, 14 } },
    { "knob:subOct", { 758, 102, 36, 36 } }, { "caption:subOct", { 738, 143, 76, 14 } },
    { "knob:subWave", { 758, 167, 36, 36 } }, { "caption:subWave", { 738, 217, 76, 14 } },
    { "subOnButton", { 976, 112, 42, 16 } },
    // Envelopes.
    { "knob:attack", { 44, 264, 26, 96 } }, { "caption:attack", { 30, 249, 54, 14 } },
    { "knob:decay", { 94, 264, 26, 96 } }, { "caption:decay", { 80, 249, 54, 14 } },
    { "knob:sustain", { 144, 264, 26, 96 } }, { "caption:sustain", { 130, 249, 54, 14 } },
    { "knob:release", { 194, 264, 26, 96 } }, { "caption:release", { 180, 249, 54, 14 } },
    { "knob:velAmt", { 244, 264, 26, 96 } }, { "caption:velAmt", { 230, 249, 54, 14 } },
    { "ampEnvView", { 300, 264, 218, 96 } }, { "filterEnvView", { 718, 264, 238, 96 } },
    { "knob:fAttack", { 552, 264, 26, 96 } }, { "caption:fAttack", { 538, 249, 54, 14 } },
    { "knob:fDecay", { 598, 264, 26, 96 } }, { "caption:fDecay", { 584, 249, 54, 14 } },
    { "knob:fSustain", { 644, 264, 26, 96 } }, { "caption:fSustain", { 630, 249, 54, 14 } },
    { "knob:fRelease", { 690, 264, 26, 96 } }, { "caption:fRelease", { 676, 249, 54, 14 } },
    // Overlays cover the window.
    { "fxPanel", { 0, 0, 1080, 904 } }, { "presetBrowser", { 0, 0, 1080, 904 } },
    { "clipBrowser", { 0, 0, 1080, 904 } }, { "aboutPanel", { 0, 0, 1080, 904 } },
    // HALO.
    { "haloOnButton", { 44, 524, 42, 16 } }, { "haloLfoButton", { 44, 544, 42, 13 } },
    { "haloFilterButton", { 44, 560, 42, 13 } }, { "haloEnvButton", { 44, 576, 42, 13 } },
    { "knob:haloAmount", { 113, 505, 74, 74 } }, { "caption:haloAmount", { 112, 579, 76, 14 } },
    { "haloRing", { 97, 501, 106, 94 } }, { "haloDisplay", { 226, 506, 444, 72 } },
    { "knob:haloPitch", { 698, 520, 44, 44 } }, { "caption:haloPitch", { 690, 579, 60, 14 } },
    { "knob:haloBloom", { 770, 520, 44, 44 } }, { "caption:haloBloom", { 762, 579, 60, 14 } },
    { "knob:haloRes", { 842, 520, 44, 44 } }, { "caption:haloRes", { 834, 579, 60, 14 } },
    { "knob:haloTone", { 914, 520, 44, 44 } }, { "caption:haloTone", { 906, 579, 60, 14 } },
    { "knob:haloWidth", { 986, 520, 44, 44 } }, { "caption:haloWidth", { 978, 579, 60, 14 } },
    // Filter, modulation, wheel and saturator row.
    { "knob:cutoff", { 28, 381, 74, 74 } }, { "caption:cutoff", { 27, 457, 76, 14 } },
    { "knob:resonance", { 105, 387, 62, 62 } }, { "caption:resonance", { 98, 457, 76, 14 } },
    { "knob:filterEnvAmt", { 180, 392, 52, 52 } }, { "caption:filterEnvAmt", { 168, 457, 76, 14 } },
    { "knob:filterBody", { 251, 392, 52, 52 } }, { "caption:filterBody", { 239, 457, 76, 14 } },
    { "knob:glide", { 324, 392, 52, 52 } }, { "caption:glide", { 312, 457, 76, 14 } },
    { "knob:lfoRate", { 399, 392, 52, 52 } }, { "caption:lfoRate", { 387, 457, 76, 14 } },
    { "knob:lfoDiv", { 407, 400, 36, 36 } },
    { "knob:lfoDepth", { 474, 392, 52, 52 } }, { "caption:lfoDepth", { 462, 457, 76, 14 } },
    { "knob:lfoShape", { 557, 400, 36, 36 } }, { "caption:lfoShape", { 537, 457, 76, 14 } },
    { "knob:lfoDest", { 632, 400, 36, 36 } }, { "caption:lfoDest", { 612, 457, 76, 14 } },
    { "knob:modwheelDest", { 706, 400, 36, 36 } }, { "caption:modwheelDest", { 686, 457, 76, 14 } },
    { "knob:modwheelAmt", { 771, 392, 52, 52 } }, { "caption:modwheelAmt", { 759, 457, 76, 14 } },
    { "knob:satMode", { 851, 400, 36, 36 } }, { "caption:satMode", { 831, 457, 76, 14 } },
    { "knob:drive", { 911, 387, 62, 62 } }, { "caption:drive", { 904, 457, 76, 14 } },
    { "knob:satMix", { 988, 392, 52, 52 } }, { "caption:satMix", { 976, 457, 76, 14 } },
    { "wheelCaption", { 693, 475, 50, 15 } }, { "modWheelMeter", { 747, 475, 80, 15 } },
    // Value tags: over the WAVE knobs' lower edge, 1 under SUB WV, 4 under the others.
    { "tag:osc1Wave", { 30, 129, 64, 13 } }, { "tag:osc2Wave", { 30, 203, 64, 13 } }, { "tag:subWave", { 744, 204, 64, 13 } },
    { "tag:lfoShape", { 543, 440, 64, 13 } }, { "tag:lfoDest", { 618, 440, 64, 13 } },
    { "tag:modwheelDest", { 692, 440, 64, 13 } }, { "tag:satMode", { 837, 440, 64, 13 } }, { "tag:lfoDiv", { 393, 440, 64, 13 } },
    // Filter and LFO keys, page tabs, keyboard.
    { "filterLpButton", { 35, 472, 28, 16 } }, { "filterHpButton", { 67, 472, 28, 16 } },
    { "slope12Button", { 106, 472, 28, 16 } }, { "slope24Button", { 138, 472, 28, 16 } },
    { "lfoHzButton", { 391, 472, 28, 16 } }, { "lfoBeatButton", { 423, 472, 36, 16 } },
    { "keysTab", { 352, 604, 88, 28 } }, { "fxTab", { 448, 604, 88, 28 } }, { "clipTab", { 544, 604, 88, 28 } },
    { "eqTab", { 640, 604, 88, 28 } }, { "keyboard", { 24, 663, 1032, 205 } },
    // The clip editor in its small place, with its controls under its corner.
    { "clipPanel", { 40, 648, 1000, 218 } }, { "clipOnButton", { 56, 670, 56, 22 } },
    { "clipPlayButton", { 120, 670, 56, 22 } }, { "clipName", { 56, 700, 120, 22 } },
    { "clipPrevButton", { 56, 730, 56, 22 } }, { "clipNextButton", { 120, 730, 56, 22 } },
    { "clipUndoButton", { 56, 760, 56, 22 } }, { "clipRedoButton", { 120, 760, 56, 22 } },
    { "clipCloseButton", { 984, 16, 80, 30 } },
    // FX chain rows: 110 high on a pitch of 177 from y 62.
    { "fxSlots0", { 16, 62, 200, 110 } }, { "fxSlots1", { 16, 239, 200, 110 } }, { "fxSlots2", { 16, 416, 200, 110 } },
    { "fxSlots3", { 16, 593, 200, 110 } }, { "fxSlots4", { 16, 770, 200, 110 } },
    // EQ page.
    { "eqGraph", { 40, 648, 752, 218 } }, { "eqBandLamps", { 820, 686, 212, 9 } },
    { "eqBandButtons0", { 820, 666, 23, 18 } }, { "eqBandButtons7", { 1009, 666, 23, 18 } },
    { "stripOnButton", { 819, 846, 100, 20 } }, { "eqResetButton", { 933, 846, 100, 20 } },
    { "stripFreq", { 818, 731, 44, 44 } }, { "stripGain", { 875, 731, 44, 44 } }, { "stripQ", { 932, 731, 44, 44 } },
    { "stripMode", { 993, 735, 36, 36 } }, { "stripCaptions0", { 812, 795, 56, 14 } },
    { "stripCaptions1", { 869, 795, 56, 14 } }, { "stripCaptions2", { 926, 795, 56, 14 } },
    { "stripCaptions3", { 983, 795, 56, 14 } },
};
} // namespace

// Walks the whole table on a newly opened editor with no page selected by the test. Controls of
// the other pages are checked too, since a component has its bounds whether it is visible or not.
TEST (EditorLayout, EveryRectangleOfTheCanvasAt1080By904)
{
    // The plugin is declared before the editor that is opened on it. Locals are destroyed in
    // reverse order, so the editor goes first and never outlives its plugin.
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;
    // The table holds for this one size only. With any other size nearly all rows would fail at
    // once, so the test stops here with the one message that matters.
    ASSERT_EQ (e.getLocalBounds(), juce::Rectangle<int> (0, 0, 1080, 904));

    // Rows may overlap on purpose: lfoRate at (399, 392), 52 wide, and lfoDiv at (407, 400), 36
    // wide, share the centre (425, 418).
    for (const auto& p : kCanvas)
    {
        auto* c = resolve (e, p.what);
        // An assertion, because the next line dereferences the pointer. A wrong rectangle below is
        // only an expectation, so one run reports each misplaced control.
        ASSERT_NE (c, nullptr) << p.what;
        EXPECT_EQ (EditorProbe::canvasBounds (e, *c), p.bounds) << p.what;
    }

    // What the layout hands on besides bounds.
    EXPECT_EQ (HaloDisplayProbe { EditorProbe::haloDisplay (e) }.inset(), juce::Rectangle<float> (-193.0f, -6.0f, 1014.0f, 96.0f));
    // The keyboard is 1032 wide in the table, which is exactly 43 keys of 24 pixels.
    EXPECT_FLOAT_EQ (EditorProbe::keyboard (e).getKeyWidth(), 24.0f);
    // The lamp cells line up with the band buttons above them: 8 cells of 23 and 7 gaps of 4 make
    // 212, the width of eqBandLamps. The step of 27 also leads from eqBandButtons0 at x 820 to
    // eqBandButtons7 at 820 + 7 * 27 = 1009. Width, gap and button positions have to change
    // together.
    EXPECT_EQ (EditorProbe::eqBandLamps (e).cellWidthNow(), 23);
    EXPECT_EQ (EditorProbe::eqBandLamps (e).cellGapNow(), 4);
    // A new plugin starts in the default order, where the row number and the unit number are the
    // same.
    for (int k = 0; k < nolvfx::kNumFxUnits; ++k)
        EXPECT_EQ (EditorProbe::fxSlot (e, k).unit(), k);
    // The beat division shares the LFO RATE caption; its own caption is never placed.
    EXPECT_TRUE (editortest::captionFor (e, "lfoDiv")->getBounds().isEmpty());
}

// Switches to the clip page and back. The controls keep their distance from the panel's top left
// corner: clipOnButton is 16 right and 22 down of it, so it sits at (56, 670) while the panel is
// at (40, 648) and at (16, 22) once the panel starts at (0, 0).
TEST (EditorLayout, TheClipPageTakesTheWindowAndItsControlsFollowTheCorner)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;

    e.selectTab (2);
    EXPECT_EQ (EditorProbe::member (e, "clipPanel")->getBounds(), e.getLocalBounds());
    // Each rectangle is the one from the canvas table moved by (-40, -648), except for
    // clipCloseButton, which has the same place in both layouts.
    const std::pair<const char*, juce::Rectangle<int>> full[] = {
        { "clipOnButton", { 16, 22, 56, 22 } },    { "clipPlayButton", { 80, 22, 56, 22 } },
        { "clipName", { 16, 52, 120, 22 } },       { "clipPrevButton", { 16, 82, 56, 22 } },
        { "clipNextButton", { 80, 82, 56, 22 } },  { "clipUndoButton", { 16, 112, 56, 22 } },
        { "clipRedoButton", { 80, 112, 56, 22 } }, { "clipCloseButton", { 984, 16, 80, 30 } },
    };
    for (const auto& [name, bounds] : full)
    {
        // The pointer is used without a null check, so a name added to the list must be one the
        // member lookup knows. The present ones all appear in the canvas table.
        auto* c = EditorProbe::member (e, name);
        EXPECT_EQ (EditorProbe::canvasBounds (e, *c), bounds) << name;
        EXPECT_TRUE (c->isVisible()) << name;
    }

    // Back on the first page the controls return to their small places although they are hidden,
    // so the layout has to place them regardless of visibility.
    e.selectTab (0);
    EXPECT_EQ (EditorProbe::member (e, "clipOnButton")->getBounds(), juce::Rectangle<int> (56, 670, 56, 22));
    EXPECT_FALSE (EditorProbe::member (e, "clipOnButton")->isVisible());
    EXPECT_EQ (EditorProbe::member (e, "clipCloseButton")->getBounds(), juce::Rectangle<int> (984, 16, 80, 30));
}

// Tells chain positions from unit numbers. The swap exchanges positions 1 and 4, which puts unit 4
// in row 1, and the selection has to go with the unit.
TEST (EditorLayout, ChainRowsFollowTheEffectOrderAndMarkTheShownUnit)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;

    // Chorus and compressor swapped behind the editor's back: the next layout pass shows it.
    plugin->swapFxOrder (1, 4);
    // Takes a unit, not a row. In the default order the two numbers are equal, so only a changed
    // order can reveal a mix-up.
    EditorProbe::fxPage (e).showUnit (nolvfx::kFxCompressor);
    // Called by hand: the window keeps its size, so JUCE would not call it, and the test does not
    // wait for a timer.
    e.resized();
    const int chain[nolvfx::kNumFxUnits] = { 0, 4, 2, 3, 1 };
    for (int k = 0; k < nolvfx::kNumFxUnits; ++k)
    {
        EXPECT_EQ (EditorProbe::fxSlot (e, k).unit(), chain[k]) << k;
        // Exactly one row may be marked. The compressor is unit 4 but now sits in row 1, so a mark
        // that went by unit number would light row 4, which holds the chorus.
        EXPECT_EQ (FxSlotProbe::selected (EditorProbe::fxSlot (e, k)), k == 1) << k;
    }
    // The panel reports the unit itself, so the swap does not alter this value.
    EXPECT_EQ (FxPanelProbe::shownUnit (EditorProbe::fxPanel (e)), nolvfx::kFxCompressor);
}
