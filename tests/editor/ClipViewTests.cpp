// The clip panel's view: layout in both modes, the tick and pixel mappings (a click lands in the
// tick whose drawn column holds it, at every zoom), the resize grab zones, the zoom ladders, the
// playhead's page turns, and the toolbar's settings and clip-length changes.
#include "tests/editor/ClipTestSupport.h"
#include "tests/ClipDocumentProbe.h"

using namespace cliptest;

using ClipView = ClipPanelTest;

TEST_F (ClipView, LayoutFollowsTheSizeAndTheMode)
{
    struct Case
    {
        const char* what;
        bool full, lane;
        int w, h;
        juce::Rectangle<float> grid, lane_;
    };
    const Case cases[] = {
        { "full page with lane", true, true, 1080, 904, { 212, 88, 852, 684 }, { 212, 778, 852, 110 } },
        { "full page without lane", true, false, 1080, 904, { 212, 88, 852, 800 }, {} },
        { "compact without lane", false, false, 900, 400, { 212, 88, 678, 304 }, {} },
        { "compact with lane", false, true, 900, 400, { 212, 88, 678, 252 }, { 212, 346, 678, 46 } },
        // Narrow and short panels keep a grid of at least one pixel, the lane below it.
        { "narrow", false, false, 150, 400, { 212, 88, 1, 304 }, {} },
        { "short with lane", false, true, 900, 120, { 212, 88, 678, 1 }, { 212, 66, 678, 46 } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        panel->setFullPage (k.full);
        showLane (k.lane);
        panel->setBounds (0, 0, k.w, k.h);
        const auto g = panel->geom();
        EXPECT_EQ (g.grid, k.grid);
        EXPECT_EQ (g.lane, k.lane_);
        EXPECT_EQ (g.ruler, juce::Rectangle<float> (212, 71, k.grid.getWidth(), 14));
        EXPECT_EQ (g.overview, juce::Rectangle<float> (212, 54, k.grid.getWidth(), 14));
    }
}

TEST_F (ClipView, TickAtInvertsTheTickToPixelMappingAtEveryZoomStep)
{
    // Every ladder step and some continuous zoom values, at whole and fractional view starts,
    // in both layouts and every clip length.
    for (const int bars : { 1, 2, 4 })
    {
        setClip (clipOf ({}, bars));
        for (const bool full : { true, false })
        {
            panel->setFullPage (full);
            panel->setBounds (0, 0, full ? 1080 : 777, full ? 904 : 300);
            for (const int ticks : { 48, 96, 192, 384, 768, 1536, 50, 77, 333, 1001 })
                for (const double start : { 0.0, 0.5, 13.37, 200.0, 1e9 })
                {
                    view().viewTicks = ticks;
                    view().viewStart = start;
                    panel->clampView();
                    const auto g = panel->geom();
                    SCOPED_TRACE (juce::String (bars) + " bars, " + juce::String (g.visTicks) + " ticks from "
                                  + juce::String (g.viewStart) + (full ? ", full page" : ", compact"));

                    // Each pixel column of the grid belongs to the tick whose column holds it.
                    for (float x = 212.0f; x < g.grid.getRight(); x += 0.5f)
                    {
                        const int t = g.tickAt (x);
                        ASSERT_LE (g.xOf (t), x) << "x " << x;
                        ASSERT_GT (g.xOf (t + 1), x) << "x " << x;
                    }
                    // And every visible tick with a drawn column is found at its left edge.
                    for (int t = (int) std::ceil (g.viewStart); t < g.viewStart + g.visTicks; ++t)
                        if (g.xOf (t + 1) > g.xOf (t))
                        {
                            ASSERT_EQ (g.tickAt (g.xOf (t)), t);
                        }
                }
        }
    }
}

TEST_F (ClipView, HitTestsClampAndRejectAsTheirZonesSay)
{
    setClip (clipOf ({ note (0, 24, 40) }));
    const auto g = panel->geom();
    int tick = -1, pitch = -1;
    EXPECT_FALSE (panel->cellAt ({ 211.9f, 200.0f }, tick, pitch));
    EXPECT_FALSE (panel->cellAt ({ 300.0f, 87.9f }, tick, pitch));
    EXPECT_FALSE (panel->cellAt ({ 300.0f, g.grid.getBottom() }, tick, pitch));
    EXPECT_EQ (tick, -1);   // untouched on a miss
    ASSERT_TRUE (panel->cellAt ({ 212.0f, 88.0f }, tick, pitch));
    EXPECT_EQ (tick, 0);
    EXPECT_EQ (pitch, 48);   // the top row of 26..48
    ASSERT_TRUE (panel->cellAt ({ g.grid.getRight() - 0.1f, g.grid.getBottom() - 0.1f }, tick, pitch));
    EXPECT_EQ (tick, 383);
    EXPECT_EQ (pitch, 26);
    EXPECT_EQ (panel->tickAtX (0.0f), 0);
    EXPECT_EQ (panel->tickAtX (5000.0f), 383);
    EXPECT_EQ (g.rowAt (87.0f), -1);
    EXPECT_EQ (g.rowAt (g.grid.getBottom()), -1);
}

TEST_F (ClipView, ResizeZonesScaleWithTheNoteAndTheGridStep)
{
    // Compact, 990 px wide: a grid of 768 px; one bar is 2 px per tick, two bars 1 px per tick.
    panel->setFullPage (false);
    panel->setBounds (0, 0, 990, 400);
    setClip (clipOf ({ note (0, 10, 40), note (96, 24, 40) }));
    const float y = panel->geom().yRow (48 - 40) + 3.0f;
    bool atStart = false;

    struct Zone { float x; int start; bool atStart; };
    // A 20 px note: the last 7 px are its end, the first 4 px its start, the 9 px between its body.
    const Zone narrow[] = { { 212.0f, 0, true }, { 215.9f, 0, true }, { 216.0f, -1, false }, { 224.9f, -1, false },
                            { 225.0f, 0, false }, { 231.9f, 0, false },
                            // Just past its end (within min (0.3 x 48, 6) px) still grabs the end.
                            { 232.0f, 0, false }, { 237.9f, 0, false }, { 238.0f, -1, false } };
    for (const auto& z : narrow)
    {
        atStart = ! z.atStart;
        EXPECT_EQ (panel->edgeAt (z.x, y, atStart), z.start) << "x " << z.x;
        if (z.start >= 0)
        {
            EXPECT_EQ (atStart, z.atStart) << "x " << z.x;
        }
    }

    // A 100 px note with a 24 px grid step: a right zone of 9.6 px and a left zone of 8 px.
    setClip (clipOf ({ note (0, 100, 40) }, 2));
    EXPECT_EQ (panel->edgeAt (212.0f + 100.0f - 9.6f, y, atStart), 0);
    EXPECT_FALSE (atStart);
    EXPECT_EQ (panel->edgeAt (212.0f + 100.0f - 9.7f, y, atStart), -1);
    EXPECT_EQ (panel->edgeAt (219.9f, y, atStart), 0);
    EXPECT_TRUE (atStart);
    EXPECT_EQ (panel->edgeAt (220.0f, y, atStart), -1);
    // Another row, or outside the grid's height, grabs nothing.
    EXPECT_EQ (panel->edgeAt (212.0f, y + 30.0f, atStart), -1);
    EXPECT_EQ (panel->edgeAt (212.0f, 80.0f, atStart), -1);
}

TEST_F (ClipView, ZoomStepsFollowTheirLaddersAndTheButtonsFollowTheLimits)
{
    setClip (clipOf ({}, 1));
    EXPECT_FALSE (toolbar().zoomOutButton.isEnabled());   // the whole clip is shown
    EXPECT_NEAR (toolbar().zoomOutButton.getAlpha(), 0.62f, 0.003f);

    std::vector<int> seen;
    for (int i = 0; i < 5; ++i)
    {
        panel->zoomTime (+1);
        seen.push_back (view().viewTicks);
    }
    EXPECT_EQ (seen, std::vector<int> ({ 192, 96, 48, 48, 48 }));
    EXPECT_FALSE (toolbar().zoomInButton.isEnabled());
    panel->zoomTime (-1);
    EXPECT_EQ (view().viewTicks, 96);
    EXPECT_TRUE (toolbar().zoomInButton.isEnabled());

    // Four bars: out from one bar goes to two, then four, centred where it can be.
    setClip (clipOf ({}, 4));
    view().viewTicks = 384;
    view().viewStart = 768.0;
    panel->zoomTime (-1);
    EXPECT_EQ (view().viewTicks, 768);
    EXPECT_EQ (view().viewStart, 576.0);
    panel->zoomTime (-1);
    EXPECT_EQ (view().viewTicks, 1536);
    EXPECT_EQ (view().viewStart, 0.0);

    struct RowCase { int from, direction, to; };
    const RowCase rowCases[] = { { 23, -1, 30 }, { 23, +1, 18 }, { 20, -1, 23 }, { 20, +1, 18 }, { 64, -1, 64 }, { 8, +1, 8 } };
    for (const auto& k : rowCases)
    {
        view().rows = k.from;
        view().lowRow = 40;
        panel->zoomRows (k.direction);
        EXPECT_EQ (view().rows, k.to) << k.from << (k.direction > 0 ? " fewer" : " more");
        if (k.to != k.from)
        {
            EXPECT_EQ (view().lowRow, 40 + k.from / 2 - k.to / 2);   // the middle row stays put
        }
    }
    panel->refreshToolbar();
    EXPECT_FALSE (toolbar().fewerRowsButton.isEnabled());
    view().rows = 64;
    panel->refreshToolbar();
    EXPECT_FALSE (toolbar().moreRowsButton.isEnabled());

    // OCT moves twelve rows, less at the top of the MIDI range.
    view().rows = 23;
    view().lowRow = 100;
    toolbar().octUpButton.onClick();
    EXPECT_EQ (view().lowRow, 105);
}

TEST_F (ClipView, ThePlayheadTurnsWholePagesOnlyWhileFollowingAPlayingClipAndNoGesture)
{
    setClip (clipOf ({}, 4));
    view().viewTicks = 384;
    view().viewStart = 0.0;
    auto& shared = proc->shared();

    const auto poll = [&] (int tick, int state)
    {
        shared.clipTick = tick;
        shared.clipPlayState = state;
        panel->updatePlayhead();
    };
    poll (100, 2);
    EXPECT_EQ (view().viewStart, 0.0);
    poll (400, 2);
    EXPECT_EQ (view().viewStart, 384.0);   // a whole page, not a scroll
    poll (1535, 3);
    EXPECT_EQ (view().viewStart, 1152.0);
    poll (10, 0);   // stopped
    EXPECT_EQ (view().viewStart, 1152.0);
    gesture().mode = nolvui::clip::ClipPanelGestures::Lasso;
    poll (20, 2);
    EXPECT_EQ (view().viewStart, 1152.0);
    gesture().mode = nolvui::clip::ClipPanelGestures::None;
    toolbar().followButton.onClick();
    EXPECT_FALSE (view().followPlayhead);
    EXPECT_FALSE (toolbar().followButton.getToggleState());
    poll (30, 2);
    EXPECT_EQ (view().viewStart, 1152.0);
}

TEST_F (ClipView, ClipLengthButtonsRepeatOrCutTheClipAsOneUndoStep)
{
    const auto oneBar = clipOf ({ note (0, 24, 40), note (200, 24, 45, 90, 1) });
    struct Case { int from, to; std::vector<int> starts; };
    const Case cases[] = {
        { 1, 4, { 0, 200, 384, 584, 768, 968, 1152, 1352 } },
        { 1, 2, { 0, 200, 384, 584 } },
        { 2, 4, { 0, 200, 384, 584, 768, 968, 1152, 1352 } },
        { 4, 1, { 0, 200 } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.from) + " to " + juce::String (k.to));
        setClip (oneBar);
        if (k.from > 1)
        {
            panel->setBars (k.from);
            panel->timerCallback();
        }
        const auto undoSteps = ClipDocumentProbe::undo (doc()).size();
        view().viewTicks = 96;
        panel->setBars (k.to);
        std::vector<int> starts;
        for (const auto& n : notesOf (ClipDocumentProbe::clip (doc())))
            starts.push_back (n.start);
        EXPECT_EQ (starts, k.starts);
        EXPECT_EQ (ClipDocumentProbe::clip (doc()).bars, k.to);
        EXPECT_EQ (ClipDocumentProbe::undo (doc()).size(), undoSteps + 1);
        panel->timerCallback();   // the next poll shows the whole new clip
        EXPECT_EQ (view().viewTicks, k.to * 384);
        EXPECT_EQ (view().viewStart, 0.0);
        block();
        EXPECT_TRUE (playing() == ClipDocumentProbe::clip (doc()));
    }
    // The current length changes nothing and opens no undo step.
    const auto undoSteps = ClipDocumentProbe::undo (doc()).size();
    panel->setBars (1);
    EXPECT_EQ (ClipDocumentProbe::undo (doc()).size(), undoSteps);
    // Shortening cuts a note that runs past the new end.
    setClip (clipOf ({ note (360, 48, 40) }, 2));
    panel->setBars (1);
    EXPECT_EQ (notesOf (ClipDocumentProbe::clip (doc())), std::vector<nolvclip::Note> ({ note (360, 24, 40) }));
}

