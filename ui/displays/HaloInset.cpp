/*
 * Paints the inset in layers: a dark rounded base, then a warm radial glow and two edge shades,
 * all clipped to the same rounded shape. It keeps no state, so the same rectangle gives the same
 * picture wherever it is called.
 */
#include "ui/displays/HaloInset.h"

namespace nolvui::displays
{
void paintHaloInset (juce::Graphics& g, juce::Rectangle<float> r)
{
    constexpr float corner = 5.0f;
    g.setColour (juce::Colour (0xff0a0505));
    g.fillRoundedRectangle (r, corner);

    juce::Graphics::ScopedSaveState state (g);
    juce::Path clip;
    clip.addRoundedRectangle (r, corner);
    // The later fills are plain rectangles, so without this clip they would cover the rounded
    // corners. The saved state above restores the caller's clip on return.
    g.reduceClipRegion (clip);

    const auto c = r.getCentre();
    // The glow reaches 46 % of the width from the centre (138 px for a 300 px inset) and ends
    // fully transparent, leaving the dark base visible beyond.
    juce::ColourGradient warm (juce::Colour (0x8c3c0d0b), c, juce::Colour (0x003c0d0b), { c.x + 0.46f * r.getWidth(), c.y }, true);
    warm.addColour (0.55, juce::Colour (0x4c2a120a));
    g.setGradientFill (warm);
    g.fillRect (r);

    const auto top = r.getY(), bottom = r.getBottom();
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8) 0x8c), 0.0f, top,
                                             juce::Colours::black.withAlpha ((juce::uint8) 0), 0.0f, top + 14.0f, false));
    g.fillRect (juce::Rectangle<float> (r.getX(), top, r.getWidth(), 14.0f));

    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8) 0), 0.0f, bottom - 10.0f,
                                             juce::Colours::black.withAlpha ((juce::uint8) 0x59), 0.0f, bottom, false));
    g.fillRect (juce::Rectangle<float> (r.getX(), bottom - 10.0f, r.getWidth(), 10.0f));
}
} // namespace nolvui::displays
