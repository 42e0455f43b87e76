#pragma once
// What the preset and bassline browsers share: their monospaced type, the header band and the
// row look (current entry marked, selection tinted). Message thread.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nolvui::panels
{
inline constexpr int kHeaderHeight = 46;
inline constexpr int kRowHeight = 28;

inline const juce::Colour kTitleInk { 0xffff6070 };
inline const juce::Colour kListBackground { 0xff0a0303 };

// The system's default monospaced face in bold; both browsers draw every text with it.
juce::Font monoFont (float height, float extraKerning = 0.0f);

// The panel backdrop and the header band with its rule, for a panel of width by height.
void paintPanel (juce::Graphics&, int width, int height);

// A row's fill, separator and (for the current entry) its mark; returns the ink for its text.
juce::Colour paintRowBase (juce::Graphics&, int width, int height, bool current, bool selected);

// Title, close button and list colours common to both browsers.
void styleTitle (juce::Label& title, const juce::String& text);
void styleCloseButton (juce::TextButton& close);
void styleList (juce::ListBox& list);
} // namespace nolvui::panels
