// The envelope editor: its geometry and curve law, the stage dot against a playing processor,
// handles and curve bending driven with synthetic mouse events, change gestures around every
// drag, tiny sizes that must never write a value that is not a number, and the hover hint, which
// names a key whose drag bends a curve.
#include "tests/editor/DisplaySupport.h"

#include <cmath>
#include <map>
#include <set>

#include "tests/editor/DisplayProbes.h"
#include "tests/editor/ToolkitProbes.h"
#include "ui/displays/AdsrViewer.h"
#include "ui/toolkit/Fonts.h"

using displaytest::LivePlugin;

namespace
{
const juce::Colour kScreen (0xff080101);
const juce::Colour kDot (0xffff6478);

juce::MouseEvent mouseAt (nolvui::displays::AdsrViewer& v, juce::Point<float> pos, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, juce::MouseInputSource::defaultPressure,
                             0.0f, 0.0f, 0.0f, 0.0f, &v, &v, now, pos, now, 1, false);
}

const juce::ModifierKeys kAlt (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kRight (juce::ModifierKeys::rightButtonModifier);
const juce::ModifierKeys kCtrl (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);

// A viewer at the size the editor gives the amplitude envelope, its values read once.
struct Viewer
{
    LivePlugin live;
    nolvui::displays::AdsrViewer view { live->shared(), live->apvts(), live->generation(), false };
    explicit Viewer (int w = 218, int h = 96)
    {
        view.stopTimer();   // ticks are driven by hand
        view.setSize (w, h);
        view.timerCallback();
    }
    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        view.mouseDown (mouseAt (view, from, mods));
        view.mouseDrag (mouseAt (view, to, mods));
        view.mouseUp (mouseAt (view, to, mods));
        view.timerCallback();
    }
};

// Every parameter change and gesture edge the host would see, in order.
struct HostLog final : juce::AudioProcessorListener
{
    std::vector<std::pair<char, int>> events;   // 'b' begin, 'c' change, 'e' end; parameter index
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ({ 'c', index }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index }); }

    // Every change lies inside an open gesture of its parameter, every gesture is closed, none
    // is opened twice; returns the parameters that changed.
    std::set<int> checkedChanges() const
    {
        std::map<int, int> open;
        std::set<int> changed;
        for (const auto& [kind, index] : events)
        {
            if (kind == 'b')
                EXPECT_EQ (open[index]++, 0) << "gesture opened twice on " << index;
            else if (kind == 'e')
                EXPECT_EQ (open[index]--, 1) << "gesture closed without being open on " << index;
            else
            {
                EXPECT_EQ (open[index], 1) << "change outside a gesture on " << index;
                changed.insert (index);
            }
        }
        for (const auto& [index, n] : open)
            EXPECT_EQ (n, 0) << "gesture left open on " << index;
        return changed;
    }
};

int indexOf (nolvprocessor::NolvBassSynthAudioProcessor& p, const char* id)
{
    return p.apvts().getParameter (id)->getParameterIndex();
}
} // namespace

TEST (EnvelopeEditor, GeometrySharesTheUsedWidthByTimeAndShortEnvelopesDrawNarrower)
{
    // 218 x 96 (the editor's amplitude view): screen 210 x 88, baseline 84, available width 194.
    const float available = 194.0f;
    struct Case { float a, d, s, r, usedFraction; };
    const Case cases[] = {
        { 0.007f, 0.08f, 0.75f, 0.06f, 0.14f + 0.86f * std::sqrt (0.3675f) },   // the default: about 66 %
        { 0.1f, 0.2f, 0.5f, 0.1f, 1.0f },                                       // 0.4 s fills the width
        { 1.0f, 2.0f, 0.5f, 2.0f, 1.0f },
        { 0.0f, 0.0f, 1.0f, 0.0f, 0.14f },                                      // no time: the narrowest
    };
    for (const auto& c : cases)
    {
        const auto geo = nolvui::displays::AdsrViewer::geometryFor (218, 96, c.a, c.d, c.s, c.r);
        EXPECT_EQ (geo.screen, juce::Rectangle<float> (4, 4, 210, 88));
        EXPECT_FLOAT_EQ (geo.baseline, 84.0f);
        EXPECT_NEAR (geo.usedWidth / available, c.usedFraction, 1e-5) << c.a;
        // The stages follow each other and share the used width by their times in seconds (the
        // plateau counts as 0.35 s): the curve ends short of the used width by the plateau's share.
        const auto total = c.a + c.d + c.r + 0.35f + 0.0001f;
        EXPECT_NEAR (geo.xA - 12.0f, geo.usedWidth * c.a / total, 1e-3);
        EXPECT_NEAR (geo.xD - geo.xA, geo.usedWidth * c.d / total, 1e-3);
        EXPECT_NEAR (geo.xS - geo.xD, geo.usedWidth * 0.35f / total, 1e-3);
        EXPECT_NEAR (geo.xR - 12.0f, geo.usedWidth * (1.0f - 0.0001f / total), 1e-3);
        EXPECT_NEAR (geo.yS, 84.0f - c.s * 72.0f, 1e-4);
    }
    // Sustain 0 puts the decay point and the sustain end on the baseline.
    const auto flat = nolvui::displays::AdsrViewer::geometryFor (218, 96, 0.01f, 0.1f, 0.0f, 0.1f);
    EXPECT_EQ (flat.handle (1).y, flat.baseline);
    EXPECT_EQ (flat.handle (2).y, flat.baseline);
    EXPECT_EQ (flat.handle (0), juce::Point<float> (flat.xA, 12.0f));
    EXPECT_EQ (flat.handle (3), juce::Point<float> (flat.xR, flat.baseline));
}

