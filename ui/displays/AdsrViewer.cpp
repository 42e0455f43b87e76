/*
 * Draws an attack, decay, sustain and release envelope on a small screen and lets the mouse drag
 * its points or bend its stages. A timer copies the parameters into members, reads the level and
 * stage the engine publishes, and repaints only when something visible changed. Painting and mouse
 * handling build the same geometry from those copies, so the handle picked is the one drawn. A
 * drag writes to the host's parameters, not to the copies, so the picture follows at the next
 * timer tick. Each press opens change gestures for the parameters it can move, and they must be
 * closed again before the next press or destruction.
 */
#include "ui/displays/AdsrViewer.h"

#include <cmath>
#include <cstring>

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/ParamAccess.h"

namespace nolvui::displays
{
namespace
{
const juce::Colour kScreenColour { 0xff080101 };
const juce::Colour kGrid { 0xe61c0808 };
const juce::Colour kFrame { 0x599e1f14 };
const juce::Colour kFill { 0x2e9e1f14 };
const juce::Colour kTrace { 0xff9e1f14 };
const juce::Colour kHandle { 0x8c9e1f14 };
const juce::Colour kDotGlow { 0x38ff6478 };
const juce::Colour kDot { 0xffff6478 };
const juce::Colour kHintBox { 0xe0070303 };
const juce::Colour kHintInk { 0xffa89b8e };

constexpr float kSustainShare = 0.35f;   // seconds of plateau the picture gives the sustain stage
constexpr float kFullWidthTime = 0.4f;   // attack + decay + release at which the curve fills the screen
constexpr int kCurveSteps = 24;
// The full range from -1 to 1 takes about 167 px of dragging.
constexpr float kCurvePerPixel = 0.012f; // curve change per pixel dragged upwards

void fillCircle (juce::Graphics& g, juce::Point<float> c, float diameter)
{
    g.fillEllipse (c.x - diameter * 0.5f, c.y - diameter * 0.5f, diameter, diameter);
}
} // namespace

//==============================================================================
juce::Point<float> AdsrViewer::Geometry::handle (int index) const
{
    switch (index)
    {
        case 0: return { xA, kTop };
        case 1: return { xD, yS };
        case 2: return { xS, yS };
        default: return { xR, baseline };
    }
}

AdsrViewer::Geometry AdsrViewer::geometryFor (float width, float height, float a, float d, float s, float r)
{
    Geometry geo;
    const auto sw = juce::jmax (0.0f, width - 8.0f), sh = juce::jmax (0.0f, height - 8.0f);
    geo.screen = { 4.0f, 4.0f, sw, sh };
    // Measured from the component's top, not the screen's: the screen ends at sh + 4, so the
    // baseline sits 8 px above its lower edge.
    geo.baseline = sh - 4.0f;
    const auto available = sw - 16.0f;
    const auto ratio = (a + d + r) / kFullWidthTime;
    // The square root lets short envelopes open up quickly: 0.1 s in all gives a ratio of 0.25 and
    // a fraction of 0.14 + 0.43 = 0.57. A negative ratio is caught before the root, and a ratio
    // above 1 is held at full width.
    const auto fraction = ratio < 0.0f ? 0.14f : 0.14f + 0.86f * std::sqrt (juce::jmin (1.0f, ratio));
    geo.usedWidth = fraction * available;
    // The stages share the used width in proportion to their times, with the plateau counted as a
    // fixed time. For 0.1, 0.1 and 0.2 s the total is about 0.75, so attack gets 13 % and the
    // plateau 47 %.
    const auto total = a + d + r + kSustainShare + 0.0001f;
    geo.xA = kLeft + geo.usedWidth * a / total;
    geo.xD = geo.xA + geo.usedWidth * d / total;
    geo.xS = geo.xD + geo.usedWidth * kSustainShare / total;
    geo.xR = geo.xS + geo.usedWidth * r / total;
    // Sustain 1 puts the plateau at the peak's height, 0 on the baseline.
    geo.yS = geo.baseline - s * (geo.baseline - kTop);
    return geo;
}

AdsrViewer::Geometry AdsrViewer::geometry() const
{
    return geometryFor ((float) getWidth(), (float) getHeight(), attack, decay, sustain, release);
}

// Maps 0 to 0 and 1 to 1 for any bend. Positive c starts slowly and negative c quickly: at t 0.5,
// c 0.5 gives about 0.18 and c -0.5 about 0.82. Near c 0 the formula tends to 0 / 0, so the
// straight line it approaches is returned instead.
float AdsrViewer::curveLaw (float t, float c)
{
    if (std::abs (c) < 0.001f)
        return t;
    return (std::exp (6.0f * c * t) - 1.0f) / (std::exp (6.0f * c) - 1.0f);
}

// The path must already stand at from, since only the points after it are added. Time runs evenly
// along x; the bend acts on y alone.
void AdsrViewer::addCurve (juce::Path& path, juce::Point<float> from, juce::Point<float> to, float c)
{
    for (int i = 1; i <= kCurveSteps; ++i)
    {
        const auto t = (float) i / (float) kCurveSteps;
        path.lineTo (from.x + t * (to.x - from.x), from.y + curveLaw (t, c) * (to.y - from.y));
    }
}

juce::Path AdsrViewer::envelopePath (const Geometry& geo, bool releaseApart) const
{
    juce::Path p;
    const juce::Point<float> start { kLeft, geo.baseline }, peak { geo.xA, kTop }, decayEnd { geo.xD, geo.yS },
        sustainEnd { geo.xS, geo.yS }, end { geo.xR, geo.baseline };
    p.startNewSubPath (start);
    addCurve (p, start, peak, attackCurve);
    addCurve (p, peak, decayEnd, decayCurve);
    p.lineTo (sustainEnd);
    // Starts a second run at the point already reached, so the shape is unchanged and only its
    // division into runs differs.
    if (releaseApart)
        p.startNewSubPath (sustainEnd);
    addCurve (p, sustainEnd, end, releaseCurve);
    return p;
}

// Works back from the level to how far the stage has run, and moves x and y by that share between
// the stage's end points. Stage 0 has no dot, and an unknown stage puts it at the curve's start.
std::optional<juce::Point<float>> AdsrViewer::stageDot (const Geometry& geo, int stage, float level, float s)
{
    const auto l = juce::jlimit (0.0f, 1.0f, level);
    const auto yb = geo.baseline;
    switch (stage)
    {
        case 0: return std::nullopt;
        case 1: return juce::Point<float> (kLeft + l * (geo.xA - kLeft), yb - l * (yb - kTop));
        case 2:
        {
            // With sustain 0.5 and level 0.75 the decay is half done. The floor under the divisor
            // covers sustain 1, where the decay has no height.
            const auto t = juce::jlimit (0.0f, 1.0f, (1.0f - l) / juce::jmax (0.0001f, 1.0f - s));
            return juce::Point<float> (geo.xA + t * (geo.xD - geo.xA), kTop + t * (geo.yS - kTop));
        }
        // The level tells nothing about time spent on the plateau, so the dot waits at its
        // beginning.
        case 3: return juce::Point<float> (geo.xD, geo.yS);
        case 4:
        {
            // A release that begins above the sustain level gives a negative share, held at 0: the
            // dot stays at the plateau's end until the level falls below sustain.
            const auto t = juce::jlimit (0.0f, 1.0f, 1.0f - l / juce::jmax (0.0001f, s));
            return juce::Point<float> (geo.xS + t * (geo.xR - geo.xS), geo.yS + t * (yb - geo.yS));
        }
        default: return juce::Point<float> (kLeft, yb);
    }
}

// Built once and returned by reference; paint measures and draws the same string. Only the
// advertised key differs by platform, as mouseDown accepts both.
const juce::String& AdsrViewer::hintText()
{
   #if JUCE_LINUX || JUCE_BSD
    static const juce::String text = juce::String::fromUTF8 ("DRAG \xc2\xb7 CTRL=CURVE");
   #else
    static const juce::String text = juce::String::fromUTF8 ("DRAG \xc2\xb7 ALT=CURVE");
   #endif
    return text;
}

//==============================================================================
AdsrViewer::AdsrViewer (const nolvprocessor::EngineShared& s, juce::AudioProcessorValueTreeState& state, const nolvprocessor::StateGeneration& g,
                        bool filterEnv)
    : shared (s), apvts (state), generation (g), filterEnvelope (filterEnv)
{
    crt.setGlow (1.0f);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setInterceptsMouseClicks (true, false);
    startTimer (33);
}

AdsrViewer::~AdsrViewer()
{
    // The timer goes first so no callback runs during teardown. Closing the gestures matters when
    // the viewer is destroyed in the middle of a drag, as the host would otherwise be left with an
    // open one.
    stopTimer();
    endGestures();
    crt.dropPicture();
}

nolvparams::ParamId AdsrViewer::idFor (Role role) const
{
    using P = nolvparams::ParamId;
    static constexpr P amp[] = { P::attack, P::decay, P::sustain, P::release, P::ampAtkCrv, P::ampDecCrv, P::ampRelCrv };
    static constexpr P filt[] = { P::fAttack, P::fDecay, P::fSustain, P::fRelease, P::filtAtkCrv, P::filtDecCrv,
                                  P::filtRelCrv };
    // The role is used directly as the index, so both tables must list their parameters in the
    // order of the Role enumerators.
    return (filterEnvelope ? filt : amp)[role];
}

void AdsrViewer::timerCallback()
{
    const auto read = [this] (Role role, float& into)
    {
        // A parameter that is not found leaves the last copied value in place.
        if (auto* v = nolvui::rawValueOf (apvts, idFor (role)))
            into = v->load();
    };
    read (attackTime, attack);
    read (decayTime, decay);
    read (sustainLevel, sustain);
    read (releaseTime, release);
    read (attackShape, attackCurve);
    read (decayShape, decayCurve);
    read (releaseShape, releaseCurve);

    // Relaxed loads are enough because the two values only position the dot. They may stem from
    // slightly different moments, which affects a single picture at most.
    const auto level = (filterEnvelope ? shared.filterEnvLevelShown : shared.ampEnvLevelShown).load (std::memory_order_relaxed);
    const auto stage = (filterEnvelope ? shared.filterEnvStageShown : shared.ampEnvStageShown).load (std::memory_order_relaxed);
    // Holds everything the picture depends on; anything new that paint draws from must be added,
    // or its changes will not cause a repaint. The stage is stored as a float so that one array
    // can be compared in one go.
    const Shown now { { attack, decay, sustain, release, attackCurve, decayCurve, releaseCurve, level, (float) stage },
                      hintShows() };
    // shown is empty until the first tick, so that tick repaints whatever the values are.
    if (shown.has_value() && *shown == now)
        return;
    shown = now;
    repaint();
}

bool AdsrViewer::Shown::operator== (const Shown& other) const
{
    // Bitwise: the same bits draw the same picture (and a value that is not a number never
    // compares equal to itself with ==, which would repaint forever).
    return hint == other.hint && std::memcmp (values, other.values, sizeof (values)) == 0;
}

bool AdsrViewer::hintShows() const
{
    return isMouseOverOrDragging();
}

void AdsrViewer::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto geo = geometry();
    const auto& screen = geo.screen;
    const auto sw = screen.getWidth(), sh = screen.getHeight();

