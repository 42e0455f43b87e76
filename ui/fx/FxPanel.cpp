// The FX page's painting: the chain column with its arrows, and the shown unit's faceplate with
// its drop shadow, display recess, caption band and engraved group captions.
#include "ui/fx/FxPanel.h"

#include <cmath>

#include "ui/toolkit/AheadWorker.h"
#include "ui/toolkit/FxArt.h"
#include "ui/toolkit/Fonts.h"

namespace nolvui::fx
{
namespace
{
const juce::Colour kPageBorder { 0xff5e1818 };

bool isDark (juce::Colour c)
{
    const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b) < 0.5f;
}

// Ties go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4. stepsFor
// and paintFace must round the face size alike, or a shadow built ahead is stored under a size the
// paint does not ask for.
int roundEven (float v) { return (int) std::nearbyint ((double) v); }
} // namespace

void nolvDrawScrew (juce::Graphics& g, float x, float y, float dx, float dy)
{
    // Two discs on one centre, radius 5 under radius 4, leave a dark rim one pixel wide; the slot
    // goes on last.
    g.setColour (juce::Colour (0xff2a1606));
    g.fillEllipse (x - 5.0f, y - 5.0f, 10.0f, 10.0f);
    g.setColour (juce::Colour (0xff7a4a22));
    g.fillEllipse (x - 4.0f, y - 4.0f, 8.0f, 8.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    g.drawLine (x - dx, y - dy, x + dx, y + dy, 1.0f);
}

FxPanel::FxPanel()
{
    // An opaque component must cover its whole area; paint does so with its gradient before
    // drawing anything else.
    setOpaque (true);
    closeButton.onClick = [this]
    {
        // Read at the click, so the owner may set onClose after construction or leave it empty.
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);
    // Paired with letGo in the destructor, which comes after the workers that read the art are
    // gone.
    FxArt::get().hold();
    // Watches for the window coming on screen and the editor settling there.
    startTimer (100);
}

FxPanel::~FxPanel()
{
    // With the timer and the pending update gone, no callback can start a new worker while the old
    // ones are being joined.
    stopTimer();
    cancelPendingUpdate();
    // The workers first: they read the art and fill the shadows.
    shownUnitAhead.reset();
    everyUnitAhead.reset();
    FxArt::get().letGo();
}

void FxPanel::timerCallback()
{
    // Without a window the count starts over, so the settling time is measured afresh when one
    // appears.
    if (getPeer() == nullptr)
    {
        onScreenSince = 0;
        return;
    }
    // Zero in onScreenSince means that no window was seen yet, so a counter reading of 0 is taken
    // as 1.
    const auto now = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter());
    if (onScreenSince == 0)
        onScreenSince = now;
    else if (now - onScreenSince >= (juce::uint32) kSettleMs)
        prepareShownUnitAhead();
}

void FxPanel::visibilityChanged()
{
    // Made visible, the page is about to be painted (the editor opening on it, or a click on its
    // tab) and its units are needed. Looked at again once the present call is over: the editor
    // shows and hides its pages while it is being built.
    if (isVisible())
        triggerAsyncUpdate();
}

void FxPanel::handleAsyncUpdate()
{
    // The page may have been hidden again between the trigger and this call; then nothing is
    // prepared and the next time it is shown triggers anew.
    if (isVisible())
        prepareEveryUnitAhead();
}

// Builds the work for one unit without running it. The size is worked out here, on the calling
// thread, and captured by value; the steps hold a pointer to the shadow store but not to the
// panel, which is why the workers must be joined before the store goes.
std::vector<std::function<void()>> FxPanel::stepsFor (int unit)
{
    // The shadow for the face at the panel's present size; a paint at another size builds its own.
    const auto face = faceRect ((float) getWidth(), (float) getHeight(), unit);
    const int w = roundEven (face.getWidth()), h = roundEven (face.getHeight());
    auto* store = &shadows;
    std::vector<std::function<void()>> steps;
    steps.emplace_back ([unit, w, h, store] {
        auto& art = FxArt::get();
        art.faceplate().decodeAhead (unit);
        // Null while another thread decodes it: the paint that waits for it builds the shadow.
        const auto picture = art.faceplate().held (unit);
        // A panel that has no size yet gives an empty face: the picture is still decoded, but no
        // shadow is built.
        if (picture.isValid() && w > 0 && h > 0)
            store->buildAhead (unit, picture, w, h);
    });
    // Only picture knobs need decoding. The main knob's info decides for both sizes.
    if (FxArt::knobInfo (unit, true).vector == false)
        steps.emplace_back ([unit] {
            auto& art = FxArt::get();
            art.knobMain().decodeAhead (unit);
            art.knobSmall().decodeAhead (unit);
        });
    return steps;
}

