#pragma once
// Saving the sound as a user preset (a name dialog and, for a name that is taken, a replace
// question), deleting the current user preset, and the patch clipboard: the editor's dialogs and
// notices around the processor's preset operations. After each, the header, the preset browser and
// the A/B buttons show what changed. Message thread only; every dialog is asynchronous and its answer
// does nothing once the editor is gone.
#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/PluginProcessor.h"
#include "ui/header/AbComparison.h"
#include "ui/header/HeaderButtons.h"
#include "ui/panels/PresetBrowser.h"

namespace nolvui::editor
{
class PresetDialogs
{
public:
    // editor: the window the dialogs answer to, repainted after a change.
    PresetDialogs (nolvprocessor::NolvBassSynthAudioProcessor&, header::HeaderButtons&, panels::PresetBrowser&, header::AbComparison&, juce::Component& editor);

    void savePresetPrompt();
    void saveAnswered (const juce::String& typedName);   // the save dialog's "Save"
    void deleteCurrentPreset();
    void copyPatch();
    bool pastePatch();   // false when the clipboard holds no patch (nothing changed)

private:
    nolvprocessor::NolvBassSynthAudioProcessor& processorRef;
    header::HeaderButtons& header;
    panels::PresetBrowser& presetBrowser;
    header::AbComparison& ab;
    juce::Component& editor;

    void runSaveSteps (const juce::String& name);
};
} // namespace nolvui::editor
