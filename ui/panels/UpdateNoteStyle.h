#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The tooltip style the update note is drawn in: the colours, the text layout and the panel.
// Kept in this one place until the shared look-and-feel's tooltip drawing takes it over; the
// font is JUCE's default face at the tooltip's height.
namespace updatenotestyle
{
inline constexpr juce::uint32 kFill = 0xf2190808;      // the panel
inline constexpr juce::uint32 kOutline = 0xcce05469;   // its 1-pixel outline
inline constexpr juce::uint32 kInk = 0xfff3e7e7;       // the text
inline constexpr float kFontHeight = 12.5f;
inline constexpr float kCornerRadius = 4.0f;
inline constexpr float kMaxLineWidth = 300.0f;         // lines balanced within this width
inline constexpr int kInsetX = 9, kInsetY = 6;         // text inside the panel

// The text, left-aligned and wrapped at words with balanced line lengths.
juce::TextLayout tooltipLayout (const juce::String& text);

// A rounded panel with its outline and the laid-out text, filling width by height.
void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height);
} // namespace updatenotestyle
