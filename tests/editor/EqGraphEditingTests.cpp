// Editing on the EQ graph with synthetic mouse events: picking a node, the drag's frequency and
// gain mapping (one change gesture per parameter from press to release), the wheel's Q (one
// gesture per step), the band menu's items and results, and the cut-mode hover text.
#include "tests/editor/DisplayProbes.h"
#include "tests/editor/EqTestSupport.h"

#include "ui/displays/Eq8Display.h"

using eqtest::HostLog;
using eqtest::LiveEq;
using eqtest::mouseAt;

namespace
{
// An even height puts 0 dB at y = 109, exactly kH / 2, which is the 109 in the expected gains
// below. The mapping cases depend on both numbers, so a new size needs new expectations.
constexpr int kW = 752, kH = 218;
const juce::ModifierKeys kRight (juce::ModifierKeys::rightButtonModifier);

// Pairs a parameter set with a display bound to it. Most tests build a new one per case, so
// selection, drag state and the picked list start empty.
struct Graph
{
    // Must stay declared before graph: the display is constructed from live's shared state and
    // parameter tree, and reverse destruction order then removes the display first.
    LiveEq live;
    nolvui::displays::Eq8Display graph { live->shared(), live->apvts() };
    std::vector<int> picked;   // what onBandSelected was told
    Graph()
    {
        graph.setSize (kW, kH);
        // The callback captures this, so a Graph has to stay where it was constructed.
        graph.onBandSelected = [this] (int b) { picked.push_back (b); };
    }
    // Asks the display at the moment of the call. A position kept from before a parameter change
    // may no longer be where the node is.
    juce::Point<float> node (int band) const { return graph.nodeCentre (band); }
};
} // namespace

TEST (EqGraphEditing, DragMapsTheWholeAreaToFrequencyAndGainInsideOneGesturePerParameter)
{
    // Each case gives the release point and the values it must produce. Frequency is 20 * 1000^(x
    // / 752) and gain is -24 * (y - 109) / 109, both held to their ends outside the area. For
    // example, x = 376 gives about 632.5 Hz, y = 54 gives about +12.1 dB, and x = 802 stays at
    // 20000 Hz.
    struct Case { const char* name; juce::Point<float> to; float hz, db; };
    const Case cases[] = {
        { "middle", { kW / 2.0f, kH / 2.0f }, 20.0f * std::sqrt (1000.0f), 0.0f },
        { "left edge, a quarter down", { 0.0f, 54.0f }, 20.0f, -24.0f * (54.0f - 109.0f) / 109.0f },
        { "beyond the right and top edges", { kW + 50.0f, -30.0f }, 20000.0f, 24.0f },
        { "beyond the left and bottom edges", { -40.0f, kH + 40.0f }, 20.0f, -24.0f },
        { "inside the label strips the node never enters", { kW - 5.0f, kH - 3.0f },
          20.0f * std::pow (1000.0f, (kW - 5.0f) / kW), -24.0f * (kH - 3.0f - 109.0f) / 109.0f },
    };
    for (const auto& c : cases)
    {
        Graph g;
        HostLog host (*g.live);
        const auto from = g.node (3);
        g.graph.mouseDown (mouseAt (g.graph, from));
        EXPECT_EQ (Eq8DisplayProbe::dragBand (g.graph), 3) << c.name;
        EXPECT_EQ (g.graph.selection(), 3) << c.name;
        EXPECT_EQ (g.picked, std::vector<int> { 3 }) << c.name;
        // The extra stop on the way makes the gesture count meaningful: two moves must still share
        // one gesture per parameter.
        g.graph.mouseDrag (mouseAt (g.graph, { kW * 0.3f, kH * 0.3f }));
        g.graph.mouseDrag (mouseAt (g.graph, c.to));
        g.graph.mouseUp (mouseAt (g.graph, c.to));

        // The frequency tolerance is relative because the range spans three decades: 0.004 Hz at
        // 20 Hz, but 4 Hz at 20 kHz. Gain is linear in y and takes a fixed tolerance.
        EXPECT_NEAR (g.live.raw ("eqFreq3"), c.hz, c.hz * 2e-4f) << c.name;
        EXPECT_NEAR (g.live.raw ("eqGain3"), c.db, 2e-3f) << c.name;
        EXPECT_EQ (Eq8DisplayProbe::dragBand (g.graph), -1);
        EXPECT_TRUE (host.changesInsideGestures()) << c.name;
        EXPECT_EQ (host.count ('b'), 2) << c.name << ": eqFreq3 and eqGain3, once each";
        // Two moves times two parameters. The release repeats the last position and adds no
        // further change.
        EXPECT_EQ (host.count ('c'), 4) << c.name;

        // After the release a drag writes nothing.
        g.graph.mouseDrag (mouseAt (g.graph, { 10.0f, 10.0f }));
        EXPECT_EQ (host.count ('c'), 4) << c.name;
    }
}