TEST_F (ClipView, ToolbarSettingsReachTheProcessorAndTheButtonsShowThem)
{
    auto& d = doc();
    struct GridCase { int id; int snap; bool triplet; const char* text; };
    const GridCase grid[] = { { 4, 3, false, "GRID 1/4" }, { 1, 0, false, "GRID 1/8" }, { 3, 2, false, "GRID 1/32" },
                              { 50, 2, true, "GRID 1/32" }, { 0, 2, true, "GRID 1/32" }, { 99, 3, true, "GRID 1/4" },
                              { 2, 1, true, "GRID 1/16" } };
    for (const auto& k : grid)
    {
        panel->applyGridChoice (k.id);
        EXPECT_EQ (d.snap(), k.snap) << k.id;
        EXPECT_EQ (d.triplet(), k.triplet) << k.id;
        EXPECT_EQ (toolbar().gridButton.getButtonText(), k.text) << k.id;
        EXPECT_EQ (toolbar().tripletButton.getToggleState(), k.triplet) << k.id;
    }
    EXPECT_EQ (panel->gridTicks(), 16);

    // A root chosen while the scale is off switches it on as minor; "Off" keeps the root.
    struct ScaleCase { int id; int root, type; const char* text; };
    const ScaleCase scale[] = { { 202, 2, 2, "SCALE D MIN" }, { 306, 2, 6, "SCALE D HARM MIN" }, { 300, 2, 0, "SCALE OFF" },
                                { 199, 2, 0, "SCALE OFF" }, { 307, 2, 7, "SCALE D MIN PENT" }, { 211, 11, 7, "SCALE B MIN PENT" },
                                { 350, 11, 7, "SCALE B MIN PENT" } };
    for (const auto& k : scale)
    {
        panel->applyScaleChoice (k.id);
        EXPECT_EQ (d.scaleRoot(), k.root) << k.id;
        EXPECT_EQ (d.scaleType(), k.type) << k.id;
        EXPECT_EQ (toolbar().scaleButton.getButtonText(), k.text) << k.id;
    }

    // Trigger: in HOST mode RESTART and BAR are disabled and unlit; NOTE shows the stored sub-mode.
    const auto click = [] (juce::Button& b) { b.onClick(); };
    click (toolbar().hostTrigButton);
    EXPECT_EQ (proc->shared().clipTrigger.load(), 0);
    EXPECT_FALSE (toolbar().restartButton.isEnabled());
    EXPECT_NEAR (toolbar().barSyncButton.getAlpha(), 0.62f, 0.003f);
    proc->shared().clipNoteSync = 1;
    click (toolbar().noteTrigButton);
    EXPECT_EQ (proc->shared().clipTrigger.load(), 1);
    EXPECT_TRUE (toolbar().barSyncButton.isEnabled());
    EXPECT_TRUE (toolbar().barSyncButton.getToggleState());
    EXPECT_FALSE (toolbar().restartButton.getToggleState());
    click (toolbar().restartButton);
    EXPECT_EQ (proc->shared().clipNoteSync.load(), 0);
    EXPECT_TRUE (toolbar().restartButton.getToggleState());
    EXPECT_EQ (toolbar().barSyncButton.getAlpha(), 1.0f);

    // VEL switches the lane of the layout in use only.
    click (toolbar().velButton);
    EXPECT_FALSE (view().laneShown[1]);
    EXPECT_FALSE (view().laneShown[0]);
    EXPECT_FALSE (toolbar().velButton.getToggleState());
    EXPECT_EQ (panel->geom().lane, juce::Rectangle<float>());
}

TEST_F (ClipView, ClosingThePanelEndsTheAuditionNote)
{
    auto& fifo = proc->shared().uiNoteFifo;
    fifo.pop (fifo.numReady());
    panel->audition (45);
    panel->audition (47);   // the next key ends the previous one
    panel.reset();
    std::vector<std::tuple<int, bool, bool>> events;
    for (int i = 0; i < fifo.numReady(); ++i)
        events.emplace_back (fifo.peek (i).note, fifo.peek (i).isOn != 0, fifo.peek (i).audition != 0);
    EXPECT_EQ (events, (std::vector<std::tuple<int, bool, bool>> { { 45, true, true }, { 45, false, false },
                                                                  { 47, true, true }, { 47, false, false } }));
}
