#pragma once
// The scale an editor opens at, from what the user chose (kept in the processor) and the height of
// the primary display's user area, and the scale it may apply on the screen it is on. Pure, so the
// rules can be checked without a display; the screen itself comes through workAreaFor.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace nolvui::editor
{
inline constexpr float kMinScale = 0.25f, kMaxScale = 5.0f;
inline constexpr float kShortScreenScale = 0.9f;
inline constexpr int kShortScreenMaxHeight = 943;   // user areas up to this many pixels are short

// The UI scale choices of the main menu, in percent, in menu order.
inline constexpr int kNumListedScales = 11;
inline constexpr int kListedPercents[kNumListedScales] = { 25, 50, 75, 90, 100, 125, 150, 200, 300, 400, 500 };

// The canvas in logical pixels, and the room a window's frame (its title bar) takes above it:
// the 40 px the short-screen rule leaves (a 904 px canvas needs a user area of 944).
inline constexpr int kCanvasWidth = 1080, kCanvasHeight = 904;
inline constexpr int kFrameAllowance = 40;

// The scale to apply, or nothing when the editor stays at 1.0 untouched:
// - a chosen scale other than exactly 1.0, limited to 0.25..5;
// - a chosen 1.0 (or a stored value that is not a number): nothing;
// - nothing chosen: 0.9 on a primary display whose user area is 1..943 pixels high, else nothing
//   (no display, or a taller one). The automatic 0.9 is never stored.
std::optional<float> startScale (bool chosen, float stored, std::optional<int> primaryUserAreaHeight);

// The UI scale the editor applies for the one it wants, so that its window (the canvas at the UI
// scale times the host's scale, and a frame above it) never outgrows the work area: the wanted
// scale when it fits; else the largest listed scale below it that fits; else the smallest listed
// scale. Without a known work area, the wanted scale. What the user chose stays stored as chosen.
float fittedScale (float wanted, float hostScale, std::optional<juce::Rectangle<int>> workArea);

// Where a window goes so that it lies within the work area: `outer` is the window with its frame,
// in screen pixels; the result is the same size, moved by the least distance that puts it inside.
// A window larger than the area keeps its top and left edges on the area's, so its title bar and
// the editor's MENU stay in reach. An empty area moves nothing.
juce::Rectangle<int> placedWithin (juce::Rectangle<int> outer, juce::Rectangle<int> workArea);

// The work area the editor's window must fit: the user area (the desktop less panels and docks) of
// the display showing the editor, else of the primary display; nothing without a display.
// Replaceable as a whole (tests stand in a screen of a given size); message thread.
using WorkAreaSource = std::function<std::optional<juce::Rectangle<int>> (const juce::Component&)>;
WorkAreaSource& workAreaFor();
} // namespace nolvui::editor