void FxPanel::prepareShownUnitAhead()
{
    // Stopped before the test below, because the timer has nothing left to start whichever way
    // that test goes.
    stopTimer();
    // The pointers are not cleared until the destructor, so this worker starts at most once for a
    // panel, and not at all after the one for every unit, which covers the shown unit too.
    if (shownUnitAhead != nullptr || everyUnitAhead != nullptr)
        return;
    shownUnitAhead = std::make_unique<AheadWorker> (stepsFor (nolvfx::clampedUnit (shownUnit)));
}

void FxPanel::prepareEveryUnitAhead()
{
    stopTimer();
    if (everyUnitAhead != nullptr)
        return;
    // The order is fixed here: the shown unit, then the others by rising number. Showing another
    // unit later does not reorder the steps.
    const auto first = nolvfx::clampedUnit (shownUnit);
    auto steps = stepsFor (first);
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
        if (u != first)
            for (auto& step : stepsFor (u))
                steps.push_back (std::move (step));
    everyUnitAhead = std::make_unique<AheadWorker> (std::move (steps));
}

void FxPanel::waitForWorkAhead()
{
    for (auto* worker : { shownUnitAhead.get(), everyUnitAhead.get() })
        if (worker != nullptr)
            worker->waitUntilDone();
}

void FxPanel::resized()
{
    // 96 is the button's width of 80 plus a margin of 16, the same margin as at the top.
    closeButton.setBounds (getWidth() - 96, 16, 80, 30);
    // No clamped unit equals -1, so the next paintFace goes back to the store for a shadow instead
    // of drawing the one in hand.
    shadowUnit = -1;
}

void FxPanel::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a0505), W / 2, 0.0f, juce::Colour (0xff070101), W / 2, H, false));
    g.fillAll();
    g.setColour (kPageBorder);
    g.drawRect (getLocalBounds(), 1);

    paintChainColumn (g, W, H);

    // showUnit stores the number as given, so it is clamped before it indexes the pictures.
    const auto u = nolvfx::clampedUnit (shownUnit);
    // Without a picture the page still has its backdrop and chain column; only the face is left
    // out.
    if (! FxArt::get().faceplate()[u].isValid())
        return;
    paintFace (g, faceRect (W, H, u), u);
}

void FxPanel::paintChainColumn (juce::Graphics& g, float W, float H)
{
    juce::ignoreUnused (W);
    g.setColour (juce::Colour (0xff0b0202));
    g.fillRoundedRectangle (16.0f, 16.0f, 200.0f, H - 32.0f, 5.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    // The half-pixel offsets put the one-pixel outline on pixel centres: it runs from 16.5 to
    // 215.5 within a column that spans 16 to 216. The height is kept from going negative on a very
    // low panel.
    g.drawRoundedRectangle (16.5f, 16.5f, 199.0f, juce::jmax (H - 33.0f, 0.0f), 5.0f, 1.0f);

    g.setColour (juce::Colour (0xffe05469));
    g.setFont (nolvFont (13.0f, true).withExtraKerningFactor (0.18f));
    g.drawText ("FX CHAIN", juce::Rectangle<float> (28, 22, 188, 26), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xffb58f93));
    g.setFont (nolvFont (8.6f, false).withExtraKerningFactor (0.14f));
    g.drawText ("SIGNAL FLOWS TOP TO BOTTOM", juce::Rectangle<float> (28, 44, 188, 14), juce::Justification::centredLeft, true);

    // Arrows between the rows, following the rows' own geometry.
    const auto h = chainRowHeight (H), pitch = chainRowPitch (H);
    // Each top is rounded from its own multiple of the pitch, so rounding errors do not add up
    // down the column.
    const auto rowY = [&] (int i) { return 62.0f + (float) std::round ((float) i * pitch); };
    g.setColour (kPageBorder);
    for (int i = 0; i + 1 < nolvfx::kNumFxUnits; ++i)
    {
        const auto a = rowY (i) + std::trunc (h) + 3.0f, b = rowY (i + 1) - 3.0f;
        // With 3 pixels kept clear at each row, a gap of less than about 14 pixels is too small
        // for an arrow and stays empty.
        if (b - a < 8.0f)
            continue;
        // The shaft ends 2 pixels inside the tip, whose base is at b - 7, so no seam shows between
        // them.
        g.drawLine (116.0f, a, 116.0f, b - 5.0f, 1.4f);
        juce::Path tip;
        tip.addTriangle (111.0f, b - 7.0f, 121.0f, b - 7.0f, 116.0f, b);
        g.fillPath (tip);
    }
}