TEST (EqGraphEditing, PressesThatMissSelectNothingAndWriteNothing)
{
    Graph g;
    HostLog host (*g.live);
    g.graph.mouseDown (mouseAt (g.graph, { 5.0f, 5.0f }));
    g.graph.mouseDrag (mouseAt (g.graph, { 300.0f, 50.0f }));
    g.graph.mouseUp (mouseAt (g.graph, { 300.0f, 50.0f }));
    g.graph.mouseDown (mouseAt (g.graph, { 5.0f, 5.0f }, kRight));
    // dismissAllActiveMenus returns true if it closed something, so it doubles as a check for an
    // open menu.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "a right-click on empty screen opens no menu";
    EXPECT_EQ (g.graph.selection(), -1);
    EXPECT_TRUE (g.picked.empty());
    EXPECT_TRUE (host.events.empty());

    // A press exactly 14 px from a node misses it.
    const auto c = g.node (2);
    // The limit itself is outside the hit area, so a hit test that included a distance of 14 px
    // would start a drag here and fail.
    g.graph.mouseDown (mouseAt (g.graph, { c.x, c.y + 14.0f }));
    EXPECT_EQ (Eq8DisplayProbe::dragBand (g.graph), -1);
}

TEST (EqGraphEditing, RightClickSelectsTheBandAndOpensItsMenuWithoutStartingADrag)
{
    Graph g;
    HostLog host (*g.live);
    g.graph.mouseDown (mouseAt (g.graph, g.node (5), kRight));
    EXPECT_EQ (g.graph.selection(), 5);
    EXPECT_EQ (g.picked, std::vector<int> { 5 });
    EXPECT_EQ (Eq8DisplayProbe::dragBand (g.graph), -1);
    // The call also closes the menu, so none stays open for the tests that follow.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the band menu was open";
    EXPECT_EQ (host.count ('b'), 0);
    // Moving with the right button still held must not turn into a drag of the band just selected.
    g.graph.mouseDrag (mouseAt (g.graph, { 10.0f, 10.0f }, kRight));
    EXPECT_EQ (host.count ('c'), 0);
}

TEST (EqGraphEditing, WheelScalesQByFortyPercentPerStepAsOneGestureEach)
{
    struct Case { float q, delta, expected; };
    // Q is multiplied by 1 + 0.4 * delta and then held to 0.1 to 18. A delta of -0.5 gives 0.7 *
    // 0.8 = 0.56, 15 * 1.4 = 21 stops at 18, and -2.5 makes the factor 0, so the result is the
    // lower limit 0.1.
    const Case cases[] = { { 10.0f, 1.0f, 14.0f }, { 10.0f, -2.5f, 0.1f }, { 15.0f, 1.0f, 18.0f }, { 0.7f, -0.5f, 0.56f } };
    for (const auto& c : cases)
    {
        Graph g;
        // Set before the HostLog exists, so that the counts below cover the wheel step alone.
        g.live.set ("eqQ4", c.q);
        HostLog host (*g.live);
        g.graph.mouseWheelMove (mouseAt (g.graph, g.node (4)), eqtest::wheel (c.delta));
        EXPECT_NEAR (g.live.raw ("eqQ4"), c.expected, c.expected * 1e-3f) << c.q << " " << c.delta;
        EXPECT_EQ (g.graph.selection(), 4);
        EXPECT_EQ (g.picked, std::vector<int> { 4 });
        EXPECT_EQ (host.count ('b'), 1);
        EXPECT_EQ (host.count ('e'), 1);
        EXPECT_TRUE (host.changesInsideGestures());
    }

    // A second step over the selected band does not report the selection again.
    Graph g;
    g.graph.mouseWheelMove (mouseAt (g.graph, g.node (4)), eqtest::wheel (0.25f));
    g.graph.mouseWheelMove (mouseAt (g.graph, g.node (4)), eqtest::wheel (0.25f));
    EXPECT_EQ (g.picked, std::vector<int> { 4 });
}

