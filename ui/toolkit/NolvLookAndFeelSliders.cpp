// The look-and-feel's sliders: seven knob looks chosen by component properties, the cream panel fader
// and the value pop-up's font.
#include <cmath>

#include "ui/toolkit/FxArt.h"
#include "ui/toolkit/FxKnobPainter.h"
#include "ui/toolkit/NolvLookAndFeel.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PropertyNames.h"
#include "ui/toolkit/ValueMeter.h"

namespace nolvui
{
namespace
{
// Unit vector for a rotary angle, which counts clockwise from twelve o'clock with y pointing down:
// 0 gives (0, -1), a quarter turn gives (1, 0).
juce::Point<float> u (float a) { return { std::sin (a), -std::cos (a) }; }

// The square around a circle, as the ellipse calls want it: centre (10, 10) and radius 4 give a
// corner at (6, 6) and sides of 8.
juce::Rectangle<float> circle (juce::Point<float> c, float r) { return { c.x - r, c.y - r, 2 * r, 2 * r }; }

// Halves go away from zero, so 2.5 gives 3, where rounding to even would give 2.
int roundAway (double v) { return (int) std::lround (v); }

// The fallback serves only a missing property; one that is present is converted, whatever it
// holds.
double number (const juce::NamedValueSet& p, const char* key, double fallback)
{
    const auto* v = p.getVarPointer (key);
    return v != nullptr ? (double) *v : fallback;
}

// The rounded caps reach half the width beyond both end points.
void strokeLine (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float width)
{
    juce::Path p;
    p.startNewSubPath (a);
    p.lineTo (b);
    g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The five waveform icons (saw, square, triangle, sine, pulse), centred on the origin.
juce::Path waveIcon (int i)
{
    juce::Path p;
    switch (i)
    {
        case 0: p.startNewSubPath (-4.2f, 2.6f); p.lineTo (2.31f, -2.6f); p.lineTo (2.31f, 2.6f); break;
        case 1: p.startNewSubPath (-4.2f, 2.6f); p.lineTo (-4.2f, -2.6f); p.lineTo (0, -2.6f); p.lineTo (0, 2.6f);
                p.lineTo (4.2f, 2.6f); p.lineTo (4.2f, -2.6f); break;
        case 2: p.startNewSubPath (-4.2f, 2.6f); p.lineTo (0, -2.6f); p.lineTo (4.2f, 2.6f); break;
        // A quadratic curve rises to half its control point's height, so 5.72 gives peaks of 2.86,
        // close to the 2.6 of the other shapes.
        case 3: p.startNewSubPath (-4.2f, 0); p.quadraticTo (-2.1f, -5.72f, 0, 0); p.quadraticTo (2.1f, 5.72f, 4.2f, 0); break;
        default: p.startNewSubPath (-4.2f, 2.6f); p.lineTo (-4.2f, -2.6f); p.lineTo (-1.47f, -2.6f); p.lineTo (-1.47f, 2.6f);
                 p.lineTo (4.2f, 2.6f); break;
    }
    return p;
}

void waveIcons (juce::Graphics& g, juce::Point<float> c, float R, float start, float end, float pos, bool panel)
{
    // Five choices share the range 0 to 1, each tied to its nearest quarter: 0.6 gives 2.4 and so
    // icon 2, 0.7 gives 2.8 and so icon 3.
    const int sel = roundAway (pos * 4.0);
    for (int i = 0; i < 5; ++i)
    {
        // The icons are spread over the same angles the pointer sweeps, so at position i / 4 the
        // pointer aims straight at icon i.
        const auto p = c + u (start + (float) i * (end - start) / 4.0f) * (0.8f * R);
        const bool on = i == sel;
        if (panel)
            g.setColour (on ? kPanelHeaderInk : kPanelCaptionInk.withAlpha ((juce::uint8) 0x6b));
        else
            g.setColour (juce::Colour (on ? 0xffff3050 : 0xff6e2018));
        const auto width = panel && on ? 1.4f : 1.1f;
        // The icons are moved but not scaled, so they keep their size on a knob of any radius.
        g.strokePath (waveIcon (i), juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      juce::AffineTransform::translation (p));
    }
}

// Painted from back to front: shadow, skirt, grooves, highlight, rim, and last the turning knob.
// Only that last part depends on the angle.
void largePanelKnob (juce::Graphics& g, juce::Point<float> c, float R, float a, bool ne)
{
    const auto rr = 0.9f * R;
    const auto sc = c + juce::Point<float> (0.06f * rr, 0.09f * rr);
    // The shadow is moved to the lower right and fades to nothing at its own edge. The skirt hides
    // its middle, so only the part that sticks out is seen.
    juce::ColourGradient shadow (juce::Colour (0x99000000), sc.x, sc.y, juce::Colour (0x00000000), sc.x + 1.04f * rr, sc.y, true);
    shadow.addColour (0.84, juce::Colour (0x5c000000));
    g.setGradientFill (shadow);
    g.fillEllipse (circle (sc, 1.04f * rr));

    // The two factors form a unit vector, so the gradient runs right across the skirt from the
    // upper left rim to the lower right rim.
    const auto lit = c + juce::Point<float> (-0.6442177f, -0.7648422f) * rr, away = c + juce::Point<float> (0.6442177f, 0.7648422f) * rr;
    juce::ColourGradient skirt (juce::Colour (0xffe9e7e1), lit.x, lit.y, juce::Colour (0xff3c3b38), away.x, away.y, false);
    skirt.addColour (0.5, juce::Colour (0xff9a9893));
    g.setGradientFill (skirt);
    g.fillEllipse (circle (c, rr));

    // Line widths grow with the knob but never fall below their base size: rr of 120 doubles them,
    // 60 or less leaves them at 1.
    const auto s = juce::jmax (rr / 60.0f, 1.0f);
    g.setColour (juce::Colour (0x38000000));
    for (const float f : { 0.965f, 0.935f, 0.905f })
        g.drawEllipse (circle (c, f * rr), 0.6f * s);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x73));
    strokeArc (g, c, rr - 0.6f * s, -1.8f, 0.4f, s, juce::PathStrokeType::rounded);
    g.setColour (juce::Colour (0xff15110c));
    // Half the line width is taken off the radius so that the outline's outer edge ends exactly at
    // rr.
    g.drawEllipse (circle (c, rr - s / 2), s);
    drawFxKnob (g, c, 1.72f * rr, a, 5, true, ne);
}

void defaultKnob (juce::Graphics& g, juce::Point<float> c, float R, float start, float end, float a)
{
    // The arc is at least 3 wide, which small knobs need to stay readable. Its outer edge can then
    // pass R, but by less than the 2 pixels that drawRotarySlider keeps free around R.
    const auto tr = 0.92f * R, tw = juce::jmax (0.135f * R, 3.0f);
    const auto arc = [&] (float to, juce::Colour colour)
    {
        juce::Path p;
        p.addCentredArc (c.x, c.y, tr, tr, 0.0f, start, to, true);
        g.setColour (colour);
        g.strokePath (p, juce::PathStrokeType (tw, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // The faint arc over the whole range goes first, and the value's arc then covers it from the
    // start up to the current angle.
    arc (end, juce::Colour (0x299e1f14));
    arc (a, kRed);
    g.setColour (kBodyDk);
    g.fillEllipse (circle (c, 0.72f * R));
    g.setColour (juce::Colour (0x809e1f14));
    g.drawEllipse (circle (c, 0.72f * R), juce::jmax (0.035f * R, 1.0f));
    g.setColour (kInner);
    g.fillEllipse (circle (c, 0.56f * R));
    g.setColour (juce::Colour (0x339e1f14));
    g.drawEllipse (circle (c, 0.56f * R), 0.6f);
    g.setColour (kRed);
    // The pointer runs past the inner face (0.56 R) and ends within the dark body (0.72 R).
    g.drawLine ({ c, c + u (a) * (0.62f * R) }, juce::jmax (0.06f * R, 1.8f));
    g.fillEllipse (circle (c, juce::jmax (0.075f * R, 1.8f)));
}

// Kept to less than half of R because waveIcons places its icons at 0.8 R, and a larger body would
// run into them.
void plainWaveKnob (juce::Graphics& g, juce::Point<float> c, float R, float a)
{
    g.setColour (kBodyDk);
    g.fillEllipse (circle (c, 0.46f * R));
    g.setColour (juce::Colour (0x809e1f14));
    g.drawEllipse (circle (c, 0.46f * R), 1.0f);
    g.setColour (kInner);
    g.fillEllipse (circle (c, 0.34f * R));
    g.setColour (kRed);
    g.drawLine ({ c, c + u (a) * (0.391f * R) }, 1.8f);
    g.fillEllipse (circle (c, 1.8f));
}

// A knob picture turned to a step of its range, n x n pixels.
juce::Image renderArtFrame (const juce::Image& art, const FxArt::KnobInfo& info, const FxArt::FrameKey& key)
{
    const int n = key.size;
    // Starts out fully transparent, and what no drawing step covers stays so. bitmapKnob relies on
    // this when it uses the frame's alpha for the shadow and as a clip.
    juce::Image image (juce::Image::ARGB, n, n, true);
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The scale is the share of the picture taken up by the turning face: 100 pixels at a scale of
    // 0.8 give a face radius of 40.
    const auto half = (float) n / 2.0f, r0 = info.scale * half;
    const auto aw = (float) art.getWidth(), ah = (float) art.getHeight();
    if (info.artMargin)
    {
        // The art's outer part stays put around the turning face.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path ring;
        ring.addRectangle (0.0f, 0.0f, (float) n, (float) n);
        // The hole is 0.75 pixels smaller than the face, so the still ring reaches under the
        // face's soft edge and no gap shows between them.
        ring.addEllipse (circle ({ half, half }, r0 - 0.75f));
        // With the even-odd rule the ellipse cuts a hole into the rectangle; with the non-zero
        // rule it could be filled too.
        ring.setUsingNonZeroWinding (false);
        g.reduceClipRegion (ring);
        g.drawImageTransformed (art, juce::AffineTransform::scale ((float) n / aw, (float) n / ah));
    }
    juce::Graphics::ScopedSaveState state (g);
    juce::Path face;
    face.addEllipse (circle ({ half, half }, r0));
    g.reduceClipRegion (face);
    // Step 0 is the start angle and step 127 exactly the end angle.
    const auto theta = key.startAngle + (key.endAngle - key.startAngle) * (float) key.step / 127.0f;
    // The order matters: the picture's centre is moved to the origin before turning, and only then
    // scaled and moved into place. Turned earlier, it would swing around its corner.
    g.drawImageTransformed (art, juce::AffineTransform::translation (-aw / 2, -ah / 2)
                                     .rotated (theta)
                                     .scaled ((float) n / aw)
                                     .translated (half, half));
    return image;
}

// A unit's knob drawn from its picture.
void bitmapKnob (juce::Graphics& g, const juce::Image& art, int unit, bool main, const juce::NamedValueSet& p, int x, int y,
                 int width, float pos, float start, float end, float a, float intensity)
{
    const auto info = FxArt::knobInfo (unit, main);
    const auto look = nolvfx::descriptionOf (unit).look;
    // Cut to whole pixels, so 2.7 counts as 2.
    const auto pad = (float) (int) number (p, props::fxPad, 0.0);
    const auto side = (float) width - 2.0f * pad;
    // The face is to fill the given side, so the whole picture is larger: a side of 40 at a scale
    // of 0.8 gives 50. The floor of 0.1 prevents a division by zero.
    const auto artSize = side / juce::jmax (info.scale, 0.1f);
    const auto physical = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    // The size is in physical pixels, so 50 on a display scaled by 2 asks for 100. The key must
    // hold everything the picture depends on: unit and main determine art and info, and the rest
    // is size, angles and step. A new input to renderArtFrame belongs in the key as well.
    const FxArt::FrameKey key { unit, main, juce::jlimit (16, 512, roundAway (artSize * physical)), start, end,
                                juce::jlimit (0, 127, roundAway (127.0 * pos)) };
    const auto frame = FxArt::get().frame (key, [&] { return renderArtFrame (art, info, key); });
    if (! frame.isValid())
        return;

    // The centre's height comes from the width too, so the knob sits at the top of its area and
    // any height left over stays below it.
    const juce::Point<float> k ((float) x + pad + side / 2, (float) y + pad + side / 2);
    const auto x0 = k.x - artSize / 2, y0 = k.y - artSize / 2;
    // The meter is drawn in two layers with the knob between them: this one lies beneath, and the
    // one at the end goes on top of the picture.
    drawValueMeter (g, k, side, start, end, pos, look, MeterLayer::under, intensity);
    castOntoMeter (g, k, side, look);

    {
        juce::Graphics::ScopedSaveState state (g);
        // Moves the origin for the shadow only; the saved state puts it back, as the later steps
        // use the slider's own coordinates.
        g.setOrigin ({ (int) x0 + 1, (int) y0 + 2 });
        const int n = (int) artSize;
        if (n > 0)
        {
            // The shadow is made from the frame's outline redrawn at logical size. An image needs
            // at least one pixel per side, hence the test before it.
            juce::Image shape (juce::Image::ARGB, n, n, true);
            {
                juce::Graphics sg (shape);
                sg.drawImage (frame, shape.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
            }
            juce::DropShadow (juce::Colour (0x8c000000), 5, { 0, 1 }).drawForImage (g, shape);
        }
    }

    // Brings the frame from physical pixels back to logical size: 100 pixels for a size of 50 give
    // a factor of 0.5.
    const auto place = juce::AffineTransform::scale (artSize / (float) frame.getWidth(), artSize / (float) frame.getHeight())
                           .translated (x0, y0);
    // Images are drawn with the opacity of the current colour, so what the earlier steps left set
    // would make the knob see-through.
    g.setOpacity (1.0f);
    g.drawImageTransformed (frame, place);

    if (! main)
    {
        // The pointer uses the exact angle, not the picture's nearest step. With a side of 40 it
        // runs from 5.6 to 18.2 out of a radius of 20.
        const auto from = k + u (a) * (0.14f * side), to = k + u (a) * (0.455f * side);
        const auto thick = juce::jmax (0.055f * side, 1.4f);
        g.setColour (juce::Colour (0x59000000));
        g.drawLine ({ from + juce::Point<float> (0.7f, 0.7f), to + juce::Point<float> (0.7f, 0.7f) }, thick);
        g.setColour (juce::Colour (0xffeee0c4));
        g.drawLine ({ from, to }, thick);
    }

    juce::Graphics::ScopedSaveState state (g);
    // Clips to the frame's alpha, so the upper meter layer shows only on the knob itself. One
    // factor serves both directions because frames are square.
    g.reduceClipRegion (frame, juce::AffineTransform::scale (artSize / (float) frame.getWidth()).translated (x0, y0));
    drawValueMeter (g, k, side, start, end, pos, look, MeterLayer::over, intensity);
}

// A knob drawn in one of the toolkit's looks (its material and value meter).
void vectorKnob (juce::Graphics& g, const juce::NamedValueSet& p, int x, int y, int width, int look, bool main,
                 float pos, float start, float end, float a, float intensity)
{
    // Without properties a width of 60 gives a face of 50 with its axis 30 below the top, which
    // leaves 5 free on each side.
    const auto face = (float) number (p, props::fxFace, (double) width / 1.2);
    const auto axis = (float) number (p, props::fxAxisTop, 0.6 * face);
    const juce::Point<float> k ((float) x + (float) width / 2.0f, (float) y + axis);
    drawValueMeter (g, k, face, start, end, pos, look, MeterLayer::under, intensity);
    castOntoMeter (g, k, face, look);
    drawFxKnob (g, k, face, a, look, main, false);
    juce::Graphics::ScopedSaveState state (g);
    juce::Path clip;
    // The same layering as in bitmapKnob, but here the upper meter layer is held in by a plain
    // circle the size of the face.
    clip.addEllipse (circle (k, face / 2));
    g.reduceClipRegion (clip);
    drawValueMeter (g, k, face, start, end, pos, look, MeterLayer::over, intensity);
}
} // namespace

// Tries the looks in a fixed order: a unit's own knob first, then the panel roles, then the plain
// wave knob, and the default knob when nothing else applies.
void NolvLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos, float start,
                                        float end, juce::Slider& slider)
{
    const auto& p = slider.getProperties();
    const bool ne = p.contains (props::noEffect) && (bool) p[props::noEffect];
    // Dims the value meters of the unit knobs; the panel looks are handed the flag itself instead.
    const auto intensity = ne ? 0.3f : 1.0f;
    const juce::Point<float> c ((float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f);
    const auto a = start + pos * (end - start);
    // Taken from the shorter side less a margin of 2: an area of 60 x 40 gives 18.
    const auto R = (float) juce::jmin (width, height) / 2.0f - 2.0f;

    if (p.contains (props::fxArt))
    {
        // One number carries both unit and size: twice the unit, plus 1 for a small knob. So 7 is
        // the small knob of unit 3.
        const int v = (int) p[props::fxArt];
        // Clamped before use, as the number also indexes the picture arrays below.
        const int unit = nolvfx::clampedUnit (v / 2);
        const bool main = v % 2 == 0;
        const auto& description = nolvfx::descriptionOf (unit);
        if (description.knobPictures != nullptr)
        {
            auto& art = FxArt::get();
            const auto& image = main ? art.knobMain()[unit] : art.knobSmall()[unit];
            if (image.isValid())
                return bitmapKnob (g, image, unit, main, p, x, y, width, pos, start, end, a, intensity);
            // Without its pictures a unit's knob falls back to the panel looks below.
        }
        else
        {
            return vectorKnob (g, p, x, y, width, description.look, main, pos, start, end, a, intensity);
        }
    }

    // -1 stands for no role and fails every role test below.
    const int role = p.contains (props::panelRole) ? (int) p[props::panelRole] : -1;
    const bool wave = p.contains (props::waveIcons) && (bool) p[props::waveIcons];
    // Must come before the single role tests, which would otherwise draw the knob without its
    // icons.
    if (role >= 0 && wave)
    {
        waveIcons (g, c, R, start, end, pos, true);
        drawFxKnob (g, c, R, a, 6, false, false);
    }
    else if (role == 0)
        largePanelKnob (g, c, R, a, ne);
    else if (role == 1)
        drawFxKnob (g, c, 1.68f * R, a, 6, R >= 17.0f, ne);
    else if (role >= 2)
        drawFxKnob (g, c, 1.4f * R, a, 7, R >= 17.0f, ne);
    else if (wave)
    {
        waveIcons (g, c, R, start, end, pos, false);
        plainWaveKnob (g, c, R, a);
    }
    else
        defaultKnob (g, c, R, start, end, a);
}

void NolvLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                        juce::Slider& slider)
{
    // Any other slider, including a horizontal one that carries the property, goes to the base
    // look.
    if (! slider.getProperties().contains (props::panelSlider) || style != juce::Slider::LinearVertical)
        return juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                                       style, slider);

    // A quarter of the width up to 6: a width of 20 gives 5, and from 24 on it stays at 6.
    const auto tw = juce::jmin (0.25f * (float) width, 6.0f);
    const auto cx = (float) x + (float) width / 2.0f, top = (float) y, bottom = (float) (y + height);
    const auto r = (float) getSliderThumbRadius (slider) / 2.0f + 0.5f;
    // Unlike the rotary position, this is a pixel coordinate, the height of the thumb's centre,
    // and not a share of the range.
    const auto p = sliderPos;

    g.setColour (juce::Colour (0xc7000000));
    strokeLine (g, { cx, bottom }, { cx, top }, tw + 1.6f);
    g.setColour (juce::Colour (0x1ff1e5c9));
    strokeLine (g, { cx + tw / 2 + 0.6f, bottom }, { cx + tw / 2 + 0.6f, top }, 0.8f);
    // The value line always runs from the bottom of the track to the thumb.
    g.setColour (juce::Colour (0xffe8465c));
    // Narrower than the track, so a dark border remains on both sides.
    strokeLine (g, { cx, bottom }, { cx, p }, 0.62f * tw);

    g.setColour (juce::Colour (0x8c000000));
    g.fillEllipse (circle ({ cx + 0.7f, p + 1.2f }, r));
    juce::ColourGradient thumb (juce::Colour (0xfffaf2df), cx - 0.6442177f * r, p - 0.7648422f * r,
                                juce::Colour (0xff8a7756), cx + 0.6442177f * r, p + 0.7648422f * r, false);
    thumb.addColour (0.5, juce::Colour (0xffdccaa5));
    g.setGradientFill (thumb);
    g.fillEllipse (circle ({ cx, p }, r));
    g.setColour (juce::Colour (0xff2a1d10));
    // The diameter is reduced by the line width so that the outline ends at the thumb's edge: r of
    // 5.5 gives 10.2, and half the line brings it back to 5.5.
    const auto d = juce::jmax (0.0f, 2 * r - 0.8f);
    g.drawEllipse (cx - d / 2, p - d / 2, d, d, 0.8f);
    g.setColour (juce::Colour (0xffa8122b));
    g.drawLine (cx - 0.55f * r, p, cx + 0.55f * r, p, 1.4f);
}

juce::Font NolvLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    // Equal digit widths keep the text from shifting as the value changes.
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.5f, juce::Font::bold);
}
} // namespace nolvui