void FxPanel::paintFace (juce::Graphics& g, juce::Rectangle<float> face, int u)
{
    const auto& picture = FxArt::get().faceplate()[u];
    const int x = roundEven (face.getX()), y = roundEven (face.getY());
    const int w = roundEven (face.getWidth()), h = roundEven (face.getHeight());
    // Looks first at the image in hand, then in the store, and blurs a new one only when both
    // fail. Unit and size decide; the position does not matter, because the image is drawn
    // relative to the face.
    if (shadowUnit != u || shadowBounds[2] != w || shadowBounds[3] != h || shadowImage.isNull())
    {
        shadowImage = shadows.find (u, w, h);
        if (shadowImage.isNull())
        {
            shadowImage = FaceShadows::build (picture, w, h);
            shadows.keep (u, w, h, shadowImage);
            // Counts only shadows built by the paint, not those a worker supplied.
            ++shadowBuildCount;
        }
        shadowUnit = u;
        shadowBounds[0] = x;
        shadowBounds[1] = y;
        shadowBounds[2] = w;
        shadowBounds[3] = h;
    }
    // Images are drawn with the current opacity, so what earlier drawing left behind must not fade
    // them.
    g.setOpacity (1.0f);
    // The shadow image begins 32 pixels left of and above the face, and goes under the picture.
    g.drawImageAt (shadowImage, x - 32, y - 32);
    g.drawImage (picture, face, juce::RectanglePlacement::stretchToFit);

    const auto d = displayRect (face, u);
    if (! d.isEmpty())
        paintRecess (g, d, u);
    paintCaptions (g, face, u);
}

void FxPanel::paintRecess (juce::Graphics& g, juce::Rectangle<float> d, int u)
{
    const auto R = d.expanded (11.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x21));
    // Three translucent shapes, each 0.7 pixels smaller than the one before, add up where they
    // overlap: about 13% black at the outer edge and 34% under all three, which gives a soft edge
    // without a blur.
    g.fillRoundedRectangle (R.expanded (2.1f).translated (1.0f, 3.0f), 6.5f);
    g.fillRoundedRectangle (R.expanded (1.4f).translated (1.0f, 2.5f), 5.5f);
    g.fillRoundedRectangle (R.expanded (0.7f).translated (1.0f, 2.0f), 4.5f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff272526), 0.0f, R.getY(), juce::Colour (0xff121112), 0.0f,
                                             R.getBottom(), false));
    g.fillRoundedRectangle (R, 3.5f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x38), R.getX(), R.getY(),
                                             juce::Colours::black.withAlpha ((juce::uint8) 0x99), R.getRight(),
                                             R.getBottom(), false));
    g.drawRoundedRectangle (R.reduced (0.5f), 3.5f, 1.0f);

    // The window's edge: a dark rim and two faint highlights where light catches the lower right.
    const juce::Rectangle<float> i (d.getX() + 3.0f, d.getY() + 3.0f, juce::jmax (0.0f, d.getWidth() - 6.0f),
                                    juce::jmax (0.0f, d.getHeight() - 6.0f));
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xd9));
    g.drawRoundedRectangle (i.expanded (1.0f), 4.0f, 1.4f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x17));
    const auto bottomLen = (i.getRight() - 1.0f) - (i.getX() + 3.0f);
    if (bottomLen > 0)
        g.fillRect (juce::Rectangle<float> (i.getX() + 3.0f, std::trunc (i.getBottom()) + 2.0f, bottomLen, 1.0f));
    // This line ends at the height where the bottom one begins, and the bottom one stops short of
    // it on the left, so the two translucent strips do not overlap into a brighter corner.
    const auto rightLen = (i.getBottom() + 2.0f) - (i.getY() + 3.0f);
    if (rightLen > 0)
        g.fillRect (juce::Rectangle<float> (std::trunc (i.getRight()) + 2.0f, i.getY() + 3.0f, 1.0f, rightLen));

    // The order is top left, top right, bottom left, bottom right; the index also picks the unit's
    // slot angle, so both must keep the same order.
    const juce::Point<float> corners[] = { { R.getX() + 7, R.getY() + 7 }, { R.getRight() - 7, R.getY() + 7 },
                                           { R.getX() + 7, R.getBottom() - 7 }, { R.getRight() - 7, R.getBottom() - 7 } };
    for (int s = 0; s < 4; ++s)
    {
        const auto a = juce::degreesToRadians (screwSlotAngle (u, s));
        nolvDrawScrew (g, corners[s].x, corners[s].y, 3.3541f * std::cos (a), 3.3541f * std::sin (a));
    }
}

