/*
 * Turns the checker's current result into the badge's visibility, tooltip and click. refresh()
 * hides the button when tooltipFor() returns nothing, while openLink() asks the checker again at
 * the moment of the click and does not rely on what refresh() last showed.
 */
#include "ui/panels/UpdateBadge.h"
#include "ui/panels/OpenInBrowser.h"

namespace nolvui::panels
{
UpdateBadge::UpdateBadge (nolvupdate::UpdateChecker& c)
    : juce::TextButton ("UPDATE"), checker (c)
{
    getProperties().set ("panelButton", true);
    // Lit, and a click never turns it off.
    setToggleState (true, juce::dontSendNotification);
    setClickingTogglesState (false);
    onClick = [this] { openLink(); };
    setVisible (false);
}

std::optional<juce::String> UpdateBadge::tooltipFor (bool available, const nolvupdate::UpdateChecker::Info& info)
{
    // A version that does not parse compares as no value; value_or (0) counts it as equal, and
    // equal hides the badge.
    if (! available || nolvupdate::UpdateChecker::compareVersions (info.latest, nolvupdate::kProductVersion).value_or (0) <= 0)
        return std::nullopt;
    auto tip = "Version " + info.latest + " available";
    if (info.notes.isNotEmpty())
        tip << "\n" << info.notes;
    return tip;
}

void UpdateBadge::refresh()
{
    const auto tip = tooltipFor (checker.isAvailable(), checker.getInfo());
    setTooltip (tip.value_or (juce::String()));
    setVisible (tip.has_value());
}

void UpdateBadge::openLink()
{
    const auto& info = checker.getInfo();
    if (checker.knowsNewerVersion() && nolvupdate::UpdateChecker::isAllowedUrl (info.url) && openInBrowser)
        openInBrowser (info.url);
}
} // namespace nolvui::panels
