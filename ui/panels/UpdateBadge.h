#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

#include "update/UpdateChecker.h"

namespace nolvui::panels
{
// The small lit "UPDATE" button under the MENU button. Visible only while the shared checker holds a
// valid result newer than this build; its tooltip names that version and its notes; a click
// opens the download page through nolvui::openInBrowser. The editor places it (kBounds), adds it
// hidden, and calls refresh() after registering with the checker, on the checker's change
// message and after a manual check. Message thread.
class UpdateBadge : public juce::TextButton
{
public:
    // The checker outlives the badge: the processor holds it, and the processor outlives its editor.
    explicit UpdateBadge (nolvupdate::UpdateChecker&);

    // Where the editor's layout puts it: right under the MENU button (558, 34, 60 by 22).
    static constexpr int kX = 558, kY = 60, kWidth = 60, kHeight = 16;
    static juce::Rectangle<int> defaultBounds() { return { kX, kY, kWidth, kHeight }; }

    // Shows the badge with a fresh tooltip, or hides it with an empty one, from the checker.
    void refresh();

    // The visibility rule: the tooltip when the badge shows ("Version <latest> available", and
    // "\n" and the notes when there are any), nothing when it hides (no valid result, a version
    // not newer than this build, or one that does not parse).
    static std::optional<juce::String> tooltipFor (bool available, const nolvupdate::UpdateChecker::Info&);

    // The click: opens the link only if, now, the result is valid, newer and the link allowed,
    // so a badge left showing after the result changed opens nothing it should not.
    void openLink();

private:
    nolvupdate::UpdateChecker& checker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateBadge)
};
} // namespace nolvui::panels