TEST (EnvelopeEditor, CurveLawIsStraightBelowAThousandthAndExponentialAbove)
{
    for (float c : { -1.0f, -0.5f, 0.0f, 0.0005f, 0.001f, 0.3f, 1.0f })
    {
        EXPECT_NEAR (nolvui::displays::AdsrViewer::curveLaw (0.0f, c), 0.0f, 1e-6) << c;
        EXPECT_NEAR (nolvui::displays::AdsrViewer::curveLaw (1.0f, c), 1.0f, 1e-5) << c;
    }
    EXPECT_EQ (nolvui::displays::AdsrViewer::curveLaw (0.5f, 0.0005f), 0.5f);        // straight
    EXPECT_EQ (nolvui::displays::AdsrViewer::curveLaw (0.5f, -0.0009f), 0.5f);
    EXPECT_LT (nolvui::displays::AdsrViewer::curveLaw (0.5f, 0.001f), 0.5f);         // the exponential shape
    EXPECT_NEAR (nolvui::displays::AdsrViewer::curveLaw (0.5f, 1.0f), (std::exp (3.0) - 1.0) / (std::exp (6.0) - 1.0), 1e-6);
    // Positive curves start slowly, negative ones fast, mirror images of each other.
    EXPECT_NEAR (nolvui::displays::AdsrViewer::curveLaw (0.25f, -0.7f), 1.0f - nolvui::displays::AdsrViewer::curveLaw (0.75f, 0.7f), 1e-5);

    // A stage is 24 straight segments from the current point to the end point.
    juce::Path p;
    p.startNewSubPath (10, 80);
    nolvui::displays::AdsrViewer::addCurve (p, { 10, 80 }, { 34, 20 }, 0.5f);
    std::vector<juce::Point<float>> pts;
    for (juce::Path::Iterator it (p); it.next();)
        pts.push_back ({ it.x1, it.y1 });
    ASSERT_EQ (pts.size(), 25u);
    EXPECT_EQ (pts.back(), juce::Point<float> (34, 20));
    EXPECT_NEAR (pts[12].x, 22.0f, 1e-4);
    EXPECT_NEAR (pts[12].y, 80.0f - 60.0f * nolvui::displays::AdsrViewer::curveLaw (0.5f, 0.5f), 1e-4);
}

