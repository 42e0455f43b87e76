/*
 * Shows a 0..1 value as a row of segments inside a bezel. setValue stores the clamped value and
 * requests a repaint, and paint takes the geometry from segmentsFor and lights the segments from
 * the left.
 */
#include "ui/displays/ModWheelMeter.h"

namespace nolvui::displays
{
namespace
{
constexpr float kGap = 1.6f;    // between segments
constexpr float kTop = 4.5f;    // segments' top edge and first x
} // namespace

// Returns true only when the stored value moved by more than 0.0001. The negated test also rejects
// NaN, which compares false, so the previous value stays.
bool ModWheelMeter::setValue (float wheel)
{
    const auto v = juce::jlimit (0.0f, 1.0f, wheel);
    if (! (std::abs (v - value) > 0.0001f))
        return false;
    value = v;
    repaint();
    return true;
}

ModWheelMeter::Segments ModWheelMeter::segmentsFor (float w, float h)
{
    const auto W = juce::jmax (0.0f, w - 3.0f), H = juce::jmax (0.0f, h - 3.0f);
    Segments s;
    s.height = juce::jmax (H - 6.0f, 0.0f);
    // Twelve segments with eleven gaps inside a 3 px margin.
    s.width = (juce::jmax (W - 6.0f, 0.0f) - 11.0f * kGap) / (float) kSegments;
    s.pitch = s.width + kGap;
    s.firstX = kTop;
    return s;
}

void ModWheelMeter::paint (juce::Graphics& g)
{
    const auto W = juce::jmax (0.0f, (float) getWidth() - 3.0f), H = juce::jmax (0.0f, (float) getHeight() - 3.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
    g.drawRoundedRectangle (2.3f, 2.7f, W, H, 3.0f, 1.6f);
    g.setColour (juce::Colour (0xff070202));
    g.fillRoundedRectangle (1.5f, 1.5f, W, H, 3.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe6dcc6), 1.5f, 1.5f, juce::Colour (0xffb3a585), 1.5f + W, 1.5f + H, false));
    g.drawRoundedRectangle (1.5f, 1.5f, W, H, 3.0f, 1.2f);

    const auto seg = segmentsFor ((float) getWidth(), (float) getHeight());
    if (seg.width <= 0.0f)
        return;   // too narrow for segments: the bezel alone
    const auto lit = (float) kSegments * value;
    for (int i = 0; i < kSegments; ++i)
    {
        const auto x = seg.firstX + (float) i * seg.pitch;
        g.setColour (juce::Colour (0xff3a1216));
        g.fillRoundedRectangle (x, kTop, seg.width, seg.height, 1.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x12));
        g.fillRect (x + 0.5f, kTop, juce::jmax (seg.width - 1.0f, 0.0f), 1.0f);
        // The segment at the value's edge is lit in part. For 0.3, lit is 3.6: segments 0 to 2 are
        // full, segment 3 has alpha 0.6 and the rest come out negative and stay dark. The unlit
        // colour is painted first so that it shows through a partly lit segment.
        const auto f = juce::jmin (1.0f, lit - (float) i);
        if (f > 0.0f)
        {
            g.setColour (juce::Colour (0xffff6a7a).withAlpha (f));
            g.fillRoundedRectangle (x, kTop, seg.width, seg.height, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.3f * f));
            g.fillRect (x + 0.6f, kTop, juce::jmax (seg.width - 1.2f, 0.0f), juce::jmax (0.28f * seg.height, 1.0f));
        }
    }
}
} // namespace nolvui::displays
