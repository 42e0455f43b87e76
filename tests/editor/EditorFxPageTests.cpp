// The FX page inside the editor window: each unit's controls on its faceplate at 1080 x 904, the
// effect knobs taking presses only on their faces, the chain rows lit by the poll, a click on a
// row showing its unit, and a real drag of one row onto another changing what the next block
// sounds like.
#include <gtest/gtest.h>

#include "tests/update/UpdateTestSupport.h"
#include "tests/TestSupport.h"
#include "tests/editor/EditorProbe.h"
#include "tests/editor/FxPageProbes.h"
#include "ui/fx/FxPage.h"
#include "ui/toolkit/Fonts.h"

using editortest::OpenEditor;

namespace
{
// Mouse events through the editor window's peer, as the system would send them.
struct Mouse
{
    juce::ComponentPeer& peer;
    juce::int64 t = juce::Time::currentTimeMillis();

    void send (juce::Point<float> p, bool down)
    {
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p,
                               down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, t += 20);
    }
    void move (juce::Point<float> p) { send (p, false); }
    void press (juce::Point<float> p) { send (p, true); }
    void drag (juce::Point<float> p) { send (p, true); }
    void release (juce::Point<float> p) { send (p, false); }
    void click (juce::Point<float> p)
    {
        move (p);
        press (p);
        release (p);
    }
};

// The editor on the screen, on its FX page, without an update check.
struct OnScreen
{
    explicit OnScreen (Editor& e) : editor (e)
    {
        e.selectTab (1);
        e.addToDesktop (0);
        e.setVisible (true);
    }
    ~OnScreen() { editor.removeFromDesktop(); }
    Mouse mouse() { return Mouse { *editor.getPeer() }; }

    updatetest::CheckedJustNow noUpdateCheck;   // before the editor shows
    Editor& editor;
};

juce::Point<float> centreOf (juce::Component& c, juce::Component& editor)
{
    return editor.getLocalArea (c.getParentComponent(), c.getBounds()).getCentre().toFloat();
}

// Whole pixels, ties to even, as the layout rounds.
juce::Rectangle<int> roundedEven (juce::Rectangle<float> r)
{
    auto re = [] (float v) { return (int) std::nearbyint ((double) v); };
    return { re (r.getX()), re (r.getY()), re (r.getWidth()), re (r.getHeight()) };
}

nolvui::fx::FxKnob& knob (Editor& e, const char* id) { return *dynamic_cast<nolvui::fx::FxKnob*> (editortest::sliderFor (e, id)); }
} // namespace