TEST (EnvelopeEditor, StageDotFollowsThePublishedStageAndLevel)
{
    const auto geo = nolvui::displays::AdsrViewer::geometryFor (218, 96, 0.1f, 0.2f, 0.5f, 0.1f);
    const auto yb = geo.baseline;
    struct Case { int stage; float level, sustain; std::optional<juce::Point<float>> at; };
    const Case cases[] = {
        { 0, 0.7f, 0.5f, std::nullopt },                                               // idle: no dot
        { 1, 0.5f, 0.5f, juce::Point<float> (12 + 0.5f * (geo.xA - 12), yb - 0.5f * (yb - 12)) },
        { 1, 1.7f, 0.5f, juce::Point<float> (geo.xA, 12) },                            // level clamped
        { 2, 0.75f, 0.5f, juce::Point<float> (geo.xA + 0.5f * (geo.xD - geo.xA), 12 + 0.5f * (geo.yS - 12)) },
        { 3, 0.5f, 0.5f, juce::Point<float> (geo.xD, geo.yS) },
        { 4, 0.25f, 0.5f, juce::Point<float> (geo.xS + 0.5f * (geo.xR - geo.xS), geo.yS + 0.5f * (yb - geo.yS)) },
        { 4, 0.5f, 0.0f, juce::Point<float> (geo.xS, geo.yS) },                        // sustain 0: stays at the sustain end
        { 4, 0.00005f, 0.0f, juce::Point<float> (geo.xS + 0.5f * (geo.xR - geo.xS), geo.yS + 0.5f * (yb - geo.yS)) },
        { 9, 0.5f, 0.5f, juce::Point<float> (12, yb) },                                // unknown stage
    };
    for (const auto& c : cases)
    {
        const auto dot = nolvui::displays::AdsrViewer::stageDot (geo, c.stage, c.level, c.sustain);
        ASSERT_EQ (dot.has_value(), c.at.has_value()) << c.stage;
        if (dot)
        {
            EXPECT_NEAR (dot->x, c.at->x, 1e-3) << c.stage << " " << c.level;
            EXPECT_NEAR (dot->y, c.at->y, 1e-3) << c.stage << " " << c.level;
        }
    }
}

TEST (EnvelopeEditor, DotRidesTheCurveOfALiveHeldNoteAndItsRelease)
{
    LivePlugin live;
    nolvui::displays::AdsrViewer amp (live->shared(), live->apvts(), live->generation(), false),
        filter (live->shared(), live->apvts(), live->generation(), true);
    amp.setSize (218, 96);
    filter.setSize (238, 96);
    live.runFor (0.5, 45);   // held past attack and decay
    amp.timerCallback();
    filter.timerCallback();

    const auto dotPixel = [] (nolvui::displays::AdsrViewer& v, int stage, float level)
    {
        const auto img = displaytest::paintAt (v);
        const auto dot = nolvui::displays::AdsrViewer::stageDot (v.geometry(), stage, level, AdsrViewerProbe { v }.sustain());
        EXPECT_TRUE (dot.has_value());
        return dot ? img.getPixelAt ((int) dot->x, (int) dot->y) : juce::Colour();
    };
    EXPECT_EQ (live.plugin->shared().ampEnvStageShown.load(), 3);
    EXPECT_FLOAT_EQ (AdsrViewerProbe { amp }.sustain(), 0.75f);
    EXPECT_EQ (dotPixel (amp, 3, 0.75f), kDot);
    EXPECT_EQ (live.plugin->shared().filterEnvStageShown.load(), 3);
    EXPECT_EQ (dotPixel (filter, 3, 0.0f), kDot);   // filter sustain 0: on the baseline
    const auto sustained = displaytest::paintAt (amp, 2.0f);
    editortest::writeSnapshot (sustained, "envelope-amp-sustain");
    editortest::writeSnapshot (displaytest::paintAt (filter, 2.0f), "envelope-filter-sustain");

    // A block into the release: the dot has left the sustain end along the release curve.
    live.run (2, -1, 45);
    amp.timerCallback();
    const auto stage = live.plugin->shared().ampEnvStageShown.load();
    const auto level = live.plugin->shared().ampEnvLevelShown.load();
    ASSERT_EQ (stage, 4);
    ASSERT_GT (level, 0.0f);
    ASSERT_LT (level, 0.75f);
    const auto dot = nolvui::displays::AdsrViewer::stageDot (amp.geometry(), stage, level, AdsrViewerProbe { amp }.sustain());
    EXPECT_GT (dot->x, amp.geometry().xS);
    EXPECT_EQ (dotPixel (amp, stage, level), kDot);
    editortest::writeSnapshot (displaytest::paintAt (amp, 2.0f), "envelope-amp-release");

    // Once silent the envelope is idle: no dot, the handle shows again.
    live.runFor (0.5);
    amp.timerCallback();
    EXPECT_EQ (live.plugin->shared().ampEnvStageShown.load(), 0);
    const auto idle = displaytest::paintAt (amp);
    const auto geo = amp.geometry();
    EXPECT_NE (idle.getPixelAt ((int) geo.xD, (int) geo.yS), kDot);
}