TEST (EqGraphEditing, WheelOverEmptyScreenDoesNothingNotEvenScrollTheParent)
{
    // A plain JUCE component hands wheel events on to its parent. This parent counts what reaches
    // it, so zero shows that the graph consumes the event even when no node is hit.
    struct Parent : juce::Component
    {
        int wheels = 0;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    } parent;
    Graph g;
    // Adding by reference leaves ownership with g; the parent merely holds a pointer until the
    // graph is removed.
    parent.addAndMakeVisible (g.graph);
    HostLog host (*g.live);
    g.graph.mouseWheelMove (mouseAt (g.graph, { 5.0f, 5.0f }), eqtest::wheel (1.0f));
    EXPECT_EQ (parent.wheels, 0);
    EXPECT_TRUE (host.events.empty());
    EXPECT_EQ (g.graph.selection(), -1);
    parent.removeChildComponent (&g.graph);
}

TEST (EqGraphEditing, BandMenuTicksTheSwitchAndModeAndActsOnTheStateWhenChosen)
{
    Graph g;
    auto& live = g.live;
    live.setBand (2, 5, 500.0f, 0.0f, 0.7f, true);   // notch, on
    live.setBand (6, 0, 8000.0f, 0.0f, 0.7f, false); // bell, off

    struct Item { int id; juce::String text; bool ticked; };
    // Flattens a menu into a list that can be indexed. Separators are dropped and the section
    // header gets id -1, so the positions are header, toggle, then the six modes.
    const auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& i = it.getItem();
            if (i.isSectionHeader)
                items.push_back ({ -1, i.text, false });
            else if (! i.isSeparator)
                items.push_back ({ i.itemID, i.text, i.isTicked });
        }
        return items;
    };
    // Bands count from 0 in the code and from 1 in the text, so band 2 has the header "BAND 3".
    struct Expect { int band; const char* header; const char* toggle; bool on; int mode; };
    for (const auto& e : { Expect { 2, "BAND 3", "Disable", true, 5 }, Expect { 6, "BAND 7", "Enable", false, 0 } })
    {
        const auto items = itemsOf (g.graph.modeMenu (e.band));
        // Fatal on purpose: the lines below index up to items[7].
        ASSERT_EQ (items.size(), 8u);
        EXPECT_EQ (items[0].text, e.header);
        EXPECT_EQ (items[1].id, nolvui::displays::Eq8Display::kMenuToggleOn);
        EXPECT_EQ (items[1].text, e.toggle);
        EXPECT_EQ (items[1].ticked, e.on);
        const char* const names[] = { "Bell", "Low Shelf", "High Shelf", "Low Pass", "High Pass", "Notch" };
        for (int m = 0; m < 6; ++m)
        {
            // Item ids are the mode plus one, because JUCE reports 0 when a menu is dismissed.
            // Bell, mode 0, therefore has id 1.
            EXPECT_EQ (items[(size_t) m + 2].id, m + 1);
            EXPECT_EQ (items[(size_t) m + 2].text, names[m]);
            EXPECT_EQ (items[(size_t) m + 2].ticked, m == e.mode) << e.header << " " << names[m];
        }
    }

    // Created after the setBand calls, so the log starts empty and a dismissed menu can be shown
    // to write nothing.
    HostLog host (*live);
    g.graph.applyModeMenuResult (2, 0);   // dismissed
    EXPECT_TRUE (host.events.empty());
    g.graph.applyModeMenuResult (2, 2);   // Low Shelf
    // Result 2 minus one is mode 1, Low Shelf.
    EXPECT_EQ (live.raw ("eqMode2"), 1.0f);
    g.graph.applyModeMenuResult (2, 2);   // the ticked mode again: written again
    EXPECT_EQ (host.count ('c'), 2);
    g.graph.applyModeMenuResult (2, nolvui::displays::Eq8Display::kMenuToggleOn);
    EXPECT_EQ (live.raw ("eqOn2"), 0.0f);

    // "Enable" was offered for band 7, but another control switched it on before the choice: the
    // toggle reads the switch when the choice arrives, and switches it off.
    const auto menuOfBand7 = itemsOf (g.graph.modeMenu (6));
    EXPECT_EQ (menuOfBand7[1].text, "Enable");
    live.set ("eqOn6", 1.0f);
    g.graph.applyModeMenuResult (6, nolvui::displays::Eq8Display::kMenuToggleOn);
    EXPECT_EQ (live.raw ("eqOn6"), 0.0f);
    // Id 7 would translate to mode 6, one past Notch, so it must be ignored and band 6 stays on
    // Bell.
    g.graph.applyModeMenuResult (6, 7);   // no such item
    g.graph.applyModeMenuResult (9, 1);   // no such band
    EXPECT_EQ (live.raw ("eqMode6"), 0.0f);
}