void FxPanel::paintCaptions (juce::Graphics& g, juce::Rectangle<float> face, int u)
{
    // Computed again from the face on each paint, with the same function the layout uses, so the
    // lettering stays in line with the controls.
    const auto P = place (face, u);
    const auto& lettering = nolvfx::descriptionOf (u).lettering;
    const auto ink = juce::Colour (lettering.ink);

    if (lettering.bandOpacity > 0.0f && ! P.placed.empty())
    {
        const auto& first = P.placed.front();
        const auto t = first.label.getY() - 3.0f;
        const auto bottom = (P.groups.empty() ? first.label.getBottom() : P.groups.front().area.getBottom()) + 3.0f;
        const auto hb = bottom - t;
        const auto tone = isDark (ink) ? juce::Colour (0xfff4f6f8) : juce::Colours::black;
        // The fade at each end, as a fraction of the band. A caption 12 high in a band of 40 gives
        // 0.28 * 18 / 40 = 0.126, about 5 pixels. The upper limit of 0.28 keeps the two inner
        // stops in order.
        const auto e = juce::jlimit (0.04f, 0.28f, 0.28f * (first.label.getHeight() + 6.0f) / hb);
        const auto alpha = (juce::uint8) roundEven (255.0f * lettering.bandOpacity);
        juce::ColourGradient band (tone.withAlpha ((juce::uint8) 0), 0.0f, t, tone.withAlpha ((juce::uint8) 0), 0.0f, t + hb, false);
        band.addColour (e, tone.withAlpha (alpha));
        band.addColour (1.0 - e, tone.withAlpha (alpha));
        g.setGradientFill (band);
        const auto& f = faceOf (u);
        // The same margin as marginOf in the layout, so the band is as wide as the knob area.
        const auto B = juce::jmax (0.025f * face.getWidth(), 5.0f);
        g.fillRoundedRectangle (face.getX() + f.left * face.getWidth() + B, t,
                                (1.0f - f.left - f.right) * face.getWidth() - 2.0f * B, hb, 3.0f);
    }

    const auto gs = P.groupCaptionSize;
    const auto font = groupFont (u, gs);
    for (const auto& grp : P.groups)
    {
        const juce::String name (grp.name);
        const auto tw = font.getStringWidthFloat (name), th = font.getHeight();
        const auto tx = grp.area.getCentreX() - tw / 2, ty = grp.area.getCentreY() - th / 2;

        const auto gap = 0.55f * gs, tick = juce::jmax (0.38f * gs, 3.0f);
        const auto xl = (float) std::round (grp.area.getX()) + 0.5f;
        const auto xr = (float) std::round (grp.area.getRight()) - 0.5f;
        // The name is centred, so the room on the left stands for both sides. A strip 100 wide
        // from x = 0 with a name 60 wide and a size of 10 leaves 20 - 5.5 - 0.5 = 14, enough for
        // the rules; under 6 the name stands alone.
        if ((tx - gap) - xl >= 6.0f)
        {
            const auto ym = std::floor (grp.area.getY() + grp.area.getHeight() / 2) + 0.5f;
            juce::Path rules;
            // The outer ends turn upwards, towards the knobs the group takes in.
            rules.startNewSubPath (xl, ym - tick);
            rules.lineTo (xl, ym);
            rules.lineTo (tx - gap, ym);
            rules.startNewSubPath (tx + tw + gap, ym);
            rules.lineTo (xr, ym);
            rules.lineTo (xr, ym - tick);
            g.setColour (ink.withAlpha ((juce::uint8) 0x80));
            g.strokePath (rules, juce::PathStrokeType (1.0f));
        }
        g.setColour (ink);
        g.setFont (font);
        // The box is a little larger than the measured text, so that rounding does not clip it.
        g.drawText (name, juce::Rectangle<float> (tx - 3.0f, ty - 1.0f, tw + 6.0f, th + 2.0f), juce::Justification::centred, false);
    }
}
} // namespace nolvui::fx
