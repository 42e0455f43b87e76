/*
 * Lays out and paints a tooltip panel in fixed colours. drawTooltip() builds the layout again from
 * the text on each call.
 */
#include "ui/panels/UpdateNoteStyle.h"

namespace updatenotestyle
{
juce::TextLayout tooltipLayout (const juce::String& text)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::left);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, juce::Font (kFontHeight), juce::Colour (kInk));

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, kMaxLineWidth);
    return layout;
}

void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto area = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (juce::Colour (kFill));
    g.fillRoundedRectangle (area, kCornerRadius);

    g.setColour (juce::Colour (kOutline));
    // The outline is centred on its path, so the path runs half a pixel inside the panel: for a
    // width of 100 it goes from 0.5 to 99.5 and the line stays within the edges.
    g.drawRoundedRectangle (juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (0.0f, area.getWidth() - 1.0f),
                                                    juce::jmax (0.0f, area.getHeight() - 1.0f)),
                            kCornerRadius, 1.0f);

    tooltipLayout (text).draw (g, area.reduced ((float) kInsetX, (float) kInsetY));
}
} // namespace updatenotestyle
