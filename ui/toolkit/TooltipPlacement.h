#pragma once
// Where a tooltip goes: beside its control, on the side that covers least of the control's
// siblings, nearest to it. Pure functions of rectangles (all in the tooltip window's parent's
// coordinates), so the placement can be tested without a desktop.
#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace nolvui
{
// The tooltip's text laid out: 12.5 px medium sans in light ink, lines balanced, at most 300 wide.
juce::TextLayout tooltipLayout (const juce::String& text);

// The tooltip's size for a text: the layout plus 9 px either side and 6 above and below, rounded
// up, plus 1; cut to the area.
juce::Point<int> tooltipSize (const juce::String& text, juce::Rectangle<int> area);

// The 112 positions tried, in order: gaps 8, 22, 42, 72; shifts 0, -1, 1, -2, 2, -3, 3; right,
// left, below, above. Right and left are centred on the target, below and above on the mouse.
std::vector<juce::Rectangle<int>> candidates (int tipW, int tipH, juce::Rectangle<int> target, juce::Point<int> mouse);

// A rectangle moved inside the area: its size cut to the area's, then its position limited.
juce::Rectangle<int> constrained (juce::Rectangle<int> r, juce::Rectangle<int> area);

// The chosen bounds. Without a target, the target is a 2 x 2 square at the mouse and there are
// no obstacles. When every position would cover the target: 14 px right of the mouse.
juce::Rectangle<int> place (int tipW, int tipH, juce::Point<int> mouse, juce::Rectangle<int> area,
                            std::optional<juce::Rectangle<int>> target,
                            const std::vector<juce::Rectangle<int>>& obstacles);
} // namespace nolvui