TEST (EnvelopeEditor, HandlesWriteTimesAsNormalisedPositionsAndTheSustainLevel)
{
    Viewer v;
    const auto geo = v.view.geometry();
    const auto span = 0.4f * geo.usedWidth;   // pixels spanning a time parameter's whole range
    const auto yb = geo.baseline;

    // The peak: 0.4 U right of the left edge is the longest attack, half of it normalised 0.5.
    struct Case { juce::Point<float> from, to; const char* id; float normalised; };
    const Case cases[] = {
        { geo.handle (0), { 12 + span, 12 }, "attack", 1.0f },
        { geo.handle (0), { 12 + 0.5f * span, 12 }, "attack", 0.5f },
        { geo.handle (0), { 2, 12 }, "attack", 0.0f },                              // clamped
        { geo.handle (3), { geo.xS + 0.25f * span, yb }, "release", 0.25f },
        { geo.handle (2), { geo.xS, 12 + 0.5f * (yb - 12) }, "sustain", 0.5f },
        { geo.handle (2), { geo.xS, -40 }, "sustain", 1.0f },
    };
    for (const auto& c : cases)
    {
        Viewer fresh;
        fresh.drag (c.from, c.to);
        EXPECT_NEAR (fresh.live.normalised (c.id), c.normalised, 1e-4) << c.id << " to " << c.to.toString();
    }
    Viewer half;
    half.drag (geo.handle (0), { 12 + 0.5f * span, 12 });
    EXPECT_NEAR (AdsrViewerProbe { half.view }.attack(), 0.001f + 1.999f * 0.25f, 1e-4);   // skew 0.5: seconds on the next tick

    // The decay point writes the decay time from the peak and the sustain level together.
    Viewer d;
    d.drag (geo.handle (1), { geo.xA + 0.5f * span, 12 + 0.25f * (yb - 12) });
    EXPECT_NEAR (d.live.normalised ("decay"), 0.5f, 1e-4);
    EXPECT_NEAR (d.live.normalised ("sustain"), 0.75f, 1e-4);

    // A click moves the nearest handle to the click; an exact tie keeps the earlier handle. Exact
    // ties: on a screen too narrow for any time every handle sits at x = 12, so full sustain puts
    // the first three on the top row and no sustain the last three on the baseline.
    struct Tie { float sustain; juce::Point<float> at; int picked; };
    const Tie ties[] = { { 1.0f, { 12, 12 }, 0 }, { 0.0f, { 12, 84 }, 1 }, { 0.0f, { 12, 80 }, 1 } };
    for (const auto& t : ties)
    {
        Viewer narrow (24, 96);
        narrow.live.set ("sustain", t.sustain);
        narrow.view.timerCallback();
        narrow.view.mouseDown (mouseAt (narrow.view, t.at));
        EXPECT_EQ (AdsrViewerProbe { narrow.view }.dragHandle(), t.picked) << t.at.toString();
        narrow.view.mouseUp (mouseAt (narrow.view, t.at));
        EXPECT_EQ (AdsrViewerProbe { narrow.view }.dragHandle(), -1);
    }

    // Near a handle, only that handle's parameter moves.
    Viewer nearRelease;
    std::map<juce::String, float> before;
    for (auto* id : { "attack", "decay", "sustain", "release" })
        before[id] = nearRelease.live.normalised (id);
    nearRelease.view.mouseDown (mouseAt (nearRelease.view, geo.handle (3) + juce::Point<float> (3, 1)));
    nearRelease.view.mouseUp (mouseAt (nearRelease.view, geo.handle (3)));
    for (auto* id : { "attack", "decay", "sustain", "release" })
        EXPECT_EQ (nearRelease.live.normalised (id) != before[id], juce::String (id) == "release") << id;
}

