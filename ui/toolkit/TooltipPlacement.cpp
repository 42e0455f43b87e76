/*
 * Picks a tooltip's bounds by trying many positions round the control and scoring what each would
 * cover. tooltipSize measures the text through tooltipLayout; place then takes a width and height,
 * goes through the list from candidates, moves each position inside the area with constrained and
 * drops those that still touch the target. Least covered obstacle area wins, then the shortest
 * distance. Nothing is kept between calls.
 */
#include "ui/toolkit/TooltipPlacement.h"

#include <cmath>

#include "ui/toolkit/Fonts.h"

namespace nolvui
{
juce::TextLayout tooltipLayout (const juce::String& text)
{
    juce::AttributedString s;
    s.append (text, nolvFont (12.5f, false), juce::Colour (0xfff3e7e7));
    s.setJustification (juce::Justification::centredLeft);
    s.setWordWrap (juce::AttributedString::byWord);
    s.setReadingDirection (juce::AttributedString::natural);
    s.setLineSpacing (0.0f);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, 300.0f);
    return layout;
}

juce::Point<int> tooltipSize (const juce::String& text, juce::Rectangle<int> area)
{
    const auto layout = tooltipLayout (text);
    return { juce::jmin ((int) std::ceil (layout.getWidth() + 18.0f) + 1, area.getWidth()),
             juce::jmin ((int) std::ceil (layout.getHeight() + 12.0f) + 1, area.getHeight()) };
}

std::vector<juce::Rectangle<int>> candidates (int tipW, int tipH, juce::Rectangle<int> t, juce::Point<int> mouse)
{
    std::vector<juce::Rectangle<int>> out;
    out.reserve (112);
    const int yc = t.getY() + t.getHeight() / 2 - tipH / 2;
    const int xc = mouse.x - tipW / 2;
    for (const int gap : { 8, 22, 42, 72 })
        for (const int shift : { 0, -1, 1, -2, 2, -3, 3 })
        {
            // Multiplying before dividing matters in integers: with tipH 20, a shift of 1 moves 15
            // px, while 3 / 4 taken first would give 0.
            const int y = yc + (shift * 3 * tipH) / 4;
            const int x = xc + (shift * tipW) / 3;
            out.emplace_back (t.getRight() + gap, y, tipW, tipH);
            out.emplace_back (t.getX() - gap - tipW, y, tipW, tipH);
            out.emplace_back (x, t.getBottom() + gap, tipW, tipH);
            out.emplace_back (x, t.getY() - gap - tipH, tipW, tipH);
        }
    return out;
}

juce::Rectangle<int> constrained (juce::Rectangle<int> r, juce::Rectangle<int> area)
{
    const int w = juce::jmin (r.getWidth(), area.getWidth()), h = juce::jmin (r.getHeight(), area.getHeight());
    // The lower limit wins, so a rectangle as wide as the area starts at its left edge.
    const int x = juce::jmax (area.getX(), juce::jmin (r.getX(), area.getRight() - w));
    const int y = juce::jmax (area.getY(), juce::jmin (r.getY(), area.getBottom() - h));
    return { x, y, w, h };
}

juce::Rectangle<int> place (int tipW, int tipH, juce::Point<int> mouse, juce::Rectangle<int> area,
                            std::optional<juce::Rectangle<int>> target, const std::vector<juce::Rectangle<int>>& obstacles)
{
    const auto t = target.value_or (juce::Rectangle<int> (mouse.x - 1, mouse.y - 1, 2, 2));
    static const std::vector<juce::Rectangle<int>> none;
    const auto& obs = target ? obstacles : none;

    std::optional<juce::Rectangle<int>> best;
    juce::int64 bestOverlap = 0;
    int bestDistance = 0;
    for (const auto& candidate : candidates (tipW, tipH, t, mouse))
    {
        const auto c = constrained (candidate, area);
        // Moving into the area can push a position back onto the target: with the area ending at
        // 400 and the target at 380, a tip 100 wide at 388 moves to 300 and is dropped.
        if (c.intersects (t))
            continue;
        juce::int64 overlap = 0;
        for (const auto& o : obs)
        {
            const auto i = c.getIntersection (o);
            // Disjoint rectangles add 0; where obstacles overlap each other, the shared part
            // counts once for each of them.
            overlap += (juce::int64) i.getWidth() * i.getHeight();
        }
        const int distance = juce::jmax (0, c.getX() - t.getRight(), t.getX() - c.getRight())
                           + juce::jmax (0, c.getY() - t.getBottom(), t.getY() - c.getBottom());
        // Strict comparisons keep the earlier candidate on a tie, so the list's order decides
        // between equal sides.
        if (! best || overlap < bestOverlap || (overlap == bestOverlap && distance < bestDistance))
        {
            best = c;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    if (best)
        return *best;

    // The jmax keeps the upper limit from falling below the lower when the tip is larger than the
    // area; it then starts at the area's edge.
    const int x = juce::jlimit (area.getX(), area.getX() + juce::jmax (0, area.getWidth() - tipW), mouse.x + 14);
    const int y = juce::jlimit (area.getY(), area.getY() + juce::jmax (0, area.getHeight() - tipH), mouse.y - tipH / 2);
    return { x, y, tipW, tipH };
}
} // namespace nolvui
