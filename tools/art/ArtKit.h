#pragma once
// Small drawing kit shared by the picture generator: deterministic noise, brushed-metal fills,
// screws and text in the embedded face. Everything is a pure function of its arguments, so the
// generator writes the same pictures on every run.
#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace nolvart
{
// A repeatable pseudo-random value in 0..1 for integer coordinates and a seed.
float hash01 (int x, int y, uint32_t seed) noexcept;

// Smooth value noise in 0..1 (bilinear over hashed lattice points with a smoothstep).
float valueNoise (float x, float y, uint32_t seed) noexcept;

// Fills the area with a base colour modulated by horizontal brushing streaks and fine grain.
// streak and grain are brightness amplitudes (0.1 = plus or minus 10 %).
void brushedFill (juce::Image& image, juce::Rectangle<int> area, juce::Colour base,
                  float streak, float grain, uint32_t seed);

// Darkens (amount > 0) towards the picture's edges, an elliptical vignette.
void vignette (juce::Image& image, float amount);

// A slotted screw head with a soft shadow; slotAngle in radians.
void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle,
            juce::Colour metal);

// The text faces of the generator, loaded from the repository's font files.
struct Faces
{
    juce::Typeface::Ptr semi, medium, bold;
    bool load (const juce::File& resourcesDir);
    juce::Font font (juce::Typeface::Ptr face, float height, float kerning = 0.0f) const;
};
} // namespace nolvart
