/*
 * Computes a shaded glass picture pixel by pixel, keeps the last one, and strokes glowing lines
 * over it. draw() derives a pixel size and a key from its inputs and calls render() only when one
 * of them differs from what the cached picture was made with; otherwise it just paints the cache
 * again. strokeTrace() leaves the cache alone and works from a thinned copy of the path for its
 * wide passes. A trace has to be stroked after draw(), whose opaque pixels would cover it.
 */
#include "ui/toolkit/CrtFace.h"

#include <cmath>
#include <limits>
#include <optional>

namespace nolvui
{
namespace
{
// A negative coordinate wraps modulo 2^32, which is well defined and enough for mixing into a key.
juce::uint32 rounded (float v) noexcept { return (juce::uint32) juce::roundToInt (v); }

float distanceTo (const juce::Rectangle<float>& r, float px, float py) noexcept
{
    // At most one of the two differences is positive, so this is the gap outside the rectangle, or
    // 0 within its span. For x from 10 to 30 and px 34 it gives 4; with a dy of 3 the distance is
    // 5.
    const auto dx = juce::jmax (0.0f, r.getX() - px, px - r.getRight());
    const auto dy = juce::jmax (0.0f, r.getY() - py, py - r.getBottom());
    return std::sqrt (dx * dx + dy * dy);
}
} // namespace

juce::uint32 CrtFace::keyFor (juce::Colour top, juce::Colour bottom, float scale, float glow,
                              const juce::RectangleList<float>& exclusions)
{
    // Scale counts in hundredths and glow in thousandths, so scales 1.0 and 1.001 share a picture.
    juce::uint32 k = top.getARGB() ^ (bottom.getARGB() * 31u) ^ (rounded (scale * 100.0f) * 0x9e3779b1u)
                     ^ (rounded (glow * 1000.0f) * 0x9e37u);
    // Multiplying the running key before each rectangle makes their order count. Coordinates enter
    // as whole units.
    for (const auto& r : exclusions)
        k = (rounded (r.getX()) * 73856093u) ^ (k * 1000003u) ^ (rounded (r.getY()) * 19349663u)
            ^ (rounded (r.getWidth()) * 83492791u) ^ rounded (r.getHeight());
    return k;
}

juce::Image CrtFace::render (int W, int H, float s, juce::Rectangle<float> area, juce::Colour top,
                             juce::Colour bottom, float glow, const juce::RectangleList<float>& exclusions)
{
    // Left uncleared, because the loops below write every pixel.
    juce::Image image (juce::Image::ARGB, W, H, false);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    const bool fade = ! exclusions.isEmpty();
    for (int j = 0; j < H; ++j)
    {
        // Sampled at pixel centres: with H = 4 the rows lie at 0.125, 0.375, 0.625 and 0.875, so
        // the shading is symmetric about the middle.
        const auto t = ((float) j + 0.5f) / (float) H;
        const auto base = top.interpolatedWith (bottom, t);
        const float rb = base.getRed(), gb = base.getGreen(), bb = base.getBlue();
        const auto v = 2.0f * t - 1.0f;
        for (int i = 0; i < W; ++i)
        {
            const auto u = 2.0f * ((float) i + 0.5f) / (float) W - 1.0f;
            const auto r2 = u * u + v * v, r = std::sqrt (r2);
            const auto G = glow * 0.14f * std::exp (-1.7f * r2);
            // The rim darkens along a smooth curve from radius 0.7 outwards: shade is 1 up to
            // there, about 0.85 in the middle of an edge (r = 1) and 0.62 at the corners (r near
            // 1.41).
            const auto e = juce::jlimit (0.0f, 1.0f, (r - 0.7f) / 0.71f);
            const auto shade = 1.0f - 0.38f * e * e * (3.0f - 2.0f * e);
            float q = 1.0f;
            if (fade)
            {
                // The pixel centre goes back to the owner's coordinates, where the exclusions are
                // given.
                const auto px = area.getX() + ((float) i + 0.5f) / s, py = area.getY() + ((float) j + 0.5f) / s;
                auto d = std::numeric_limits<float>::max();
                for (const auto& x : exclusions)
                    d = juce::jmin (d, distanceTo (x, px, py));
                // q is 0 inside an exclusion, 0.5 at a distance of 3 and 1 from 6 on, with no
                // visible step at either end.
                const auto x = juce::jmin (d / 6.0f, 1.0f);
                q = x * x * (3.0f - 2.0f * x);
            }
            // Blends from the plain gradient to the lit value. The clamp matters on bright
            // colours: 250 plus a full red glow of 12.9 would not fit a byte.
            const auto channel = [q] (float b, float lit)
            { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (b + q * (lit - b))); };
            // Red gets most of the glow, which makes it warm. With alpha 255, premultiplied and
            // plain channels are the same.
            const juce::PixelARGB p (255, channel (rb, rb * shade + 92.0f * G), channel (gb, gb * shade + 24.0f * G),
                                     channel (bb, bb * shade + 16.0f * G));
            *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (i, j)) = p;
        }
    }
    return image;
}