    const bool hint = hintShows();
    const auto font = nolvFont (8.0f, true);
    juce::Rectangle<float> hintBox;
    juce::RectangleList<float> exclusions;
    if (hint)
    {
        const auto boxW = font.getStringWidthFloat (hintText()) + 6.0f;
        // Puts the box 4 px inside the screen's lower right corner: at a width of 200 it ends at
        // 192 and the screen at 196.
        const auto right = juce::jmax (0.0f, W - 16.0f) + 8.0f, bottom = juce::jmax (0.0f, H - 16.0f) + 8.0f;
        hintBox = { right - boxW, bottom - 12.0f, boxW, 12.0f };
        exclusions.add (hintBox);
    }

    crt.draw (g, screen, 3.0f, kScreenColour, kScreenColour, exclusions);

    g.setColour (kGrid);
    // The same as asking whether sh - 4, the height of the lines, is positive. Casting to int sets
    // each line on a whole pixel so it stays sharp.
    if (sh + 2.0f > 6.0f)
        for (int k = 1; k <= 7; ++k)
            g.fillRect ((float) (int) (4.0f + (float) k * sw / 8.0f), 6.0f, 1.0f, sh - 4.0f);
    if (sw + 2.0f > 6.0f)
        for (int k = 1; k <= 3; ++k)
            g.fillRect (6.0f, (float) (int) (4.0f + (float) k * sh / 4.0f), sw - 4.0f, 1.0f);

