/*
 * Makes repeatable noise from integer hashes and uses it to paint metal, and also draws vignettes
 * and screws and loads typefaces. hash01 supplies the lattice values that valueNoise blends, and
 * brushedFill combines both to vary a colour's brightness. brushedFill and vignette change pixels
 * in place, while screw draws through the caller's Graphics. Faces.load must succeed before its
 * faces are passed to font.
 */
#include "tools/art/ArtKit.h"

#include <cmath>

namespace nolvart
{
float hash01 (int x, int y, uint32_t seed) noexcept
{
    // Unsigned arithmetic makes negative coordinates and overflowing products wrap in a defined
    // way. Changing a constant or shift changes the pictures drawn with this noise.
    uint32_t h = seed * 0x9e3779b9u ^ (uint32_t) x * 0x85ebca6bu ^ (uint32_t) y * 0xc2b2ae35u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // A float holds 24-bit integers exactly, so the low 24 bits convert without rounding, and both
    // 0 and 1 can occur.
    return (float) (h & 0xffffffu) / (float) 0xffffff;
}

float valueNoise (float x, float y, uint32_t seed) noexcept
{
    // floor, not a plain cast: -0.25 must fall in cell -1 with fraction 0.75, where a cast would
    // give cell 0 and a negative fraction.
    const auto x0 = (int) std::floor (x), y0 = (int) std::floor (y);
    auto fx = x - (float) x0, fy = y - (float) y0;
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    const auto a = hash01 (x0, y0, seed), b = hash01 (x0 + 1, y0, seed);
    const auto c = hash01 (x0, y0 + 1, seed), d = hash01 (x0 + 1, y0 + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

void brushedFill (juce::Image& image, juce::Rectangle<int> area, juce::Colour base,
                  float streak, float grain, uint32_t seed)
{
    area = area.getIntersection (image.getBounds());
    juce::Image::BitmapData data (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                  juce::Image::BitmapData::readWrite);
    for (int y = 0; y < area.getHeight(); ++y)
    {
        // Noise is sampled at image coordinates, not area ones, so the pattern stays put when the
        // area is moved or clipped.
        const auto gy = (float) (area.getY() + y);
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto gx = (float) (area.getX() + x);
            // Long horizontal streaks, two scales, plus a fine grain along the rows.
            const auto s = 0.65f * valueNoise (gx * 0.004f, gy * 0.45f, seed)
                         + 0.35f * valueNoise (gx * 0.02f, gy * 1.3f, seed + 7);
            // Both terms are centred on zero and doubled, so streak 0.05 with grain 0.05 varies
            // brightness by at most 10 %. Dividing x by 3 makes each grain three pixels long.
            const auto n = (s - 0.5f) * 2.0f * streak
                         + (hash01 ((int) gx / 3, (int) gy, seed + 13) - 0.5f) * 2.0f * grain;
            data.setPixelColour (x, y, base.withMultipliedBrightness (1.0f + n));
        }
    }
}

void vignette (juce::Image& image, float amount)
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto w = (float) image.getWidth(), h = (float) image.getHeight();
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto u = ((float) x + 0.5f) / w * 2.0f - 1.0f;
            const auto v = ((float) y + 0.5f) / h * 2.0f - 1.0f;
            // r is 1 in the corners and 0.5 at the middle of an edge; squared again below, amount
            // 0.4 darkens them by about 40 % and 10 %.
            const auto r = juce::jlimit (0.0f, 1.0f, (u * u + v * v) * 0.5f);
            const auto c = data.getPixelColour (x, y);
            data.setPixelColour (x, y, c.withMultipliedBrightness (1.0f - amount * r * r));
        }
}

void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle,
            juce::Colour metal)
{
    const auto box = [&] (float r, float dx = 0.0f, float dy = 0.0f)
    { return juce::Rectangle<float> (centre.x - r + dx, centre.y - r + dy, 2 * r, 2 * r); };

    // The offset shadow goes first so that the body covers all but its lower right rim.
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillEllipse (box (radius * 1.08f, radius * 0.12f, radius * 0.22f));
    juce::ColourGradient body (metal.brighter (0.6f), centre.x - radius, centre.y - radius,
                               metal.darker (0.7f), centre.x + radius, centre.y + radius, false);
    g.setGradientFill (body);
    g.fillEllipse (box (radius));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (box (radius), juce::jmax (1.0f, radius * 0.08f));
    const auto dx = std::cos (slotAngle) * radius * 0.78f, dy = std::sin (slotAngle) * radius * 0.78f;
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.drawLine (centre.x - dx, centre.y - dy, centre.x + dx, centre.y + dy, radius * 0.22f);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawLine (centre.x - dx + 0.7f, centre.y - dy + 1.2f, centre.x + dx + 0.7f, centre.y + dy + 1.2f,
                radius * 0.07f);
}

bool Faces::load (const juce::File& resourcesDir)
{
    const auto read = [] (const juce::File& f) -> juce::Typeface::Ptr
    {
        juce::MemoryBlock mb;
        if (! f.loadFileAsData (mb) || mb.getSize() < 12)
            return nullptr;
        auto face = juce::Typeface::createSystemTypefaceFor (mb.getData(), mb.getSize());
        return face != nullptr && face->getName().isNotEmpty() ? face : nullptr;
    };
    // All three files are tried even if one fails, so after a false return some faces may be set
    // and others null.
    semi = read (resourcesDir.getChildFile ("Jost600Semi.ttf"));
    medium = read (resourcesDir.getChildFile ("platform-fonts/Jost_500Medium.ttf"));
    bold = read (resourcesDir.getChildFile ("platform-fonts/Jost_700Bold.ttf"));
    return semi != nullptr && medium != nullptr && bold != nullptr;
}

juce::Font Faces::font (juce::Typeface::Ptr face, float height, float kerning) const
{
    juce::Font f (face);
    f.setHeight (height);
    // The kerning factor is a fraction of the font height: 0.06 at height 50 adds 3 units between
    // letters.
    f.setExtraKerningFactor (kerning);
    return f;
}
} // namespace nolvart
