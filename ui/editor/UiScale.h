#pragma once
// The scale an editor opens at, from what the user chose (kept in the processor) and the height of
// the primary display's user area. Pure, so the rule can be checked without a display.
#include <optional>

namespace nolvuiscale
{
inline constexpr float kMinScale = 0.25f, kMaxScale = 5.0f;
inline constexpr float kShortScreenScale = 0.9f;
inline constexpr int kShortScreenMaxHeight = 943;   // user areas up to this many pixels are short

// The scale to apply, or nothing when the editor stays at 1.0 untouched:
// - a chosen scale other than exactly 1.0, limited to 0.25..5;
// - a chosen 1.0 (or a stored value that is not a number): nothing;
// - nothing chosen: 0.9 on a primary display whose user area is 1..943 pixels high, else nothing
//   (no display, or a taller one). The automatic 0.9 is never stored.
std::optional<float> startScale (bool chosen, float stored, std::optional<int> primaryUserAreaHeight);
} // namespace nolvuiscale