    g.setColour (kFrame);
    g.drawRoundedRectangle (screen, 3.0f, 1.0f);

    // Needs the single-run path: the added line runs back along the baseline, and closing it
    // encloses the area under the whole curve.
    auto filled = envelopePath (geo, false);
    filled.lineTo (kLeft, geo.baseline);
    filled.closeSubPath();
    g.setColour (kFill);
    g.fillPath (filled);

    // The trace's glow follows a thinned copy that keeps a run's last vertex but only every third
    // one before it; the release as a run of its own keeps the sustain end's corner in the glow
    // (else the glow cuts a diagonal from the decay point into the release). The rounded ends
    // meet there as a curved joint would.
    crt.strokeTrace (g, envelopePath (geo, true), kTrace,
                     juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), exclusions);

    g.setColour (kHandle);
    for (int i = 0; i < 4; ++i)
        fillCircle (g, geo.handle (i), 3.0f);

    // Read afresh instead of taken from shown, so a repaint asked for elsewhere also gets the
    // latest dot. The curve still uses the values of the last timer tick.
    const auto level = (filterEnvelope ? shared.filterEnvLevelShown : shared.ampEnvLevelShown).load (std::memory_order_relaxed);
    const auto stage = (filterEnvelope ? shared.filterEnvStageShown : shared.ampEnvStageShown).load (std::memory_order_relaxed);
    if (const auto dot = stageDot (geo, stage, level, sustain))
    {
        g.setColour (kDotGlow);
        fillCircle (g, *dot, 12.0f);
        g.setColour (kDot);
        fillCircle (g, *dot, 7.0f);
    }

    if (hint)
    {
        g.setColour (kDot);
        g.drawRoundedRectangle (screen, 3.0f, 1.6f);
        g.setColour (kHintBox);
        g.fillRoundedRectangle (hintBox, 2.0f);
        g.setColour (kHintInk);
        g.setFont (font);
        g.drawText (hintText(), hintBox, juce::Justification::centred, false);
    }
}