TEST (EnvelopeEditor, AltOrRightDragBendsTheStageUnderTheMouse)
{
    Viewer v;
    v.live.set ("ampAtkCrv", 0.0f);
    v.live.set ("ampDecCrv", 0.0f);
    v.live.set ("ampRelCrv", 0.0f);
    v.view.timerCallback();
    const auto geo = v.view.geometry();
    const float yMid = 50.0f;

    struct Case { float x; juce::ModifierKeys mods; float dy; const char* id; float normalised; };
    const Case cases[] = {
        { 0.5f * (12 + geo.xA), kAlt, -100, "ampAtkCrv", 1.0f },           // 100 px up from 0: curve 1
        { 0.5f * (geo.xD + geo.xS), kAlt, -100, "ampDecCrv", 1.0f },       // the plateau bends the decay
        { 0.5f * (geo.xD + geo.xS), kAlt, -160, "ampDecCrv", 1.0f },       // and stays at 1
        { geo.xS + 2, kRight, 50, "ampRelCrv", 0.5f * (1.0f - 0.6f) },     // right button; down bends the other way
        { 0.5f * (geo.xA + geo.xD), kRight, -25, "ampDecCrv", 0.5f * (1.0f + 0.3f) },
        { 0.5f * (12 + geo.xA), kCtrl, -50, "ampAtkCrv", 0.5f * (1.0f + 0.6f) },   // Ctrl, Linux's stand-in for Alt
        { geo.xS + 2, kCtrl, 100, "ampRelCrv", 0.0f },
    };
    for (const auto& c : cases)
    {
        Viewer fresh;
        for (auto* id : { "ampAtkCrv", "ampDecCrv", "ampRelCrv" })
            fresh.live.set (id, 0.0f);
        fresh.view.timerCallback();
        const auto attackBefore = fresh.live.normalised ("attack");
        // A press alone writes nothing.
        fresh.view.mouseDown (mouseAt (fresh.view, { c.x, yMid }, c.mods));
        EXPECT_EQ (fresh.live.normalised (c.id), 0.5f);
        fresh.view.mouseDrag (mouseAt (fresh.view, { c.x + 30, yMid + c.dy }, c.mods));
        fresh.view.mouseUp (mouseAt (fresh.view, { c.x + 30, yMid + c.dy }, c.mods));
        EXPECT_NEAR (fresh.live.normalised (c.id), c.normalised, 1e-4) << c.id << " " << c.dy;
        EXPECT_EQ (fresh.live.normalised ("attack"), attackBefore);   // handles untouched
        EXPECT_EQ (AdsrViewerProbe { fresh.view }.curveTarget(), -1);
    }

    // The filter envelope's viewer writes the filter's parameters.
    LivePlugin live;
    nolvui::displays::AdsrViewer filter (live->shared(), live->apvts(), live->generation(), true);
    filter.setSize (238, 96);
    filter.timerCallback();
    const auto fgeo = filter.geometry();
    filter.mouseDown (mouseAt (filter, fgeo.handle (0)));
    filter.mouseDrag (mouseAt (filter, { 12 + 0.4f * fgeo.usedWidth, 12 }));
    filter.mouseUp (mouseAt (filter, { 12, 12 }));
    EXPECT_EQ (live.normalised ("fAttack"), 1.0f);
    EXPECT_NE (live.normalised ("attack"), 1.0f);
}

TEST (EnvelopeEditor, EveryDragIsOneChangeGesturePerParameterItTouches)
{
    Viewer v;
    HostLog log;
    v.live.plugin->addListener (&log);
    const auto geo = v.view.geometry();
    auto& p = *v.live.plugin;

    // The decay point: both its parameters, each change inside its own gesture.
    v.view.mouseDown (mouseAt (v.view, geo.handle (1)));
    for (int i = 1; i <= 3; ++i)
        v.view.mouseDrag (mouseAt (v.view, geo.handle (1) + juce::Point<float> (5.0f * (float) i, 4.0f * (float) i)));
    v.view.mouseUp (mouseAt (v.view, geo.handle (1)));
    EXPECT_EQ (log.checkedChanges(), (std::set<int> { indexOf (p, "decay"), indexOf (p, "sustain") }));
    ASSERT_FALSE (log.events.empty());
    EXPECT_EQ (log.events.front().first, 'b');
    EXPECT_EQ (log.events.back().first, 'e');

    // A curve bend; then a press that never saw its release followed by another press: the first
    // gesture is closed before the second opens.
    log.events.clear();
    v.view.mouseDown (mouseAt (v.view, { geo.xS + 4, 40 }, kAlt));
    v.view.mouseDrag (mouseAt (v.view, { geo.xS + 4, 20 }, kAlt));
    v.view.mouseUp (mouseAt (v.view, { geo.xS + 4, 20 }, kAlt));
    v.view.mouseDown (mouseAt (v.view, geo.handle (0)));
    v.view.mouseDrag (mouseAt (v.view, geo.handle (0) + juce::Point<float> (6, 0)));
    v.view.mouseDown (mouseAt (v.view, geo.handle (3)));
    v.view.mouseDrag (mouseAt (v.view, geo.handle (3) + juce::Point<float> (6, 0)));
    v.view.mouseUp (mouseAt (v.view, geo.handle (3)));
    EXPECT_EQ (log.checkedChanges(), (std::set<int> { indexOf (p, "ampRelCrv"), indexOf (p, "attack"), indexOf (p, "release") }));

    // A viewer destroyed in the middle of a drag closes its gesture.
    log.events.clear();
    {
        nolvui::displays::AdsrViewer doomed (p.shared(), p.apvts(), p.generation(), true);
        doomed.setSize (238, 96);
        doomed.timerCallback();
        doomed.mouseDown (mouseAt (doomed, doomed.geometry().handle (2)));
        doomed.mouseDrag (mouseAt (doomed, { 100, 30 }));
    }
    EXPECT_EQ (log.checkedChanges(), (std::set<int> { indexOf (p, "fSustain") }));
    p.removeListener (&log);
}

