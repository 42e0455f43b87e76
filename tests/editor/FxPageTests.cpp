// The FX page against a live processor: the rack laid out on a 1080 x 904 canvas, the controls of
// the chosen unit, the chain rows following the effect order, a real drag of one row onto another
// changing what the next block sounds like, and snapshots of every faceplate while a note plays.
#include <gtest/gtest.h>

#include "EditorSupport.h"
#include "tests/TestSupport.h"
#include "ui/fx/FxPage.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/NolvLookAndFeel.h"
#include "ui/toolkit/PropertyKeys.h"

namespace
{
const char* const kOnIds[] = { "delayOn", "chorusOn", "distOn", "reverbOn", "compOn" };

// Stands in for the editor window: the look-and-feel, and the drag container the rows need.
struct PageHost final : juce::Component, juce::DragAndDropContainer
{
    explicit PageHost (NolvBassSynthAudioProcessor& p) : page (p)
    {
        setLookAndFeel (&lnf);
        setBounds (0, 0, 1080, 904);
        addChildComponent (page);
        page.setBounds (getLocalBounds());
    }
    ~PageHost() override { setLookAndFeel (nullptr); }

    NolvLookAndFeel lnf;
    FxPage page;
};

juce::Image snapshot (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f); }

// Mouse events through the host window's peer, as the system would send them.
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
};

juce::Point<float> centreOf (juce::Component& c, juce::Component& host)
{
    return host.getLocalArea (c.getParentComponent(), c.getBounds()).getCentre().toFloat();
}
} // namespace

TEST (FxPageSnapshots, EveryFaceplateWithKnobsPlacedAndLiveDisplaysWhileANotePlays)
{
    nolvtest::Host host;
    for (const auto* id : kOnIds)
        host.set (id, 1.0f);
    host.set ("delayMix", 0.5f);
    host.set ("reverb", 0.5f);
    host.set ("distDrive", 0.7f);
    host.set ("compThr", -24.0f);
    host.set ("delayLowCut", 120.0f);
    host.set ("delayBassMono", 150.0f);
    host.set ("chorusBassMono", 120.0f);
    host.set ("reverbPreDelay", 0.04f);
    juce::MidiBuffer midi;
    nolvtest::noteOn (midi, 0, 36, 110);
    host.render (host.samples (0.6), midi);

    PageHost window (host.p());
    window.page.setVisible (true);
    for (int u = 0; u < 5; ++u)
    {
        window.page.showUnit (u);
        auto& d = window.page.display (u);
        ASSERT_TRUE (d.isVisible()) << u;
        // A few polls with blocks in between, as the 33 ms timer would see them.
        for (int i = 0; i < 4; ++i)
        {
            host.render (1536);
            d.poll();
        }
        editortest::writeSnapshot (snapshot (window), "fx-page-" + juce::String (u));
        // The screen alone at twice the size, to read its small print.
        editortest::writeSnapshot (d.createComponentSnapshot (d.getLocalBounds(), true, 2.0f), "fx-display-" + juce::String (u));
    }
}

