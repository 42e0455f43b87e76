/*
 * Paints a knob as vector layers from back to front: shadows, body, grip ticks, rim, skirt, cap
 * with its decorations, edge arcs and finally the pointer. drawFxKnob takes colours and options
 * from one row of the material table and derives nested radii from the diameter, so each layer
 * leaves a ring of the one beneath visible. The light stays fixed at the upper left, while ticks,
 * patina spots and pointer turn with the angle. The order of the layers matters, as later ones
 * cover earlier ones.
 */
#include "ui/toolkit/FxKnobPainter.h"

#include <cmath>

namespace nolvui
{
namespace
{
// A unit vector with y pointing down, equal to u (-0.7). That angle returns below as the 0.7 in
// the tick shading, the sheen and the edge arcs, so all of them must change together if the light
// moves.
constexpr float kLx = -0.6442177f, kLy = -0.7648422f; // towards the light (upper left)
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
constexpr float kPi = juce::MathConstants<float>::pi;

// Unit vector for a knob angle: 0 gives (0, -1), straight up, and a quarter turn gives (1, 0), to
// the right.
juce::Point<float> u (float a) { return { std::sin (a), -std::cos (a) }; }

juce::Rectangle<float> circle (juce::Point<float> c, float r) { return { c.x - r, c.y - r, 2 * r, 2 * r }; }

// A linear gradient along the light: position 0 towards the light at distance q, 1 away from it.
juce::ColourGradient alongLight (juce::Point<float> c, float q, juce::Colour from, juce::Colour to)
{
    return juce::ColourGradient (from, c.x + q * kLx, c.y + q * kLy, to, c.x - q * kLx, c.y - q * kLy, false);
}

// A fully transparent colour adds no stop and leaves the plain two-colour gradient; the all-zero
// row 2 produces such colours.
void addMiddle (juce::ColourGradient& gradient, double position, juce::Colour c)
{
    if (! c.isTransparent())
        gradient.addColour (position, c);
}

// Weighted so that green counts most and blue least. The weights add up to 1, so white gives 1 and
// black 0.
float brightness (juce::Colour c)
{
    const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}
} // namespace

const KnobMaterial& knobMaterial (int k)
{
    // Values follow the member order of KnobMaterial, so a member added or moved there shifts the
    // columns here. The table is built once and the returned reference stays valid.
    static const KnobMaterial m[8] = {
        { 0xff7c8085, 0xff121315, 0xffa9adb2, 0xff1b1c1e, 0xff4a4d51, 0xff1c1d1f, 0xff050506, 0xffeee3cb, false, 60, 40, 0.55f, true, 0.28f, false, false },
        { 0xffeeeff1, 0xff6a6d72, 0xfffbfcfd, 0xff8a8d92, 0xffe4e6e9, 0xffa3a6ab, 0xff3a3c40, 0xff141416, true, 72, 52, 0.4f, true, 0.42f, false, false },
        { 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0.0f, false, 0.0f, false, false },
        { 0xffc98a4c, 0xff3a2210, 0xffe9b276, 0xff4a2c14, 0xffa8703c, 0xff52341a, 0xff1d1008, 0xff1a0f07, true, 36, 26, 0.42f, false, 0.3f, false, true },
        { 0xfff2f2f2, 0xff3a3a3c, 0xff3a3a3a, 0xff050505, 0xff1d1d1e, 0xff070707, 0xff000000, 0xfff2eee4, false, 56, 44, 0.55f, false, 0.38f, true, false },
        { 0xffe7d8b6, 0xff6a573b, 0xfffaf2df, 0xff958262, 0xfff1e6cd, 0xffc8b48f, 0xff2a1d10, 0xffa8122b, false, 0, 0, 0.0f, false, 0.34f, false, false },
        { 0xffe7d8b6, 0xff6a573b, 0xfffaf2df, 0xff958262, 0xfff1e6cd, 0xffc8b48f, 0xff2a1d10, 0xffa8122b, false, 40, 30, 0.3f, false, 0.32f, false, false },
        { 0xff4a403b, 0xff060505, 0xff4e4642, 0xff0b0a09, 0xff2b2725, 0xff0c0b0a, 0xff000000, 0xffeee3cb, false, 24, 18, 0.5f, false, 0.3f, false, false },
    };
    return m[juce::jlimit (0, 7, k)];
}

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float fromAngle, float toAngle,
                float thickness, juce::PathStrokeType::EndCapStyle cap)
{
    if (g.isClipEmpty())
        return;
    juce::Path p;
    p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, cap));
}

