// The effect units' faceplates and the distortion unit's two knob pictures.
//
// Each plate is drawn from its unit's description (processor/fx/FxUnits.h), the same the editor lays
// the page out from: the usable plate (inner rectangle) is inset from the picture by its plate
// fractions, the unit's display sits centred in the band between the plate's top and
// displayBottom, and the knobs fill the area from knobsTop down. Those areas are left plain; the
// title and effect type go in the band left of the display, the maker's mark at its place near the
// bottom right.
#include "tools/art/Pictures.h"

#include <algorithm>
#include <cmath>

namespace nolvart
{
namespace
{
// What a plate is drawn from: its description's geometry, lettering and paint.
struct PlateSpec
{
    const char* title;
    const char* type;
    int width, height;
    float left, top, right, bottom, displayBottom, knobsTop;
    float markX0, markY0, markX1, markY1; // fractions of the inner rectangle
    juce::uint32 metal, ink, accent;
    float streak, grain;
    bool rust;
};

PlateSpec plateOf (const nolvfx::FxUnitDescription& d)
{
    const auto& p = d.plate;
    const auto& a = d.art;
    return { d.title, d.kind, a.width, a.height, p.left, p.top, p.right, p.bottom, p.displayBottom, p.knobsTop,
             p.markLeft, p.markTop, p.markRight, p.markBottom, a.metal, d.lettering.ink, a.accent, a.streak, a.grain,
             a.rust };
}

// Rust and scale spots for the distortion plate: darker blotches from low-frequency noise.
void rustSpots (juce::Image& image, juce::Rectangle<int> area, uint32_t seed)
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto rust = juce::Colour (0xff6e3418);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto n = valueNoise ((float) x * 0.012f, (float) y * 0.012f, seed) * 0.7f
                         + valueNoise ((float) x * 0.05f, (float) y * 0.05f, seed + 3) * 0.3f;
            const auto k = juce::jlimit (0.0f, 1.0f, (n - 0.56f) * 2.2f);
            if (k > 0.0f)
                data.setPixelColour (x, y, data.getPixelColour (x, y).interpolatedWith (rust, 0.45f * k));
        }
}
// Where the editor draws the display's recess over this picture, as an x in the picture: the
// display rectangle of the faceplate layout (FxPanel::displayRect) for the face the FX page fits
// into its area of the 1080 x 904 canvas (x 236, y 60, 821 by 819), grown by the recess's 11 px
// rim and the 1 px its soft shadows reach further left. The canvas only ever scales as a whole,
// so this holds at every UI scale.
float recessLeftInPicture (const PlateSpec& s)
{
    const double areaX = 236.0, areaY = 60.0, areaW = 821.0, areaH = 819.0;
    const double aspect = (double) s.width / (double) s.height;
    const double W = areaH * aspect > areaW ? areaW : areaH * aspect;
    const double H = W / aspect;
    const double X = areaX + (areaW - W) / 2.0, Y = areaY + (areaH - H) / 2.0;

    const double B = std::max (0.025 * W, 5.0);
    const double top = Y + s.top * H + 1.5 * B, bottom = Y + s.displayBottom * H - 0.8 * B;
    const double innerL = X + s.left * W, innerW = (1.0 - s.left - s.right) * W, cx = innerL + innerW / 2.0;
    const double lamp = std::min ((s.displayBottom - s.top) * H - 3.0 - B, juce::jlimit (26.0, 96.0, 0.15 * H));
    const double hw = std::min ((X + (1.0 - s.right) * W) - 2.0 * B - lamp - cx, cx - innerL - B);
    const double wb = std::min (2.0 * hw, 0.56 * innerW);
    const double h = std::min (0.3 * wb, bottom - top);
    const double w = std::min (h / 0.26, wb);
    const double displayX = std::nearbyint (cx - w / 2.0);
    const double recessX = displayX - 11.0 - 1.1;
    return (float) ((recessX - X) * (double) s.width / W);
}

// The gap kept between the lettering and the recess, in canvas pixels.
constexpr float kTitleClearance = 16.0f;

