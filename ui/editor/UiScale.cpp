/*
 * Turns a stored choice, the host's scale and the screen's work area into an editor scale and a
 * window position. The calculations take plain values, with a fallback for missing or empty input.
 * Only workAreaFor asks the desktop, through a source that can be swapped.
 */
#include "ui/editor/UiScale.h"

#include <cmath>

namespace nolvui::editor
{
std::optional<float> startScale (bool chosen, float stored, std::optional<int> primaryUserAreaHeight)
{
    if (chosen)
    {
        if (stored == 1.0f)
            return std::nullopt;
        // A value that is not a number (a damaged state) falls back to the default scale rather
        // than reaching the transform.
        if (std::isnan (stored))
            return std::nullopt;
        return stored < kMinScale ? kMinScale : (stored > kMaxScale ? kMaxScale : stored);
    }
    if (primaryUserAreaHeight.has_value() && *primaryUserAreaHeight >= 1
        && *primaryUserAreaHeight <= kShortScreenMaxHeight)
        return kShortScreenScale;
    return std::nullopt;
}

float fittedScale (float wanted, float hostScale, std::optional<juce::Rectangle<int>> workArea)
{
    if (! workArea.has_value() || workArea->isEmpty())
        return wanted;
    const auto host = std::isfinite (hostScale) && hostScale > 0.0f ? (double) hostScale : 1.0;
    const auto fits = [&] (double s)
    {
        // The frame allowance is added unscaled: at 1.0 the height needed is 904 + 40 = 944.
        return (double) kCanvasWidth * s * host <= (double) workArea->getWidth()
               && (double) kCanvasHeight * s * host + kFrameAllowance <= (double) workArea->getHeight();
    };
    if (fits ((double) wanted))
        return wanted;
    // Goes from the largest percentage down, so the first fit is the largest. Wanting 1.5 on a
    // 1920 x 1040 area at host scale 1, 1.25 needs a height of 1170 and fails; 1.0 needs 944 and
    // is returned.
    for (int k = kNumListedScales; --k >= 0;)
    {
        const auto s = (float) kListedPercents[k] / 100.0f;
        if (s < wanted && fits ((double) s))
            return s;
    }
    return (float) kListedPercents[0] / 100.0f;
}

juce::Rectangle<int> placedWithin (juce::Rectangle<int> outer, juce::Rectangle<int> workArea)
{
    if (workArea.isEmpty())
        return outer;
    // jlimit needs its lower bound no higher than its upper. For a window wider than the area,
    // jmax makes both bounds the left edge.
    const auto x = juce::jlimit (workArea.getX(), juce::jmax (workArea.getX(), workArea.getRight() - outer.getWidth()), outer.getX());
    const auto y = juce::jlimit (workArea.getY(), juce::jmax (workArea.getY(), workArea.getBottom() - outer.getHeight()), outer.getY());
    return outer.withPosition (x, y);
}

WorkAreaSource& workAreaFor()
{
    static WorkAreaSource source = [] (const juce::Component& c) -> std::optional<juce::Rectangle<int>>
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto* display = c.isShowing() ? displays.getDisplayForRect (c.getScreenBounds()) : nullptr;
        if (display == nullptr)
            display = displays.getPrimaryDisplay();
        if (display == nullptr)
            return std::nullopt;
        return display->userArea;
    };
    return source;
}
} // namespace nolvui::editor
