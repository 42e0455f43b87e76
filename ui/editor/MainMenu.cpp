// The MENU button's menu: the about panel, a manual update check, preset saving and deleting, the
// patch clipboard, the INIT reset, the maker's pages and the UI scale. The menu is rebuilt at
// every opening, so the delete item and the ticked scale follow the state of that moment; the
// chosen action reads the state again. Message thread.
#include "ui/editor/MainMenu.h"
#include "ui/panels/OpenInBrowser.h"

#include <cmath>

namespace nolvui::editor
{
namespace
{
// The maker's pages, after the site prefix.
const char* linkPathFor (int itemId)
{
    switch (itemId)
    {
        case MainMenu::menuWebsite:     return "";
        case MainMenu::menuMorePlugins: return "/plugins";
        case MainMenu::menuHelp:        return "/nolvbass#faq";
        default:                      return nullptr;
    }
}
} // namespace

MainMenu::MainMenu (nolvprocessor::NolvBassSynthAudioProcessor& p, juce::Component& e, header::HeaderButtons& h, panels::AboutPanel& a, EditorScaling& s,
                    PresetDialogs& d, panels::UpdateBadge& b, panels::UpdateNote& n)
    : processorRef (p), editor (e), header (h), aboutPanel (a), scaling (s), presetDialogs (d), updateBadge (b),
      updateNote (n)
{
}

juce::PopupMenu MainMenu::buildMainMenu() const
{
    const bool userPresetCurrent = processorRef.shownPreset().isUser;

    juce::PopupMenu menu;
    menu.addSectionHeader ("NOLV BASS SYNTH");
    menu.addItem (menuAbout, "About...");
    menu.addItem (menuCheckUpdates, "Check for updates");
    menu.addSeparator();
    menu.addItem (menuSavePreset, "Save Preset As...");
    // Left out, not greyed, while a factory preset (or none) is current.
    if (userPresetCurrent)
        menu.addItem (menuDeletePreset, "Delete Current Preset");
    menu.addItem (menuCopyPatch, "Copy Patch");
    menu.addItem (menuPastePatch, "Paste Patch");
    menu.addSeparator();
    menu.addItem (menuResetInit, "Reset to INIT Patch");
    menu.addSeparator();
    menu.addItem (menuWebsite, "Visit Website");
    menu.addItem (menuMorePlugins, "More Tolm Plugins");
    menu.addItem (menuHelp, "Help & FAQ");
    menu.addSeparator();

    // The scale this editor shows, in whole percent (halves away from zero): an automatic 0.9
    // ticks 90%, a stored 0.8 ticks nothing.
    const auto shownPct = std::lround ((double) scaling.uiScale() * 100.0);
    juce::PopupMenu scales;
    for (int k = 0; k < kNumUiScales; ++k)
        scales.addItem (menuUiScaleFirst + k, juce::String (kUiScalePcts[k]) + "%", true, shownPct == kUiScalePcts[k]);
    menu.addSubMenu ("UI Scale", scales, true);
    return menu;
}

void MainMenu::showMainMenu()
{
    buildMainMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&header.menu()),
                                   [safe = juce::Component::SafePointer<juce::Component> (&editor), this] (int result) {
                                       if (safe != nullptr && result != 0)
                                           applyMainMenuChoice (result);
                                   });
}

void MainMenu::applyMainMenuChoice (int itemId)
{
    if (itemId >= menuUiScaleFirst && itemId < menuUiScaleFirst + kNumUiScales)
    {
        scaling.chooseUiScale (itemId - menuUiScaleFirst);
        return;
    }
    if (const auto* path = linkPathFor (itemId))
    {
        // Through the process-wide link hook, which starts the desktop's opener without a shell.
        if (panels::openInBrowser)
            panels::openInBrowser (nolvupdate::UpdateChecker::siteUrlPrefix() + path);
        return;
    }

    switch (itemId)
    {
        case menuAbout:
            aboutPanel.setBounds (0, 0, editor.getWidth(), editor.getHeight());
            aboutPanel.setVisible (true);
            aboutPanel.toFront (true);
            break;
        case menuCheckUpdates:
            checkForUpdatesNow();
            break;
        case menuResetInit:
            processorRef.selectPreset (0);
            header.showPreset();
            break;
        case menuSavePreset:
            presetDialogs.savePresetPrompt();
            break;
        case menuDeletePreset:
            presetDialogs.deleteCurrentPreset();
            break;
        case menuCopyPatch:
            presetDialogs.copyPatch();
            break;
        case menuPastePatch:
            presetDialogs.pastePatch();
            break;
        default:
            break;   // not an item of this menu
    }
}

void MainMenu::checkForUpdatesNow()
{
    // A check already under way is not started again: the waiter rides on it.
    processorRef.updateChecker().checkNow ([safe = juce::Component::SafePointer<juce::Component> (&editor), this] (bool ok) {
        if (safe == nullptr || ! ok)
            return;   // a failed check says nothing (the badge follows the checker's change message)
        updateBadge.refresh();
        const auto& checker = processorRef.updateChecker();
        const auto& latest = checker.getInfo().latest;
        const bool newer = checker.isAvailable() && nolvupdate::UpdateChecker::compareVersions (latest, nolvupdate::kProductVersion).value_or (0) > 0;
        const auto text = newer ? "Version " + latest + " available"
                                : juce::String (juce::CharPointer_UTF8 ("You\xe2\x80\x99re up to date"));
        updateNote.show (text, updateBadge.getBounds());
    });
}
} // namespace nolvui::editor