TEST (EnvelopeEditor, DragsOnTinyScreensNeverWriteAValueThatIsNotANumber)
{
    // Sizes where the used width or the level span is zero or negative, and a few just above.
    const std::pair<int, int> sizes[] = { { 0, 0 }, { 8, 8 }, { 20, 20 }, { 24, 24 }, { 24, 96 }, { 218, 24 },
                                          { 25, 25 }, { 30, 30 }, { 218, 16 } };
    const char* ids[] = { "attack", "decay", "sustain", "release", "ampAtkCrv", "ampDecCrv", "ampRelCrv" };
    for (const auto& [w, h] : sizes)
    {
        Viewer v (w, h);
        const auto geo = v.view.geometry();
        std::vector<juce::Point<float>> points;
        for (int i = 0; i < 4; ++i)
            points.push_back (geo.handle (i));
        for (float x : { 0.0f, 12.0f, 13.0f, -5.0f, (float) w })
            for (float y : { 0.0f, 12.0f, geo.baseline, (float) h })
                points.push_back ({ x, y });
        const auto timesBefore = std::array<float, 2> { v.live.normalised ("attack"), v.live.normalised ("release") };
        for (const auto& from : points)
            for (const auto mods : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), kAlt })
            {
                v.view.mouseDown (mouseAt (v.view, from, mods));
                v.view.mouseDrag (mouseAt (v.view, from + juce::Point<float> (3, -2), mods));
                v.view.mouseUp (mouseAt (v.view, from, mods));
                v.view.timerCallback();
                for (auto* id : ids)
                {
                    const auto n = v.live.normalised (id);
                    ASSERT_TRUE (std::isfinite (n) && n >= 0.0f && n <= 1.0f) << id << " = " << n << " at " << w << "x" << h;
                    const auto raw = v.live.plugin->apvts().getRawParameterValue (id)->load();
                    ASSERT_TRUE (std::isfinite (raw)) << id;
                }
            }
        if (geo.usedWidth <= 0.0f)   // nothing to map a time onto: the times stay
        {
            EXPECT_EQ (v.live.normalised ("attack"), timesBefore[0]) << w << "x" << h;
            EXPECT_EQ (v.live.normalised ("release"), timesBefore[1]) << w << "x" << h;
        }
        EXPECT_NO_THROW (displaytest::paintAt (v.view));
    }
}

