/*
 * Draws a glowing arc and its groove from two cached pictures. drawValueMeter turns its inputs
 * into a quantised key and asks the shared cache; on a miss the cache calls back into
 * renderMeterLayers, which works out both layers in one pass over the pixels. meterRing gives the
 * same geometry to the renderer, the picture's size and the shadow of castOntoMeter, so the three
 * stay aligned. The cache takes no lock.
 */
#include "ui/toolkit/ValueMeter.h"

#include <cmath>

namespace nolvui
{
namespace
{
constexpr double kTwoPi = 6.283185307179586;

int roundAway (double v) noexcept { return (int) std::lround (v); }

// A float in 0..1 as a byte: 0 at or below 0, 255 at or above 1, else rounded.
juce::uint8 toByte (double v) noexcept
{
    return v <= 0.0 ? 0 : v >= 1.0 ? 255 : (juce::uint8) std::lround (v * 255.0);
}

juce::uint32 premultiplied (juce::uint8 r, juce::uint8 g, juce::uint8 b, juce::uint8 a) noexcept
{
    // The renderer writes raw pixels into ARGB images, which hold premultiplied colour, so the
    // multiplication has to happen here.
    juce::PixelARGB p (a, r, g, b);
    p.premultiply();
    return p.getNativeARGB();
}

double sq (double x) noexcept { return x * x; }
} // namespace

juce::Colour meterColour (int style)
{
    switch (juce::jmax (0, style))
    {
        case 0: return juce::Colour (0xfff2b866);
        case 1: return juce::Colour (0xff4a9cf0);
        case 2: return juce::Colour (0xffffa047);
        case 3: return juce::Colour (0xff62d6a6);
        default: return juce::Colour (0xffff4a46);
    }
}

MeterRing meterRing (float D, int style)
{
    if (style == 2)
    {
        // The width stays within 2.2 to 3, and adding half of it keeps the inner edge 2 px outside
        // 0.502 D: D = 60 gives radius 30.12 + 2 + 1.1 = 33.22.
        const auto w = 0.02f * D < 2.2f ? 2.2f : juce::jmin (3.0f, 0.02f * D);
        return { 0.502f * D + 2.0f + 0.5f * w, w };
    }
    return { 0.545f * D, juce::jmax (0.03f * D, 2.0f) };
}

MeterLayers renderMeterLayers (int N, float S, float D, float startAngle, float endAngle, float value, int style,
                               float intensity)
{
    MeterLayers out { juce::Image (juce::Image::ARGB, N, N, true), juce::Image (juce::Image::ARGB, N, N, true) };
    const auto ring = meterRing (D, style);
    const double R = ring.radius, w = ring.width, s = S;
    const double start = startAngle, end = endAngle, v = value;
    const double vc = juce::jlimit (0.0, 1.0, v), kc = juce::jlimit (0.0, 1.0, (double) intensity);
    const double aV = start + vc * (end - start), sigma = aV - start;
    // This uses the unclamped value: at or below 0 the arc keeps 12 % strength, and it is full
    // from 0.05 on. A value of 0.025 gives 0.12 + 0.88 * 0.5 = 0.56.
    const double presence = kc * (v < 0.0 ? 0.12 : 0.12 + 0.88 * juce::jmin (1.0, v / 0.05));
    const double arcLength = sigma * R;
    const double haloK = style == 1 ? 0.6 : 1.0, trackAlpha = style == 1 ? 0.84 : 0.66;
    const auto colour = meterColour (style);
    const double cc[3] = { colour.getRed() / 255.0, colour.getGreen() / 255.0, colour.getBlue() / 255.0 };
    const juce::uint8 hot[3] = { toByte (cc[0] + 0.15 * (1 - cc[0])), toByte (cc[1] + 0.15 * (1 - cc[1])),
                                 toByte (cc[2] + 0.15 * (1 - cc[2])) };
    const double groove[3] = { 0.02, 0.015, 0.01 }, edge[3] = { 1.0, 0.97, 0.92 };
    const double half = N / (2.0 * s);

    juce::Image::BitmapData under (out.under, juce::Image::BitmapData::writeOnly);
    juce::Image::BitmapData over (out.over, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
        {
            const double dx = (x + 0.5) / s - half, dy = (y + 0.5) / s - half;
            const double d = std::sqrt (dx * dx + dy * dy), dr = d - R;
            // The 4.4 widths match the margin drawValueMeter gives the picture. Skipping the
            // centre keeps d, a divisor below, away from 0; skipped pixels stay transparent
            // because the images start cleared.
            if (d < 0.5 || std::abs (dr) > 4.4 * w)
                continue;

            // The angle is 0 at the top and grows clockwise, since y runs down: a pixel straight
            // to the right gets pi / 2.
            const double theta = std::atan2 (dx, -dy);
            // fmod keeps its input's sign, so a turn is added and the remainder taken again to
            // land in 0 to 2 pi.
            const double rel = std::fmod (std::fmod (theta - start, kTwoPi) + kTwoPi, kTwoPi);
            const double th = start + rel, back = start + kTwoPi - th;

            // t is the place along the lit arc, tipDist the length to its tip, outDist the length
            // beyond the arc. A pixel outside takes the values of the nearer end, so the glow
            // fades out round both ends.
            double t, tipDist, outDist;
            if (th <= aV)
            {
                t = sigma > 0.0 ? (th - start) / sigma : 1.0;
                tipDist = (aV - th) * R;
                outDist = 0.0;
            }
            else
            {
                const double past = (th - aV) * R, backD = back * R;
                outDist = juce::jmin (past, backD);
                t = past < backD ? 1.0 : 0.0;
                tipDist = backD > past ? 0.0 : arcLength;
            }

            // At full presence the brightness climbs from about 0.5 at the start of a long arc to
            // 0.5 + 0.55 + 0.95 = 2 at the tip.
            const double I = presence * (0.5 + 0.55 * std::pow (t, 1.6) + 0.95 * std::exp (-sq (tipDist / (2.6 * w))));
            const double core = std::exp (-sq (outDist / (0.6 * w))) * std::exp (-sq (dr / (0.5 * w)));
            const double halo = 0.24 * std::exp (-sq (outDist / (1.8 * w))) * std::exp (-sq (dr / (1.5 * w))) * haloK;
            const double A = (core + halo) * I;

            const double trackOut = th <= end ? 0.0 : juce::jmin (back, th - end) * R;
            const double et = std::exp (-sq (trackOut / (0.5 * w)));
            // The fourth power gives the groove a flat floor and steep walls: about 0.79 of full
            // depth half a width from the centre line, 0.02 at one width.
            const double trackA = et * std::exp (-sq (sq (dr / (0.72 * w)))) * trackAlpha;

            // nl is positive towards the upper left, so the highlight falls on the inner rim there
            // and on the outer rim at the lower right. castOntoMeter shifts its shadow along the
            // same line.
            const double nl = (-0.64421767 * dx - 0.764842212 * dy) / d;
            const double H = 0.2 * et * (std::exp (-sq ((dr - 0.72 * w) / (0.24 * w))) * juce::jmax (-nl, 0.0)
                                         + std::exp (-sq ((dr + 0.72 * w) / (0.24 * w))) * juce::jmax (nl, 0.0));

            const double a1 = H + trackA * (1 - H);
            const double lightA = 1 - std::exp (-2.2 * A);
            const double aU = a1 * (1 - lightA) + lightA;
            if (aU > 0.002)
            {
                // White mixes in once I * core passes 0.95, up to one half: at the tip 0.7 * 1.05
                // = 0.735 is cut to 0.5.
                const double wh = juce::jmax (0.0, juce::jmin (0.5, 0.7 * (I * core - 0.95))) + (style == 1 ? 0.2 * core : 0.0);
                juce::uint8 ch[3];
                // The sum is already weighted by coverage; dividing by aU restores the plain
                // colour that premultiplied() expects, and the threshold above keeps the divisor
                // off 0.
                for (int j = 0; j < 3; ++j)
                    ch[j] = toByte (((cc[j] + (1 - cc[j]) * wh) * lightA + (1 - lightA) * (H * edge[j] + (1 - H) * trackA * groove[j])) / aU);
                const auto alpha = aU >= 1.0 ? (juce::uint8) 255 : (juce::uint8) std::lround (255.0 * aU);
                *reinterpret_cast<juce::uint32*> (under.getPixelPointer (x, y)) = premultiplied (ch[0], ch[1], ch[2], alpha);
            }

            if (dr < 0.0)
            {
                const double o = 0.55 * I * std::exp (-sq (outDist / (2 * w))) * std::exp (-sq (dr / (2.3 * w)));
                const double aO = 1 - std::exp (-1.5 * o);
                if (aO > 0.002)
                    *reinterpret_cast<juce::uint32*> (over.getPixelPointer (x, y)) =
                        premultiplied (hot[0], hot[1], hot[2], toByte (aO));
            }
        }
    return out;
}

MeterCache::Key MeterCache::keyFor (float D, float startAngle, float endAngle, float value, int style, float intensity,
                                    float scale)
{
    // Inputs closer than a step can share one picture: a diameter of 60.1 gives 240, as 60 does,
    // and a value of 0.5 gives 128.
    return { style, roundAway (4.0 * D), roundAway (255.0 * value), roundAway (4.0 * scale), roundAway (1000.0 * startAngle),
             roundAway (1000.0 * endAngle), roundAway (255.0 * intensity) };
}

MeterCache::Entry MeterCache::lookup (const Key& key, const std::function<Entry()>& render)
{
    const auto now = ++clock;
    for (auto& e : entries)
        if (e.key == key)
        {
            e.lastUse = now;
            return e;
        }

    // Two layers of 4 bytes a pixel: a side of 200 px takes 320000 bytes, so about 104 such
    // entries fit the budget.
    const auto bytes = [] (const Entry& e) -> juce::int64
    { return e.under.isValid() ? (juce::int64) e.under.getWidth() * e.under.getHeight() * 8 : 0; };
    juce::int64 total = 0;
    for (const auto& e : entries)
        total += bytes (e);
    // Only a miss evicts, and the entry about to be added is not counted, so the total can pass
    // the budget by that one entry.
    while (total > kBudgetBytes && ! entries.empty())
    {
        auto oldest = entries.begin();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        total -= bytes (*oldest);
        entries.erase (oldest);
    }

    // Without a render function an empty entry is stored, and later lookups of the key find it.
    auto entry = render != nullptr ? render() : Entry {};
    entry.key = key;
    entry.lastUse = now;
    entries.push_back (entry);
    return entry;
}

MeterCache& meterCache()
{
    static MeterCache cache;
    return cache;
}

void drawValueMeter (juce::Graphics& g, juce::Point<float> centre, float D, float startAngle, float endAngle, float value,
                     int style, MeterLayer layer, float intensity)
{
    // Above a scale of 2 the picture is stretched instead of rendered larger, which limits its
    // memory.
    const auto S = juce::jlimit (1.0f, 2.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto key = MeterCache::keyFor (D, startAngle, endAngle, value, style, intensity, S);
    const auto entry = meterCache().lookup (key, [&]
    {
        const auto ring = meterRing (D, style);
        // D = 100 in style 0 at scale 1 needs 2 * (54.5 + 13.2) = 135.4, so 136 pixels.
        const auto N = juce::jmax (8, (int) std::ceil (2.0f * (ring.radius + 4.4f * ring.width) * S));
        // The picture is made from the quantised value and intensity, so that every input that
        // shares the key shares the same picture.
        auto layers = renderMeterLayers (N, S, D, startAngle, endAngle, (float) key.valueKey / 255.0f, style,
                                         (float) key.intensityKey / 255.0f);
        return MeterCache::Entry { key, layers.under, layers.over, (float) N / S, 0 };
    });

    const auto& image = layer == MeterLayer::under ? entry.under : entry.over;
    if (! image.isValid() || g.isClipEmpty())
        return;
    // drawImage applies the context's current opacity, so a translucent colour set earlier would
    // fade the meter.
    g.setOpacity (1.0f);
    g.drawImage (image, juce::Rectangle<float> (entry.size, entry.size).withCentre (centre),
                 juce::RectanglePlacement::stretchToFit);
}

void castOntoMeter (juce::Graphics& g, juce::Point<float> centre, float D, int style)
{
    const auto ring = meterRing (D, style);
    const auto c = centre + juce::Point<float> (0.6442177f, 0.7648422f) * (1.6f * ring.width);
    const auto rr = ring.radius + 1.2f * ring.width;
    juce::ColourGradient shadow (juce::Colour (0x6b000000), c.x, c.y, juce::Colour (0x00000000), c.x + rr, c.y, true);
    // The shadow is at full strength up to 1.5 widths inside the centre line and gone 1.2 widths
    // outside: D = 100 in style 0 puts this stop at 50 / 58.1 = 0.86. The limit covers tiny knobs,
    // where the difference turns negative.
    shadow.addColour (juce::jlimit (0.0, 1.0, (double) ((ring.radius - 1.5f * ring.width) / rr)), juce::Colour (0x6b000000));
    g.setGradientFill (shadow);
    g.fillEllipse (c.x - rr, c.y - rr, 2 * rr, 2 * rr);
}
} // namespace nolvui