TEST (EqGraphEditing, HoverExplainsGainOnlyForCutBandsThatAreOn)
{
    Graph g;
    auto& live = g.live;
    // Moves the mouse without buttons onto the node's current position, then reads the text. The
    // position is looked up on each call because setBand may have moved the node.
    const auto hover = [&g] (int band)
    {
        g.graph.mouseMove (mouseAt (g.graph, g.node (band), juce::ModifierKeys()));
        return g.graph.getTooltip();
    };
    live.setBand (3, 4, 1000.0f, 0.0f, 0.7f, true);
    EXPECT_EQ (hover (3), "BAND 4 GAIN has no effect in High Pass mode: a cut has no gain, only FREQ and Q act. "
                          "Right-click the node and choose Bell or a shelf to use GAIN.");
    live.set ("eqMode3", 5.0f);
    EXPECT_TRUE (hover (3).contains ("in Notch mode"));
    live.set ("eqOn3", 0.0f);
    EXPECT_EQ (hover (3), "") << "off: no text";
    // Switches the band on again as well as choosing High Shelf, so the empty text now comes from
    // the mode and not from the switch.
    live.setBand (3, 2, 1000.0f, 0.0f, 0.7f, true);
    EXPECT_EQ (hover (3), "") << "a shelf has gain";
    live.setBand (3, 3, 1000.0f, 0.0f, 0.7f, true);
    EXPECT_TRUE (hover (3).contains ("in Low Pass mode"));
    // The previous hover left a text in place, so this shows that moving off the node clears it.
    g.graph.mouseMove (mouseAt (g.graph, { 5.0f, 5.0f }, juce::ModifierKeys()));
    EXPECT_EQ (g.graph.getTooltip(), "");
}

TEST (EqGraphEditing, ADragCutShortByHidingOrClosingTheGraphEndsItsGestures)
{
    for (bool destroy : { false, true })
    {
        LiveEq live;
        // Declared before the graph so that it outlives it and can record the gesture ends sent
        // during destruction.
        HostLog host (*live);
        auto graph = std::make_unique<nolvui::displays::Eq8Display> (live->shared(), live->apvts());
        graph->setSize (kW, kH);
        // A JUCE component starts hidden, and hiding a hidden one triggers no visibility callback.
        // Without this line the setVisible (false) below would change nothing.
        graph->setVisible (true);
        graph->mouseDown (mouseAt (*graph, graph->nodeCentre (1)));
        graph->mouseDrag (mouseAt (*graph, { 100.0f, 60.0f }));
        EXPECT_EQ (host.count ('e'), 0);
        if (destroy)
            graph.reset();   // the page closes while the button is held
        else
            graph->setVisible (false);   // another page is chosen while the button is held
        EXPECT_TRUE (host.changesInsideGestures()) << (destroy ? "closed" : "hidden");
        // One end each for eqFreq1 and eqGain1, whichever way the drag was cut.
        EXPECT_EQ (host.count ('e'), 2);
        if (graph != nullptr)
        {
            EXPECT_EQ (Eq8DisplayProbe::dragBand (*graph), -1);
            graph->mouseDrag (mouseAt (*graph, { 300.0f, 60.0f }));
            // The real release still arrives after hiding. It must not end the gestures a second
            // time, so the count of ends stays at 2.
            graph->mouseUp (mouseAt (*graph, { 300.0f, 60.0f }));
            EXPECT_EQ (host.count ('c'), 2) << "nothing written after the drag was cut";
            EXPECT_EQ (host.count ('e'), 2);
        }
    }
}