// Canvas pixels to picture pixels for this plate's face on the FX page.
float pictureScale (const PlateSpec& s)
{
    const double aspect = (double) s.width / (double) s.height;
    const double W = 819.0 * aspect > 821.0 ? 821.0 : 819.0 * aspect;
    return (float) ((double) s.width / W);
}
} // namespace

Pair faceplate (int unit, const Faces& faces)
{
    const auto s = plateOf (nolvfx::descriptionOf (unit));
    const auto W = (float) s.width, H = (float) s.height;
    const auto inner = juce::Rectangle<float> (s.left * W, s.top * H, (1.0f - s.left - s.right) * W,
                                               (1.0f - s.top - s.bottom) * H);
    // The physical plate reaches a little beyond the usable area; the rest of the picture is
    // outside the plate (transparent through the mask).
    const auto plate = juce::Rectangle<float> (0.45f * s.left * W, 0.45f * s.top * H,
                                               W - 0.45f * (s.left + s.right) * W,
                                               H - 0.45f * s.top * H - 0.3f * s.bottom * H);
    const auto B = 0.025f * W;
    const auto corner = 0.02f * W;
    const auto metal = juce::Colour (s.metal), ink = juce::Colour (s.ink), accent = juce::Colour (s.accent);
    const bool lightPlate = metal.getPerceivedBrightness() > 0.5f;

    Pair out;
    out.colour = juce::Image (juce::Image::RGB, s.width, s.height, true);
    {
        juce::Graphics g (out.colour);
        g.fillAll (juce::Colour (0xff101010));
    }
    brushedFill (out.colour, plate.getSmallestIntegerContainer(), metal, s.streak, s.grain,
                         (uint32_t) (101 + unit));
    if (s.rust)
        rustSpots (out.colour, plate.getSmallestIntegerContainer(), 77);

    juce::Graphics g (out.colour);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // Bevelled plate edge: light along the top left, shade along the bottom right.
    {
        juce::Path edge;
        edge.addRoundedRectangle (plate.reduced (1.5f), corner);
        juce::ColourGradient bevel (juce::Colours::white.withAlpha (lightPlate ? 0.55f : 0.28f),
                                    plate.getX(), plate.getY(),
                                    juce::Colours::black.withAlpha (0.6f), plate.getRight(), plate.getBottom(), false);
        g.setGradientFill (bevel);
        g.strokePath (edge, juce::PathStrokeType (0.006f * W));
    }

    // Engraved line around the usable plate, and a second one between display band and knobs.
    const auto engrave = [&] (juce::Path p)
    {
        g.setColour (juce::Colours::black.withAlpha (lightPlate ? 0.35f : 0.55f));
        g.strokePath (p, juce::PathStrokeType (0.0022f * W));
        p.applyTransform (juce::AffineTransform::translation (0.0016f * W, 0.0016f * W));
        g.setColour (juce::Colours::white.withAlpha (lightPlate ? 0.5f : 0.12f));
        g.strokePath (p, juce::PathStrokeType (0.0014f * W));
    };
    {
        juce::Path p;
        p.addRoundedRectangle (inner, corner * 0.6f);
        engrave (p);
        const auto ySplit = 0.5f * (s.displayBottom + s.knobsTop) * H;
        juce::Path line;
        line.startNewSubPath (inner.getX() + B, ySplit);
        line.lineTo (inner.getRight() - B, ySplit);
        engrave (line);
    }

    // Screws in the four corners of the plate border.
    const auto sr = juce::jmax (6.0f, 0.012f * W);
    const auto screwMetal = lightPlate ? juce::Colour (0xff9a9ea4) : metal.brighter (0.9f);
    const float angles[4] = { 0.5f, -0.9f, 1.2f, -0.3f };
    const juce::Point<float> corners[4] = {
        { plate.getX() + 0.5f * (inner.getX() - plate.getX()) + sr * 0.2f, plate.getY() + 2.4f * sr },
        { plate.getRight() - 0.5f * (plate.getRight() - inner.getRight()) - sr * 0.2f, plate.getY() + 2.4f * sr },
        { plate.getX() + 0.5f * (inner.getX() - plate.getX()) + sr * 0.2f, plate.getBottom() - 2.4f * sr },
        { plate.getRight() - 0.5f * (plate.getRight() - inner.getRight()) - sr * 0.2f, plate.getBottom() - 2.4f * sr } };
    for (int i = 0; i < 4; ++i)
        screw (g, corners[i], sr, angles[(i + unit) % 4], screwMetal);

    // Title and effect type in the band left of the display, ending a clear gap before the
    // recess the editor draws around the display (every word of the title and the type line
    // fit that width).
    const auto bandTop = inner.getY() + 1.5f * B;
    const auto bandBottom = s.displayBottom * H - 0.8f * B;
    const auto zoneRight = recessLeftInPicture (s) - kTitleClearance * pictureScale (s);
    const auto zone = juce::Rectangle<float> (inner.getX() + B, bandTop, zoneRight - (inner.getX() + B), bandBottom - bandTop);
    const juce::String title (s.title);
    const auto words = juce::StringArray::fromTokens (title, " ", "");
    auto titleH = juce::jmin (zone.getHeight() * 0.24f, 0.05f * W);
    const auto fitsZone = [&] (float h)
    {
        for (const auto& w : words)
            if (faces.font (faces.bold, h, 0.06f).getStringWidthFloat (w) > zone.getWidth())
                return false;
        return faces.font (faces.medium, h * 0.42f, 0.32f).getStringWidthFloat (s.type) <= zone.getWidth();
    };
    while (titleH > 8.0f && ! fitsZone (titleH))
        titleH *= 0.95f;
    const auto titleFont = faces.font (faces.bold, titleH, 0.06f);
    const auto typeFont = faces.font (faces.medium, titleH * 0.42f, 0.32f);
    const auto lineH = titleH * 1.02f;
    const auto blockH = lineH * (float) words.size() + titleH * 0.25f + typeFont.getHeight() * 1.6f;
    auto y = zone.getY() + juce::jmax (0.0f, (zone.getHeight() - blockH) * 0.5f);
    for (const auto& w : words)
    {
        const juce::Rectangle<float> r (zone.getX(), y, zone.getWidth(), lineH);
        g.setFont (titleFont);
        g.setColour (juce::Colours::black.withAlpha (lightPlate ? 0.18f : 0.6f));
        g.drawText (w, r.translated (0.002f * W, 0.002f * W), juce::Justification::centredLeft, false);
        g.setColour (ink);
        g.drawText (w, r, juce::Justification::centredLeft, false);
        y += lineH;
    }
    y += titleH * 0.12f;
    g.setColour (accent);
    g.fillRect (zone.getX(), y, zone.getWidth() * 0.42f, juce::jmax (2.0f, 0.004f * W));
    y += titleH * 0.25f;
    g.setFont (typeFont);
    g.setColour (ink.withAlpha (0.85f));
    g.drawText (s.type, juce::Rectangle<float> (zone.getX(), y, zone.getWidth(), typeFont.getHeight() * 1.4f),
                juce::Justification::centredLeft, false);

    // The maker's mark.
    const juce::Rectangle<float> mark (inner.getX() + s.markX0 * inner.getWidth(), inner.getY() + s.markY0 * inner.getHeight(),
                                       (s.markX1 - s.markX0) * inner.getWidth(), (s.markY1 - s.markY0) * inner.getHeight());
    g.setColour (ink.withAlpha (0.75f));
    g.setFont (faces.font (faces.semi, mark.getHeight() * 1.15f, 0.2f));
    g.drawFittedText ("TOLM", mark.getSmallestIntegerContainer(), juce::Justification::centred, 1, 0.5f);

    // The mask: the plate's rounded outline.
    out.mask = juce::Image (juce::Image::ARGB, s.width, s.height, true);
    juce::Graphics m (out.mask);
    m.fillAll (juce::Colours::black);
    m.setColour (juce::Colours::white);
    m.fillRoundedRectangle (plate, corner);
    return out;
}

