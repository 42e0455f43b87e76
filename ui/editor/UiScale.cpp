#include "ui/editor/UiScale.h"

#include <cmath>

namespace nolvuiscale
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
} // namespace nolvuiscale