TEST (EditorFxPage, EachUnitSitsOnItsFaceplateAt1080By904)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;

    // The delay's main knob: its box rounded and grown by its ring margin, and what the
    // look-and-feel and the hit test read from it.
    auto& time = knob (e, "delayTime");
    EXPECT_EQ (time.getBounds(), juce::Rectangle<int> (286, 476, 109, 104));
    const auto& props = time.getProperties();
    EXPECT_EQ ((int) props[nolvui::props::fxArt], 0);
    EXPECT_EQ ((int) props[nolvui::props::fxPad], 12);
    const auto P = nolvui::fx::FxPanel::place (nolvui::fx::FxPanel::faceRect (1080, 904, nolvfx::kFxDelay), nolvfx::kFxDelay);
    EXPECT_DOUBLE_EQ ((double) props[nolvui::props::fxFace], (double) P.placed[0].size);
    EXPECT_NEAR ((double) props[nolvui::props::fxAxisTop], 12.0 + 0.6 * P.placed[0].size + (488.42 - 488.0), 0.01);
    EXPECT_EQ ((int) knob (e, "delayDiv").getProperties()[nolvui::props::fxArt], 1);

    // Every knob of every unit at its placement, in the unit's row order.
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
    {
        const auto place = nolvui::fx::FxPanel::place (nolvui::fx::FxPanel::faceRect (1080, 904, u), u);
        const auto& knobs = nolvui::fx::knobsOf (u);
        ASSERT_EQ (place.placed.size(), knobs.size()) << u;
        for (size_t j = 0; j < knobs.size(); ++j)
        {
            const auto& k = knob (e, nolvparams::idOf (knobs[j]));
            EXPECT_EQ (k.getBounds(), roundedEven (place.placed[j].box).expanded (place.placed[j].pad)) << nolvparams::idOf (knobs[j]);
            EXPECT_EQ (editortest::captionFor (e, nolvparams::idOf (knobs[j]))->getBounds(), roundedEven (place.placed[j].label))
                << nolvparams::idOf (knobs[j]);
        }
    }

    // The distortion's picture knobs: face = rounded box width, axis = margin + half of it.
    const auto D = nolvui::fx::FxPanel::place (nolvui::fx::FxPanel::faceRect (1080, 904, nolvfx::kFxDistortion), nolvfx::kFxDistortion);
    auto& drive = knob (e, "distDrive");
    const auto w = juce::roundToInt (D.placed[0].box.getWidth());
    EXPECT_EQ ((double) drive.getProperties()[nolvui::props::fxFace], (double) w);
    EXPECT_EQ ((double) drive.getProperties()[nolvui::props::fxAxisTop], D.placed[0].pad + w / 2.0);
    EXPECT_EQ ((int) drive.getProperties()[nolvui::props::fxArt], 4);

    // Displays, lamps and the delay's two switch lamps.
    EXPECT_EQ (EditorProbe::fxDisplay (e, nolvfx::kFxDelay).getBounds(), juce::Rectangle<int> (439, 256, 415, 124));
    EXPECT_EQ (EditorProbe::fxDisplay (e, nolvfx::kFxDistortion).getBounds(), juce::Rectangle<int> (455, 165, 384, 115));
    EXPECT_EQ (EditorProbe::fxLamp (e, nolvfx::kFxDelay).getBounds(), nolvui::fx::FxPanel::lampSquare (nolvui::fx::FxPanel::faceRect (1080, 904, nolvfx::kFxDelay), nolvfx::kFxDelay).toNearestInt());
    EXPECT_EQ (EditorProbe::fxLamp (e, nolvfx::kFxDelay).getWidth(), 82);
    auto& sync = EditorProbe::fxSwitch (e, true);
    EXPECT_EQ (sync.getBounds(), P.switchArea1.toNearestInt());
    EXPECT_EQ (EditorProbe::fxSwitch (e, false).getBounds(), P.switchArea2.toNearestInt());
    EXPECT_DOUBLE_EQ ((double) sync.getProperties()[nolvui::props::fxLampAxisY], (double) P.lampAxisY - sync.getY());
    EXPECT_DOUBLE_EQ ((double) sync.getProperties()[nolvui::props::fxCaptionH], (double) P.captionHeight);

    // Captions: each unit's lettering, at the layout's caption height.
    struct Lettering { const char* id; juce::uint32 ink; bool serif; float kerning; };
    for (const auto l : { Lettering { "delayMix", 0xffeee3cb, false, 0.12f }, Lettering { "chorusRate", 0xff17171a, true, 0.20f },
                          Lettering { "distTone", 0xfff1e4c8, false, 0.26f }, Lettering { "reverbSize", 0xfff4ead4, true, 0.10f },
                          Lettering { "compRel", 0xfff6f4ef, false, 0.06f } })
    {
        auto* cap = editortest::captionFor (e, l.id);
        EXPECT_EQ (cap->findColour (juce::Label::textColourId).getARGB(), l.ink) << l.id;
        const auto font = cap->getFont();
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), l.kerning) << l.id;
        const auto face = l.serif ? nolvui::nolvFontSerif (10.0f) : nolvui::nolvFont (10.0f, true);
        EXPECT_EQ (font.getTypefaceName(), face.getTypefaceName()) << l.id;
    }
    EXPECT_FLOAT_EQ (editortest::captionFor (e, "delayMix")->getFont().getHeight(), P.captionHeight);
}