TEST (FxPageLayout, RackAt1080By904)
{
    auto proc = editortest::makePlugin();
    PageHost window (*proc);
    auto& page = window.page;

    // The chain rows: 110 high on a pitch of 177 from y 62.
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ (page.slot (k).getBounds(), juce::Rectangle<int> (16, 62 + 177 * k, 200, 110)) << k;
        EXPECT_EQ (page.slot (k).unit, k);
        EXPECT_EQ (page.slot (k).selected, k == 0);
    }
    EXPECT_EQ (page.slot (4).typeName, "COMP");

    // The delay's main knob: its box rounded and grown by its margin, and what the look-and-feel
    // and the hit test read from it.
    auto* time = page.knobFor ("delayTime");
    ASSERT_NE (time, nullptr);
    EXPECT_EQ (time->getBounds(), juce::Rectangle<int> (286, 476, 109, 104));
    const auto& props = time->getProperties();
    EXPECT_EQ ((int) props[nolvkeys::fxArt], 0);
    EXPECT_EQ ((int) props[nolvkeys::fxPad], 12);
    const auto P = FXPanel::place (FXPanel::faceRect (1080, 904, 0), 0);
    EXPECT_DOUBLE_EQ ((double) props[nolvkeys::fxFace], (double) P.placed[0].size);
    EXPECT_NEAR ((double) props[nolvkeys::fxAxisTop], 12.0 + 0.6 * P.placed[0].size + (488.42 - 488.0), 0.01);
    EXPECT_EQ ((int) page.knobFor ("delayDiv")->getProperties()[nolvkeys::fxArt], 1);

    // The distortion's picture knobs: face = rounded box width, axis = margin + half of it.
    const auto D = FXPanel::place (FXPanel::faceRect (1080, 904, 2), 2);
    auto* drive = page.knobFor ("distDrive");
    const auto w = juce::roundToInt (D.placed[0].box.getWidth());
    EXPECT_EQ ((double) drive->getProperties()[nolvkeys::fxFace], (double) w);
    EXPECT_EQ ((double) drive->getProperties()[nolvkeys::fxAxisTop], D.placed[0].pad + w / 2.0);
    EXPECT_EQ ((int) drive->getProperties()[nolvkeys::fxArt], 4);

    // Displays, lamps and the delay's two switch lamps.
    EXPECT_EQ (page.display (0).getBounds(), juce::Rectangle<int> (439, 256, 415, 124));
    EXPECT_EQ (page.display (2).getBounds(), juce::Rectangle<int> (455, 165, 384, 115));
    EXPECT_EQ (page.lampButton (0).getWidth(), 82);
    EXPECT_EQ (page.syncButton().getBounds(), P.switchArea1.toNearestInt());
    EXPECT_EQ (page.pingPongButton().getBounds(), P.switchArea2.toNearestInt());
    EXPECT_DOUBLE_EQ ((double) page.syncButton().getProperties()[nolvkeys::fxLampAxisY],
                      (double) P.lampAxisY - page.syncButton().getY());

    // Captions: each unit's lettering, at the layout's caption height.
    struct Lettering { const char* id; juce::uint32 ink; bool serif; float kerning; };
    for (const auto l : { Lettering { "delayMix", 0xffeee3cb, false, 0.12f }, Lettering { "chorusRate", 0xff17171a, true, 0.20f },
                          Lettering { "distTone", 0xfff1e4c8, false, 0.26f }, Lettering { "reverbSize", 0xfff4ead4, true, 0.10f },
                          Lettering { "compRel", 0xfff6f4ef, false, 0.06f } })
    {
        auto* cap = page.captionFor (l.id);
        ASSERT_NE (cap, nullptr);
        EXPECT_EQ (cap->findColour (juce::Label::textColourId).getARGB(), l.ink) << l.id;
        const auto font = cap->getFont();
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), l.kerning) << l.id;
        const auto face = l.serif ? nolvFontSerif (10.0f) : nolvFont (10.0f, true);
        EXPECT_EQ (font.getTypefaceName(), face.getTypefaceName()) << l.id;
    }
    EXPECT_FLOAT_EQ (page.captionFor ("delayMix")->getFont().getHeight(), P.captionHeight);

    // Every effect control lives in the panel, none in the page (or the editor) itself.
    EXPECT_EQ (page.getNumChildComponents(), 1);
    EXPECT_EQ (time->getParentComponent(), &page.panel());
    EXPECT_EQ (page.slot (0).getParentComponent(), &page.panel());
    EXPECT_EQ (page.display (3).getParentComponent(), &page.panel());
}