void drawFxKnob (juce::Graphics& g, juce::Point<float> c, float diameter, float angle, int material, bool main, bool dim)
{
    material = juce::jlimit (0, 7, material);
    const auto& M = knobMaterial (material);
    // s is the unit for line widths: 1 pixel up to a diameter of 120, then growing in proportion,
    // so 2 at 240.
    const auto r = diameter / 2.0f, s = juce::jmax (1.0f, diameter / 120.0f);
    const auto capLight = juce::Colour (M.capLight);
    const auto P = dim ? juce::Colour (M.pointer).interpolatedWith (capLight, 0.62f) : juce::Colour (M.pointer);

    // Shadows: a soft one offset away from the light, and a tight contact shadow.
    {
        const auto p1 = c + juce::Point<float> (0.06f * r, 0.09f * r);
        // The gradient reaches full transparency at 0.96 r, exactly the radius of the ellipse
        // filled with it, so the shadow ends without a visible edge.
        juce::ColourGradient shadow (juce::Colour (0x8c000000), p1.x, p1.y, juce::Colour (0x00000000), p1.x + 0.96f * r, p1.y, true);
        shadow.addColour (0.86, juce::Colour (0x5c000000));
        g.setGradientFill (shadow);
        g.fillEllipse (circle (p1, 0.96f * r));
        g.setColour (juce::Colour (0x99000000));
        // Slightly larger than the body and shifted to the lower right; the body painted next
        // leaves only a thin crescent of it.
        g.fillEllipse (circle (c + juce::Point<float> (0.025f * r, 0.045f * r), 1.01f * r));
    }

    // Body.
    {
        auto body = alongLight (c, r, juce::Colour (M.bodyLight), juce::Colour (M.bodyDark));
        // At 45% of the way the colour is already 55% dark, so the body falls into shade a little
        // sooner than an even blend would.
        addMiddle (body, 0.45, juce::Colour (M.bodyLight).interpolatedWith (juce::Colour (M.bodyDark), 0.55f));
        g.setGradientFill (body);
        g.fillEllipse (circle (c, r));
    }

    // Grip ticks, turning with the knob and shaded by the light.
    const auto rInner = M.insetCap ? 0.8f * r : 0.86f * r;
    const int n = main ? M.ticksMain : M.ticksSmall;
    // Also protects the divisions by n below, since a material may have no ticks.
    if (n > 0)
    {
        const auto t0 = rInner + 0.12f * (r - rInner);
        // The width is a share of the spacing between ticks: r = 50 with 60 ticks gives a spacing
        // of 5.24 and a width of about 2.2 pixels without an inset cap.
        const auto tw = juce::jmax (0.8f, (M.insetCap ? 0.3f : 0.42f) * kTwoPi * r / (float) n);
        for (int i = 0; i < n; ++i)
        {
            const auto a = angle + kTwoPi * (float) i / (float) n;
            // The cosine is 1 for a tick facing the light, giving an alpha of 0.18. Opposite the
            // light tickShade is added in full, so 0.55 gives 0.73.
            const auto dark = 0.18f + (1.0f - (0.5f * std::cos (a + 0.7f) + 0.5f)) * M.tickShade;
            g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, dark)));
            g.drawLine ({ c + u (a) * t0, c + u (a) * (r - 0.5f * s) }, tw);
            // A highlight sits halfway between two dark ticks. Cubing its light value confines it
            // to the lit side: 0.5 leaves an alpha of only 0.0375.
            const auto b = a + kPi / (float) n;
            const auto lit = 0.5f * std::cos (b + 0.7f) + 0.5f;
            g.setColour (juce::Colours::white.withAlpha (0.3f * lit * lit * lit));
            g.drawLine ({ c + u (b) * t0, c + u (b) * (r - s) }, 0.6f * tw);
        }
    }

    g.setColour (juce::Colour (M.rim));
    // A stroke is centred on its outline, so the diameter shrinks by one line width to keep the
    // rim inside the body.
    const auto rimD = juce::jmax (0.0f, 2.0f * r - s);
    g.drawEllipse (c.x - rimD / 2, c.y - rimD / 2, rimD, rimD, s);

    float rA = rInner, k = 0.88f;
    if (M.insetCap)
    {
        g.setColour (juce::Colour (0x80000000));
        g.fillEllipse (circle (c + juce::Point<float> (1.2f * s, 1.8f * s), rInner));
        g.setGradientFill (alongLight (c, rInner, juce::Colour (0xff2c2c2e), juce::Colour (0xff030303)));
        g.fillEllipse (circle (c, rInner));
        g.setColour (juce::Colour (M.rim));
        g.drawEllipse (circle (c, rInner), s);
        // The skirt stops short of the inset disc, so a black ring stays visible around it.
        rA = 0.93f * rInner;
        k = 0.9f;
    }

    g.setGradientFill (alongLight (c, rA, juce::Colour (M.skirtLight), juce::Colour (M.skirtDark)));
    g.fillEllipse (circle (c, rA));

    // For r = 50 the skirt radius is 43 and the cap radius 37.84; with an inset cap they are 37.2
    // and 33.48.
    const auto rB = k * rA;
    {
        auto cap = alongLight (c, rB, capLight, juce::Colour (M.capDark));
        addMiddle (cap, 0.55, capLight.interpolatedWith (juce::Colour (M.capDark), 0.45f));
        g.setGradientFill (cap);
        g.fillEllipse (circle (c, rB));
    }

    {
        // Rings, spots and glint may reach past the cap, so they are clipped to it. The clip ends
        // with this block, leaving the arcs and pointer unclipped.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path capClip;
        capClip.addEllipse (circle (c, rB));
        g.reduceClipRegion (capClip);

        if (M.machined)
        {
            // The minimum of 1.2 pixels keeps rings on small knobs apart and ensures the loop
            // advances.
            const auto step = juce::jmax (rB / 26.0f, 1.2f);
            const auto thick = juce::jmax (0.6f * s, 0.6f);
            for (auto rho = 0.12f * rB; rho < rB; rho += step)
            {
                const bool even = ((long long) std::floor (rho / step)) % 2 == 0;
                g.setColour (even ? juce::Colour (0x0f000000) : juce::Colour (0x0bffffff));
                g.drawEllipse (circle (c, rho), thick);
            }
            const auto bounds = circle (c, rB);
            // The wedges share their centre lines and widen, so the middle is painted four times
            // and the outer part once, which gives a soft falloff.
            for (const float h : { 0.10f, 0.17f, 0.24f, 0.31f })
            {
                const auto pie = [&] (float mid)
                {
                    juce::Path p;
                    p.addPieSegment (bounds, mid - h, mid + h, 0.0f);
                    g.fillPath (p);
                };
                g.setColour (juce::Colour (0x0effffff));
                // Bright wedges lie along the light's axis and dark ones at right angles to it.
                // The angle is not used, so the sheen stays put while the knob turns.
                pie (-0.7f);
                pie (kPi - 0.7f);
                g.setColour (juce::Colour (0x09000000));
                pie (kPi / 2 - 0.7f);
                pie (-kPi / 2 - 0.7f);
            }
        }

        if (M.patina)
        {
            PatinaRandom rng (main ? 804846u : 804847u);
            for (int i = 0; i < 12; ++i)
            {
                // Each spot takes three numbers in a fixed order; an extra or swapped draw would
                // rearrange the spots.
                const auto d1 = (float) rng.next(), d2 = (float) rng.next(), d3 = (float) rng.next();
                // The square root spreads the spots evenly over the area instead of crowding the
                // centre: d2 = 0.25 lands at half the maximum distance.
                const auto p = c + u (angle + kTwoPi * d1) * (0.85f * rB * std::sqrt (d2));
                const auto radius = rB * (0.22f + 0.3f * d3);
                juce::ColourGradient spot (juce::Colour (i % 3 == 0 ? 0x2e24140au : 0x335d8f74u), p.x, p.y,
                                           juce::Colour (0x00000000), p.x + radius, p.y, true);
                g.setGradientFill (spot);
                g.fillEllipse (circle (p, radius));
            }
        }

        const auto hc = c + juce::Point<float> (kLx, kLy) * (0.48f * rB);
        juce::ColourGradient glint (juce::Colours::white.withAlpha (M.glint), hc.x, hc.y, juce::Colour (0x00ffffff),
                                    hc.x + (M.insetCap ? 0.55f : 0.85f) * rB, hc.y, true);
        g.setGradientFill (glint);
        // The circle is centred towards the light and overlaps the cap's edge there, so it relies
        // on the clip above.
        g.fillEllipse (circle (hc, rB));
    }

    // Edge arcs: light along the upper left of the cap, shade along the lower right.
    const auto ra = rB - 0.4f * s, arcW = juce::jmax (1.1f * s, 0.9f);
    // The cast selects the byte overload of withAlpha, where 0x80 means about half opaque; a plain
    // int would be ambiguous with the float overload.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (M.insetCap ? 0x4c : 0x80)));
    strokeArc (g, c, ra, -1.95f, 0.55f, arcW, juce::PathStrokeType::rounded);
    // Bright caps get the weaker shade: a capLight of e4e6e9 has a brightness of about 0.9 and
    // uses 56, while 4a4d51, about 0.3, uses 115.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (brightness (capLight) > 0.6f ? 56 : 115)));
    // Both arcs span 2.5 radians. The first is centred on -0.7, the light's direction, and this
    // one on pi - 0.7, directly opposite.
    strokeArc (g, c, ra, 1.19159269f, 3.69159269f, arcW, juce::PathStrokeType::rounded);

    // Pointer, with its shadow.
    const auto rho1 = (material == 4 ? 0.2f : 0.166f) * r, rho2 = (material == 4 ? 0.715f : 0.68f) * r;
    // The minimum width of 1.8 applies to diameters below 40.
    const auto lw = juce::jmax (1.8f, 0.045f * diameter);
    const juce::Line<float> pointer (c + u (angle) * rho1, c + u (angle) * rho2);
    // The offset follows the light and not the knob's angle, so the shadow falls to the lower
    // right at every position.
    const auto off = juce::Point<float> (-kLx, -kLy) * ((M.lightShadow ? 0.4f : 0.35f) * lw);
    g.setColour ((M.lightShadow ? juce::Colours::white : juce::Colours::black).withAlpha ((juce::uint8) 0x8c));
    g.drawLine ({ pointer.getStart() + off, pointer.getEnd() + off }, (M.lightShadow ? 0.75f : 1.15f) * lw);
    g.setColour (P);
    g.drawLine (pointer, lw);
}
} // namespace nolvui