Pair foundryKnob (const nolvfx::FxKnobPictures& knobs, bool main)
{
    constexpr int n = 512;
    const auto c = juce::Point<float> (256.0f, 256.0f);
    const auto r0 = (main ? knobs.mainScale : knobs.smallScale) * 256.0f; // the face radius the knob painter turns

    juce::Path outline, notch;
    if (main)
    {
        // A gear: 20 teeth around a round body.
        constexpr int teeth = 20;
        const auto rOut = r0 - 1.5f, rRoot = r0 * 0.9f;
        for (int i = 0; i < teeth * 4; ++i)
        {
            const auto a = juce::MathConstants<float>::twoPi * (float) i / (float) (teeth * 4);
            const auto r = (i % 4 == 1 || i % 4 == 2) ? rOut : rRoot;
            const auto p = c + juce::Point<float> (std::sin (a), -std::cos (a)) * r;
            if (i == 0) outline.startNewSubPath (p); else outline.lineTo (p);
        }
        outline.closeSubPath();
    }
    else
    {
        // A hexagonal nut with a flat at the top, notched at 12 o'clock.
        const auto rHex = r0 - 1.5f;
        for (int i = 0; i < 6; ++i)
        {
            const auto a = juce::MathConstants<float>::pi * (1.0f / 6.0f + (float) i / 3.0f);
            const auto p = c + juce::Point<float> (std::sin (a), -std::cos (a)) * rHex;
            if (i == 0) outline.startNewSubPath (p); else outline.lineTo (p);
        }
        outline.closeSubPath();
        const auto flatY = c.y - rHex * std::cos (juce::MathConstants<float>::pi / 6.0f);
        notch.addTriangle (c.x - 0.09f * r0, flatY - 2.0f, c.x + 0.09f * r0, flatY - 2.0f, c.x, flatY + 0.14f * r0);
    }

    Pair out;
    out.colour = juce::Image (juce::Image::RGB, n, n, true);
    brushedFill (out.colour, out.colour.getBounds(), juce::Colour (main ? 0xff6a5648 : 0xff5e5852),
                         0.05f, 0.05f, main ? 11u : 12u);
    juce::Graphics g (out.colour);

    // Machined body: a radial shade, turning rings, and a raised centre boss.
    juce::ColourGradient shade (juce::Colours::transparentBlack, c.x, c.y,
                                juce::Colours::black.withAlpha (0.4f), c.x + r0, c.y, true);
    g.setGradientFill (shade);
    g.fillEllipse (juce::Rectangle<float> (2 * r0, 2 * r0).withCentre (c));
    for (float r = 0.2f * r0; r < 0.86f * r0; r += 0.035f * r0)
    {
        g.setColour ((int) (r / (0.035f * r0)) % 2 == 0 ? juce::Colours::white.withAlpha (0.05f)
                                                        : juce::Colours::black.withAlpha (0.08f));
        g.drawEllipse (juce::Rectangle<float> (2 * r, 2 * r).withCentre (c), 1.6f);
    }
    const auto boss = main ? 0.62f * r0 : 0.58f * r0;
    juce::ColourGradient bossFill (juce::Colour (main ? 0xff8a7564 : 0xff85796e), c.x - boss, c.y - boss,
                                   juce::Colour (0xff1e1812), c.x + boss, c.y + boss, false);
    g.setGradientFill (bossFill);
    g.fillEllipse (juce::Rectangle<float> (2 * boss, 2 * boss).withCentre (c));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawEllipse (juce::Rectangle<float> (2 * boss, 2 * boss).withCentre (c), 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (outline, juce::PathStrokeType (4.0f));

    if (main)
    {
        // The light pointer stripe, from the boss out to the teeth, at 12 o'clock.
        const auto w = 0.075f * r0;
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (c.x - w / 2 + 3, c.y - 0.93f * r0 + 3, w, 0.68f * r0, w / 2);
        g.setColour (juce::Colour (0xfff1e4c8));
        g.fillRoundedRectangle (c.x - w / 2, c.y - 0.93f * r0, w, 0.68f * r0, w / 2);
    }
    else
    {
        g.setColour (juce::Colour (0xff0c0a08));
        g.fillPath (notch);
    }

    out.mask = juce::Image (juce::Image::ARGB, n, n, true);
    juce::Graphics m (out.mask);
    m.fillAll (juce::Colours::black);
    m.setColour (juce::Colours::white);
    m.fillPath (outline);
    m.setColour (juce::Colours::black);
    m.fillPath (notch);
    return out;
}
} // namespace nolvart