TEST (FxPageLayout, ShowsOnlyTheChosenUnitsControls)
{
    auto proc = editortest::makePlugin();
    PageHost window (*proc);
    auto& page = window.page;

    const auto visibleKnobs = [&] (int unit)
    {
        int n = 0;
        for (const auto& k : FxPage::knobsOf (unit))
        {
            const bool shown = page.knobFor (k.paramID)->isVisible();
            EXPECT_EQ (shown, page.captionFor (k.paramID)->isVisible()) << k.paramID;
            n += shown ? 1 : 0;
        }
        return n;
    };

    // Hidden page: nothing of it shows, and no display polls.
    for (int u = 0; u < 5; ++u)
    {
        EXPECT_EQ (visibleKnobs (u), 0);
        EXPECT_FALSE (page.display (u).isVisible());
        EXPECT_FALSE (page.slot (u).isVisible());
    }

    page.setVisible (true);
    page.showUnit (2);
    EXPECT_EQ (page.panel().shownUnit, 2);
    const int counts[] = { 0, 0, 4, 0, 0 };
    for (int u = 0; u < 5; ++u)
    {
        EXPECT_EQ (visibleKnobs (u), counts[u]) << u;
        EXPECT_EQ (page.lampButton (u).isVisible(), u == 2);
        EXPECT_EQ (page.display (u).isVisible(), u == 2);
        EXPECT_TRUE (page.slot (u).isVisible());
        EXPECT_EQ (page.slot (u).selected, page.slot (u).unit == 2);
    }
    EXPECT_FALSE (page.pingPongButton().isVisible());
    EXPECT_FALSE (page.syncButton().isVisible());

    page.showUnit (0);
    EXPECT_EQ (visibleKnobs (0), 7);
    EXPECT_EQ (visibleKnobs (2), 0);
    EXPECT_TRUE (page.pingPongButton().isVisible());
    EXPECT_TRUE (page.syncButton().isVisible());
    page.showUnit (9);  // clamped
    EXPECT_EQ (page.shownUnit(), 4);
    EXPECT_EQ (visibleKnobs (4), 6);

    page.setVisible (false);
    for (int u = 0; u < 5; ++u)
        EXPECT_FALSE (page.display (u).isVisible());
    EXPECT_FALSE (page.slot (0).isVisible());
}

TEST (FxPageControls, KnobsAndLampsMoveTheirParametersWithoutABubble)
{
    auto proc = editortest::makePlugin();
    PageHost window (*proc);
    auto& page = window.page;
    page.setVisible (true);
    page.showUnit (3);
    window.addToDesktop (0);
    window.setVisible (true);
    Mouse m { *window.getPeer() };

    auto* size = page.knobFor ("reverbSize");
    const auto before = proc->apvts.getRawParameterValue ("reverbSize")->load();
    // A press beside the face (inside the knob's bounds, off its round face) does not grab it.
    const auto corner = window.getLocalArea (&page.panel(), size->getBounds()).getTopLeft().toFloat() + juce::Point<float> (1, 1);
    m.move (corner);
    m.press (corner);
    m.drag (corner - juce::Point<float> (0, 40));
    m.release (corner - juce::Point<float> (0, 40));
    EXPECT_EQ (proc->apvts.getRawParameterValue ("reverbSize")->load(), before);

    // On the face: an upward drag raises the parameter, and no value bubble appears.
    const auto axis = window.getLocalArea (&page.panel(), size->getBounds()).getTopLeft().toFloat()
                      + juce::Point<float> ((float) size->getWidth() / 2, (float) (double) size->getProperties()[nolvkeys::fxAxisTop]);
    m.move (axis);
    m.press (axis);
    m.drag (axis - juce::Point<float> (0, 20));
    m.drag (axis - juce::Point<float> (0, 40));
    EXPECT_EQ (size->getCurrentPopupDisplay(), nullptr);
    m.release (axis - juce::Point<float> (0, 40));
    EXPECT_GT (proc->apvts.getRawParameterValue ("reverbSize")->load(), before);

    // The power lamp switches the unit.
    ASSERT_GT (proc->apvts.getRawParameterValue ("reverbOn")->load(), 0.5f);
    page.lampButton (3).setToggleState (false, juce::sendNotificationSync);
    EXPECT_LT (proc->apvts.getRawParameterValue ("reverbOn")->load(), 0.5f);
    window.removeFromDesktop();
}

