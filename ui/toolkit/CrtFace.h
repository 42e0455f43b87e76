#pragma once
// The glass of the instrument's small screens: a picture computed per pixel (a vertical colour
// gradient, a warm glow in the middle, a darkened rim) and cached per screen, and glowing traces
// stroked over it. Each screen widget holds one by value. Message thread only (paint).
#include <juce_graphics/juce_graphics.h>

struct CrtFaceProbe;

namespace nolvui
{
class CrtFace
{
public:
    // Strength of the centre glow; 0 gives the plain shaded gradient.
    void setGlow (float strength) noexcept { glow = strength; }
    float glowStrength() const noexcept { return glow; }
    // Lets the cached picture go (it renders again on the next draw).
    void dropPicture() { cache = {}; }

    // Paints the glass filling area, clipped to a rectangle with rounded corners. Exclusions are
    // rectangles in the owner's coordinates (labels or buttons over the glass) where the picture
    // shows the plain gradient, fading to the full effect over 6 px.
    void draw (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour top,
               juce::Colour bottom, const juce::RectangleList<float>& exclusions);

    // Strokes path as a trace: two wide faint glow passes (kept off the exclusions) under the line.
    void strokeTrace (juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                      const juce::PathStrokeType& stroke, const juce::RectangleList<float>& exclusions);

    // The cache key for these inputs; the area's position is not part of it.
    static juce::uint32 keyFor (juce::Colour top, juce::Colour bottom, float scale, float glow,
                                const juce::RectangleList<float>& exclusions);
    // The copy of a path the glow passes stroke: curves become lines to their end points, and of
    // each run of straight segments only every third vertex and the run's last are kept.
    static juce::Path thinnedForGlow (const juce::Path& path);
    // The picture itself, W x H pixels for an area at the given physical scale.
    static juce::Image render (int W, int H, float scale, juce::Rectangle<float> area, juce::Colour top,
                               juce::Colour bottom, float glow, const juce::RectangleList<float>& exclusions);

private:
    friend struct ::CrtFaceProbe;   // tests read the cached picture and its key

    float glow = 1.0f;             // strength of the centre glow; 0 gives the plain shaded gradient
    juce::Image cache;             // the last rendered picture, opaque ARGB
    int cacheW = 0, cacheH = 0;    // its size in physical pixels
    juce::uint32 cacheKey = 0;     // what it was rendered with (colours, scale, glow, exclusions)
};
} // namespace nolvui