TEST (EditorFxPage, EffectKnobsTakePressesOnTheirFacesOnlyAndShowNoBubble)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;
    OnScreen screen (e);
    auto m = screen.mouse();
    m.click (centreOf (EditorProbe::fxSlot (e, 3), e));   // the reverb

    auto& size = knob (e, "reverbSize");
    ASSERT_TRUE (size.isShowing());
    const auto before = plugin->apvts().getRawParameterValue ("reverbSize")->load();
    const auto box = e.getLocalArea (size.getParentComponent(), size.getBounds()).toFloat();

    // A press beside the face (inside the knob's bounds, off its round face) does not grab it.
    const auto corner = box.getTopLeft() + juce::Point<float> (1, 1);
    m.move (corner);
    m.press (corner);
    m.drag (corner - juce::Point<float> (0, 40));
    m.release (corner - juce::Point<float> (0, 40));
    EXPECT_EQ (plugin->apvts().getRawParameterValue ("reverbSize")->load(), before);

    // On the face: an upward drag raises the parameter, and no value bubble appears.
    const auto axis = box.getTopLeft() + juce::Point<float> (box.getWidth() / 2, (float) (double) size.getProperties()[nolvui::props::fxAxisTop]);
    m.move (axis);
    m.press (axis);
    m.drag (axis - juce::Point<float> (0, 20));
    m.drag (axis - juce::Point<float> (0, 40));
    EXPECT_EQ (size.getCurrentPopupDisplay(), nullptr);
    m.release (axis - juce::Point<float> (0, 40));
    EXPECT_GT (plugin->apvts().getRawParameterValue ("reverbSize")->load(), before);

    // The power lamp switches the unit.
    ASSERT_GT (plugin->apvts().getRawParameterValue ("reverbOn")->load(), 0.5f);
    m.click (centreOf (EditorProbe::fxLamp (e, nolvfx::kFxReverb), e));
    EXPECT_LT (plugin->apvts().getRawParameterValue ("reverbOn")->load(), 0.5f);
}

TEST (EditorFxPage, RowsFollowTheUnitSwitchesAndAClickShowsAUnit)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;
    OnScreen screen (e);

    // The row lamps follow the units' switches at the next poll.
    plugin->apvts().getParameter ("chorusOn")->setValueNotifyingHost (0.0f);
    e.timerCallback();
    EXPECT_FALSE (FxSlotProbe::unitOn (EditorProbe::fxSlot (e, 1)));
    EXPECT_TRUE (FxSlotProbe::unitOn (EditorProbe::fxSlot (e, 0)));

    auto m = screen.mouse();
    m.click (centreOf (EditorProbe::fxSlot (e, 3), e));
    EXPECT_EQ (EditorProbe::shownFxUnit (e), nolvfx::kFxReverb);
    EXPECT_EQ (FxPanelProbe::shownUnit (EditorProbe::fxPanel (e)), nolvfx::kFxReverb);
    EXPECT_TRUE (FxSlotProbe::selected (EditorProbe::fxSlot (e, 3)));
    EXPECT_FALSE (FxSlotProbe::selected (EditorProbe::fxSlot (e, 0)));
    EXPECT_TRUE (knob (e, "reverbDamp").isVisible());
    EXPECT_FALSE (knob (e, "delayTime").isVisible());
    EXPECT_TRUE (EditorProbe::fxDisplay (e, nolvfx::kFxReverb).isVisible());
    EXPECT_FALSE (EditorProbe::fxSwitch (e, true).isVisible());
}