//==============================================================================
void AdsrViewer::mouseDown (const juce::MouseEvent& e)
{
    // Closes what an earlier press left open if its release never arrived, so gestures do not pile
    // up.
    endGestures();
    const auto geo = geometry();
    const auto pos = e.position;
    // Ctrl bends too: on Linux the window manager takes Alt+drag and the editor never sees it.
    if (e.mods.isCtrlDown() || e.mods.isAltDown() || e.mods.isRightButtonDown())
    {
        curveTarget = pos.x < geo.xA ? 0 : (pos.x < geo.xS ? 1 : 2);   // the plateau bends the decay
        const Role role = curveTarget == 0 ? attackShape : (curveTarget == 1 ? decayShape : releaseShape);
        // Read before the curve's value: if the generation moves between the two reads, mouseDrag
        // sees a difference and writes nothing.
        curveFrom = generation.now();
        if (auto* v = nolvui::rawValueOf (apvts, idFor (role)))
            curveAtPress = v->load();
        pressY = pos.y;
        dragHandle = -1;
        beginGestures ({ role });
        return;
    }

    curveTarget = -1;
    dragHandle = 0;
    // The nearest handle is taken however far away the press is. The strict comparison below gives
    // a tie to the lower index, for instance when handles coincide because a stage has zero
    // length.
    auto best = pos.getDistanceFrom (geo.handle (0));
    for (int i = 1; i < 4; ++i)
    {
        const auto d = pos.getDistanceFrom (geo.handle (i));
        if (d < best)
        {
            best = d;
            dragHandle = i;
        }
    }
    switch (dragHandle)
    {
        case 0: beginGestures ({ attackTime }); break;
        // This handle moves both ways, time along x and level along y, so it needs two gestures.
        case 1: beginGestures ({ decayTime, sustainLevel }); break;
        case 2: beginGestures ({ sustainLevel }); break;
        default: beginGestures ({ releaseTime }); break;
    }
    // Moves the handle to the mouse at once, without waiting for a drag. It has to follow the
    // switch, so that the write falls inside an open gesture.
    mouseDrag (e);
}