TEST (EnvelopeEditor, HintShowsOnlyWhileTheMouseIsOverWithTheScreenKeptClearUnderIt)
{
    LivePlugin live;
    juce::Component window;
    window.setBounds (0, 0, 300, 200);
    nolvui::displays::AdsrViewer view (live->shared(), live->apvts(), live->generation(), false);
    view.stopTimer();
    view.setBounds (20, 30, 218, 96);
    window.addAndMakeVisible (view);
    view.timerCallback();
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto moveTo = [&] (juce::Point<float> p)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };

    // The hint box: right edge at 218 - 16 + 8 = 210, bottom at 96 - 16 + 8 = 88, 12 high.
    const auto boxW = nolvui::nolvFont (8.0f, true).getStringWidthFloat (nolvui::displays::AdsrViewer::hintText()) + 6.0f;
    const juce::Rectangle<float> box (210.0f - boxW, 76.0f, boxW, 12.0f);
    moveTo ({ 280, 180 });   // outside
    const auto plain = displaytest::paintAt (view);
    EXPECT_EQ (CrtFaceProbe { AdsrViewerProbe { view }.crt() }.key(), nolvui::CrtFace::keyFor (kScreen, kScreen, 1.0f, 1.0f, {}));   // no exclusion
    moveTo ({ 120, 80 });    // over the viewer
    ASSERT_TRUE (view.isMouseOverOrDragging());
    const auto hinted = displaytest::paintAt (view);
    EXPECT_EQ (CrtFaceProbe { AdsrViewerProbe { view }.crt() }.key(), nolvui::CrtFace::keyFor (kScreen, kScreen, 1.0f, 1.0f, juce::RectangleList<float> (box)));
    editortest::writeSnapshot (displaytest::paintAt (view, 2.0f), "envelope-hint");

    // Inside the box, clear of its text (its left margin), the box colour over the plain glass.
    const int bx = (int) box.getX() + 1, by = (int) box.getCentreY();
    EXPECT_NE (plain.getPixelAt (bx, by), hinted.getPixelAt (bx, by));
    EXPECT_TRUE (displaytest::pixelNear (hinted, bx, by, juce::Colour (0xff080101).overlaidWith (juce::Colour (0xe0070303)), 3));
    // The highlight ring round the screen at its top edge, away from the corners.
    EXPECT_EQ (plain.getPixelAt (100, 4).getRed() < 0x9e, true);
    EXPECT_GT (hinted.getPixelAt (100, 4).getRed(), 0xc0);
    // Some of the text's ink inside the box.
    bool ink = false;
    for (int x = (int) box.getX() + 3; x < (int) box.getRight() - 3; ++x)
        for (int y = (int) box.getY(); y < (int) box.getBottom(); ++y)
            ink = ink || hinted.getPixelAt (x, y).getRed() > 0x70;
    EXPECT_TRUE (ink);

    moveTo ({ 280, 180 });
    EXPECT_TRUE (displaytest::samePixels (displaytest::paintAt (view), plain));
    window.removeFromDesktop();
}

TEST (EnvelopeEditor, TheHintNamesAKeyWhoseDragBendsTheCurve)
{
    // The key the hint names, as the modifier a held key sets.
    const auto hint = nolvui::displays::AdsrViewer::hintText();
    const auto named = hint.fromLastOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("=", false, false);
    const std::map<juce::String, int> keys { { "CTRL", juce::ModifierKeys::ctrlModifier },
                                             { "ALT", juce::ModifierKeys::altModifier },
                                             { "SHIFT", juce::ModifierKeys::shiftModifier } };
    ASSERT_EQ (keys.count (named), 1u) << hint;
   #if JUCE_LINUX || JUCE_BSD
    // Linux window managers take Alt+drag to move the window: the editor never sees that drag.
    EXPECT_NE (named, "ALT") << hint;
   #endif

    // The drag, with that key held, through the window as the mouse delivers it.
    LivePlugin live;
    live.set ("ampAtkCrv", 0.0f);
    juce::Component window;
    window.setBounds (0, 0, 300, 200);
    nolvui::displays::AdsrViewer view (live->shared(), live->apvts(), live->generation(), false);
    view.stopTimer();
    view.setBounds (20, 30, 218, 96);
    window.addAndMakeVisible (view);
    view.timerCallback();
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto held = juce::ModifierKeys (keys.at (named));
    const auto savedKeys = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = held;   // as the key press sets it
    auto t = juce::Time::currentTimeMillis();
    const auto mouse = [&] (juce::Point<float> p, bool down)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p,
                                down ? held.withFlags (juce::ModifierKeys::leftButtonModifier) : held,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, t += 20);
    };
    const auto geo = view.geometry();
    const juce::Point<float> press (20.0f + 0.5f * (12 + geo.xA), 30.0f + 60.0f);
    const auto attackBefore = live.normalised ("attack");
    mouse (press, false);
    mouse (press, true);
    for (int dy = 10; dy <= 50; dy += 10)
        mouse (press.translated (0, (float) -dy), true);
    mouse (press.translated (0, -50), false);
    juce::ModifierKeys::currentModifiers = savedKeys;
    window.removeFromDesktop();

    EXPECT_NEAR (live.normalised ("ampAtkCrv"), 0.5f * (1.0f + 0.6f), 1e-4) << hint << ": 50 px up bends the attack to 0.6";
    EXPECT_EQ (live.normalised ("attack"), attackBefore) << "the peak handle stays";
}