TEST (FxPageChain, RowsFollowTheUnitSwitchesAndClicksShowAUnit)
{
    auto proc = editortest::makePlugin();
    PageHost window (*proc);
    auto& page = window.page;
    page.setVisible (true);
    window.addToDesktop (0);
    window.setVisible (true);

    // The row lamps follow the units' switches on the page's own poll.
    proc->apvts.getParameter ("chorusOn")->setValueNotifyingHost (0.0f);
    for (int i = 0; i < 50 && page.slot (1).unitOn; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (page.slot (1).unitOn);

    Mouse m { *window.getPeer() };
    const auto p = centreOf (page.slot (3), window);
    m.move (p);
    m.press (p);
    m.release (p);
    EXPECT_EQ (page.shownUnit(), 3);
    EXPECT_EQ (page.panel().shownUnit, 3);
    EXPECT_TRUE (page.slot (3).selected);
    EXPECT_FALSE (page.slot (0).selected);
    EXPECT_TRUE (page.knobFor ("reverbDamp")->isVisible());
    window.removeFromDesktop();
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

// Drags chain row `from` onto row `to` with the system's mouse, in the window on the desktop.
void dragRow (PageHost& window, int from, int to)
{
    window.addToDesktop (0);
    window.setVisible (true);
    Mouse m { *window.getPeer() };
    const auto a = centreOf (window.page.slot (from), window), b = centreOf (window.page.slot (to), window);
    m.move (a);
    m.press (a);
    m.drag (a + juce::Point<float> (0, 12));
    m.drag (b);
    m.release (b);
    for (int i = 0; i < 50 && window.isDragAndDropActive(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    window.removeFromDesktop();
}
} // namespace

TEST (FxPageChain, DroppingARowSwapsTheUnitsAndTheNextBlockSoundsIt)
{
    nolvtest::Host plain, swapped;
    juce::MidiBuffer midi;
    nolvtest::noteOn (midi, 0, 33, 120);
    for (auto* h : { &plain, &swapped })
    {
        dirtyRoom (*h);
        h->render (h->samples (0.5), midi);
    }
    ASSERT_EQ (plain.left, swapped.left);  // the same so far

    {
        PageHost window (swapped.p());
        window.page.setVisible (true);
        dragRow (window, 2, 3);  // distortion onto reverb

        // Reverb, then distortion: the rows, the panel and the processor's order all say so.
        const int expected[] = { 0, 1, 3, 2, 4 };
        for (int k = 0; k < 5; ++k)
        {
            EXPECT_EQ (nolvfx::unitAtPosition (swapped.p().shared.fxOrder.load(), k), expected[k]);
            EXPECT_EQ (window.page.slot (k).unit, expected[k]);
            EXPECT_EQ (window.page.panel().chain[k], expected[k]);
        }
        EXPECT_EQ (window.page.slot (2).typeName, "REVERB");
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
    EXPECT_EQ (plain.p().shared.fxOrder.load(), nolvfx::kDefaultFxOrder);
}

TEST (FxPageChain, OrderOutlivesTheEditorButNotTheInstance)
{
    auto proc = editortest::makePlugin();
    {
        PageHost window (*proc);
        window.page.setVisible (true);
        dragRow (window, 0, 3);
        // Delay onto reverb: reverb, chorus, distortion, delay, compressor.
        EXPECT_EQ (window.page.slot (0).unit, 3);
        EXPECT_EQ (window.page.slot (3).unit, 0);
        // A drop on the row itself would change nothing.
        window.page.swapChain (2, 2);
        window.page.swapChain (-1, 3);
        window.page.swapChain (1, 5);
        EXPECT_EQ (proc->shared.fxOrder.load(), nolvfx::swapFxOrder (nolvfx::kDefaultFxOrder, 0, 3));
    }
    {
        PageHost reopened (*proc);  // the editor closed and opened again
        const int expected[] = { 3, 1, 2, 0, 4 };
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (reopened.page.slot (k).unit, expected[k]) << k;
        EXPECT_EQ (reopened.page.shownUnit(), 0);  // the shown unit lives with the editor
        EXPECT_FALSE (reopened.page.slot (0).selected);
        EXPECT_TRUE (reopened.page.slot (3).selected);
    }
    // The order is not part of the saved state: a new instance, even one given this state, starts
    // in the default order.
    juce::MemoryBlock state;
    proc->getStateInformation (state);
    auto fresh = editortest::makePlugin();
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    PageHost another (*fresh);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (another.page.slot (k).unit, k);
}