void CrtFace::draw (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour top,
                    juce::Colour bottom, const juce::RectangleList<float>& exclusions)
{
    // The limits bound the picture's size; beyond them drawImage stretches it.
    const auto s = juce::jlimit (0.5f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto W = juce::jmax (1, juce::roundToInt (area.getWidth() * s));
    const auto H = juce::jmax (1, juce::roundToInt (area.getHeight() * s));
    const auto k = keyFor (top, bottom, s, glow, exclusions);
    // The size is compared apart from the key, which holds the scale but not the area's extent.
    if (! cache.isValid() || cacheW != W || cacheH != H || cacheKey != k)
    {
        cache = render (W, H, s, area, top, bottom, glow, exclusions);
        cacheW = W;
        cacheH = H;
        cacheKey = k;
    }

    juce::Graphics::ScopedSaveState state (g);
    juce::Path clip;
    clip.addRoundedRectangle (area, cornerRadius);
    g.reduceClipRegion (clip);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (cache, area, juce::RectanglePlacement::stretchToFit);
}

juce::Path CrtFace::thinnedForGlow (const juce::Path& path)
{
    juce::Path out;
    // The last vertex skipped in the current run, owed to the output until a later one replaces it
    // or flush() writes it.
    std::optional<juce::Point<float>> pending;
    int lines = 0;
    const auto flush = [&]
    {
        if (pending)
            out.lineTo (*pending);
        pending.reset();
    };
    for (juce::Path::Iterator it (path); it.next();)
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                // Must come before the new sub-path starts, or the old run's last vertex would be
                // joined to the new one.
                flush();
                out.startNewSubPath (it.x1, it.y1);
                lines = 0;
                break;
            case juce::Path::Iterator::lineTo:
                // Of seven segments the third and sixth are written at once, and the seventh by
                // the next flush. Curves do not restart the count.
                if (lines++ % 3 == 2)
                {
                    out.lineTo (it.x1, it.y1);
                    pending.reset();
                }
                else
                {
                    pending = juce::Point<float> (it.x1, it.y1);
                }
                break;
            case juce::Path::Iterator::quadraticTo:
                flush();
                out.lineTo (it.x2, it.y2);
                break;
            case juce::Path::Iterator::cubicTo:
                flush();
                out.lineTo (it.x3, it.y3);
                break;
            case juce::Path::Iterator::closePath:
                flush();
                out.closeSubPath();
                break;
        }
    }
    flush();
    return out;
}

void CrtFace::strokeTrace (juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                           const juce::PathStrokeType& stroke, const juce::RectangleList<float>& exclusions)
{
    const auto glowAlpha = [&] (float f)
    { return (juce::uint8) juce::jmin (255, juce::roundToInt ((float) colour.getAlpha() * f)); };
    {
        // This scope ends the exclusion clip before the line itself, which does run across the
        // exclusions.
        juce::Graphics::ScopedSaveState state (g);
        for (const auto& r : exclusions)
            g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom (
                juce::roundToInt (r.getX()), juce::roundToInt (r.getY()),
                juce::roundToInt (r.getRight()), juce::roundToInt (r.getBottom())));
        const auto thin = thinnedForGlow (path);
        if (! g.isClipEmpty() && ! thin.isEmpty())
        {
            // A stroke of 1.5 gets passes 6.6 and 3.45 wide. The fainter, wider one goes first, so
            // the glow builds up towards the line.
            const auto w = stroke.getStrokeThickness();
            g.setColour (colour.withAlpha (glowAlpha (0.09f)));
            g.strokePath (thin, juce::PathStrokeType (w * 4.4f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));
            g.setColour (colour.withAlpha (glowAlpha (0.2f)));
            g.strokePath (thin, juce::PathStrokeType (w * 2.3f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));
        }
    }
    // Set after the scope, since restoring the state also brings back the earlier colour.
    g.setColour (colour);
    if (! g.isClipEmpty() && ! path.isEmpty())
        g.strokePath (path, stroke);
}
} // namespace nolvui
