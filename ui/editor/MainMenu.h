#pragma once
// The MENU button's menu: the about panel, a manual update check, preset saving and deleting, the
// patch clipboard, the INIT reset, the maker's pages and the UI scale. The menu is rebuilt at
// every opening, so the delete item and the ticked scale follow the state of that moment; the
// chosen action reads the state again. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/PluginProcessor.h"
#include "ui/editor/EditorScaling.h"
#include "ui/editor/PresetDialogs.h"
#include "ui/editor/UiScale.h"
#include "ui/header/HeaderButtons.h"
#include "ui/panels/AboutPanel.h"
#include "ui/panels/UpdateBadge.h"
#include "ui/panels/UpdateNote.h"

namespace nolvui::editor
{
class MainMenu
{
public:
    enum MainMenuId
    {
        menuAbout = 1,
        menuWebsite = 2,
        menuMorePlugins = 3,
        menuHelp = 4,
        menuCheckUpdates = 6,
        menuResetInit = 10,
        menuSavePreset = 20,
        menuDeletePreset = 21,
        menuCopyPatch = 30,
        menuPastePatch = 31,
        menuUiScaleFirst = 100   // 100 + k: kUiScalePcts[k]
    };
    static constexpr int kNumUiScales = kNumListedScales;
    static constexpr const int (&kUiScalePcts)[kNumUiScales] = kListedPercents;

    // editor: the window the menu answers to (its answer checks it is still there). The maker's
    // pages open through the process-wide link hook (nolvui::openInBrowser).
    MainMenu (nolvprocessor::NolvBassSynthAudioProcessor&, juce::Component& editor, header::HeaderButtons&, panels::AboutPanel&, EditorScaling&,
              PresetDialogs&, panels::UpdateBadge&, panels::UpdateNote&);

    void showMainMenu();
    juce::PopupMenu buildMainMenu() const;   // what showMainMenu shows
    void applyMainMenuChoice (int itemId);
    void checkForUpdatesNow();

private:
    nolvprocessor::NolvBassSynthAudioProcessor& processorRef;
    juce::Component& editor;
    header::HeaderButtons& header;
    panels::AboutPanel& aboutPanel;
    EditorScaling& scaling;
    PresetDialogs& presetDialogs;
    panels::UpdateBadge& updateBadge;
    panels::UpdateNote& updateNote;
};
} // namespace nolvui::editor