void AdsrViewer::mouseDrag (const juce::MouseEvent& e)
{
    const auto geo = geometry();
    const auto pos = e.position;
    if (curveTarget >= 0)
    {
        // The bend is the curve at the press moved by the mouse. A host that restored a state or
        // changed the program since (or a preset or a patch loaded) set the curve anew: the bend
        // is over, and its old value plus the drag is not written over the new one. The handles
        // hold nothing from the press: where the mouse is, is what they write.
        if (generation.now() != curveFrom)
            return;
        // Dragging up 50 px from a curve of 0.1 gives 0.1 + 0.6 = 0.7, which is written as 0.85 on
        // the 0 to 1 scale that write expects.
        const auto v = juce::jlimit (-1.0f, 1.0f, curveAtPress + (pressY - pos.y) * kCurvePerPixel);
        const Role role = curveTarget == 0 ? attackShape : (curveTarget == 1 ? decayShape : releaseShape);
        write (role, (v + 1.0f) * 0.5f);
        return;
    }

    // On a screen too small to hold a curve the time span is zero (or negative) and the level
    // span empty: those drags write nothing rather than a division by zero.
    const auto timeSpan = 0.4f * geo.usedWidth;
    const auto levelSpan = geo.baseline - kTop;
    // Writes a normalised position, not seconds: the distance from the stage's start over 40 % of
    // the used width. At 200 px used, 40 px gives 0.5. Each stage measures from where the one
    // before it ends, and write clamps what lies outside 0 to 1.
    const auto time = [&] (Role role, float fromX)
    {
        if (timeSpan > 0.0f)
            write (role, (pos.x - fromX) / timeSpan);
    };
    const auto level = [&]
    {
        if (levelSpan > 0.0f)
            write (sustainLevel, (geo.baseline - pos.y) / levelSpan);
    };
    switch (dragHandle)
    {
        case 0: time (attackTime, kLeft); break;
        case 1: time (decayTime, geo.xA); level(); break;
        case 2: level(); break;
        case 3: time (releaseTime, geo.xS); break;
        default: break;
    }
}

void AdsrViewer::mouseUp (const juce::MouseEvent&)
{
    // With both targets at -1, a drag event that still arrives falls through to the default case
    // and writes nothing.
    dragHandle = -1;
    curveTarget = -1;
    endGestures();
}

void AdsrViewer::write (Role role, float normalised)
{
    // Must come before the clamp, because a value that is not a number passes through jlimit
    // unchanged and would reach the host.
    if (! std::isfinite (normalised))
        return;
    if (auto* param = nolvui::parameterOf (apvts, idFor (role)))
        param->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
}

void AdsrViewer::beginGestures (std::initializer_list<Role> roles)
{
    // Only parameters that were found are remembered, so endGestures closes exactly the gestures
    // opened here.
    for (auto role : roles)
        if (auto* param = nolvui::parameterOf (apvts, idFor (role)))
        {
            param->beginChangeGesture();
            gestureParams.push_back (param);
        }
}

void AdsrViewer::endGestures()
{
    for (auto* param : gestureParams)
        param->endChangeGesture();
    // Emptying the list makes a repeated call do nothing, which mouseDown and the destructor rely
    // on after a normal release.
    gestureParams.clear();
}
} // namespace nolvui::displays