namespace
{
// Distortion hard into a long reverb: the order of the two is plain to hear.
void dirtyRoom (nolvtest::Host& h)
{
    h.quiet();
    h.set ("distOn", 1.0f);
    h.set ("distDrive", 1.0f);
    h.set ("distMix", 1.0f);
    h.set ("reverbOn", 1.0f);
    h.set ("reverb", 0.8f);
    h.set ("reverbSize", 0.9f);
}

// Drags chain row `from` onto row `to` with the system's mouse.
void dragRow (Editor& e, int from, int to)
{
    OnScreen screen (e);
    auto m = screen.mouse();
    const auto a = centreOf (EditorProbe::fxSlot (e, from), e), b = centreOf (EditorProbe::fxSlot (e, to), e);
    m.move (a);
    m.press (a);
    m.drag (a + juce::Point<float> (0, 12));
    m.drag (b);
    m.release (b);
    for (int i = 0; i < 50 && e.isDragAndDropActive(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
} // namespace

TEST (EditorFxPage, DroppingARowSwapsTheUnitsAndTheNextBlockSoundsIt)
{
    nolvtest::Host plain, swapped;
    juce::MidiBuffer midi;
    nolvtest::noteOn (midi, 0, 33, 120);
    for (auto* h : { &plain, &swapped })
    {
        dirtyRoom (*h);
        h->render (h->samples (0.5), midi);
    }
    ASSERT_EQ (plain.left, swapped.left);   // the same so far

    {
        OpenEditor editor (swapped.p());
        dragRow (*editor, 2, 3);   // distortion onto reverb

        // Reverb, then distortion: the rows and the processor's order both say so.
        const int expected[nolvfx::kNumFxUnits] = { 0, 1, 3, 2, 4 };
        for (int k = 0; k < nolvfx::kNumFxUnits; ++k)
        {
            EXPECT_EQ (nolvfx::unitAtPosition (swapped.p().shared().fxOrder.load(), k), expected[k]);
            EXPECT_EQ (EditorProbe::fxSlot (*editor, k).unit(), expected[k]);
        }
    }

    // The very next block runs the new order: from its first samples on the two differ.
    const auto start = plain.size();
    for (auto* h : { &plain, &swapped })
        h->render (h->blockSize);
    double diff = 0.0, level = 0.0;
    for (size_t i = start; i < plain.size(); ++i)
    {
        diff += std::pow (plain.left[i] - swapped.left[i], 2.0);
        level += std::pow (plain.left[i], 2.0);
    }
    EXPECT_GT (std::sqrt (diff / level), 0.1) << "relative difference of the first block after the drop";
    EXPECT_EQ (plain.p().shared().fxOrder.load(), nolvfx::kDefaultFxOrder);
}

TEST (EditorFxPage, TheOrderOutlivesTheEditorButNotTheInstance)
{
    auto plugin = editortest::makePlugin();
    {
        OpenEditor editor (*plugin);
        dragRow (*editor, 0, 3);
        // Delay onto reverb: reverb, chorus, distortion, delay, compressor.
        EXPECT_EQ (EditorProbe::fxSlot (*editor, 0).unit(), nolvfx::kFxReverb);
        EXPECT_EQ (EditorProbe::fxSlot (*editor, 3).unit(), nolvfx::kFxDelay);
        // A drop on the row itself, or a position outside the chain, changes nothing.
        for (const auto& [from, to] : { std::pair { 2, 2 }, std::pair { -1, 3 }, std::pair { 1, 5 } })
            EditorProbe::fxSlot (*editor, 0).onReorder (from, to);
        EXPECT_EQ (plugin->shared().fxOrder.load(), nolvfx::swapFxOrder (nolvfx::kDefaultFxOrder, 0, 3));
    }
    {
        OpenEditor reopened (*plugin);   // the editor closed and opened again
        const int expected[nolvfx::kNumFxUnits] = { 3, 1, 2, 0, 4 };
        for (int k = 0; k < nolvfx::kNumFxUnits; ++k)
            EXPECT_EQ (EditorProbe::fxSlot (*reopened, k).unit(), expected[k]) << k;
        EXPECT_EQ (EditorProbe::shownFxUnit (*reopened), nolvfx::kFxDelay);   // the shown unit lives with the editor
        EXPECT_FALSE (FxSlotProbe::selected (EditorProbe::fxSlot (*reopened, 0)));
        EXPECT_TRUE (FxSlotProbe::selected (EditorProbe::fxSlot (*reopened, 3)));
    }
    // The order is not part of the saved state: a new instance, even one given this state, starts
    // in the default order.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto fresh = editortest::makePlugin();
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    OpenEditor another (*fresh);
    for (int k = 0; k < nolvfx::kNumFxUnits; ++k)
        EXPECT_EQ (EditorProbe::fxSlot (*another, k).unit(), k);
}
