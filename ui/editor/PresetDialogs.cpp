// Saving the sound as a user preset (a name dialog and, for a name that is taken, a replace
// question), deleting the current user preset, and the patch clipboard: the editor's dialogs and
// notices around the processor's preset operations (processor/ProcessorPresets.cpp). Message thread;
// every dialog is asynchronous and its answer does nothing once the editor is gone.
#include "ui/editor/PresetDialogs.h"

#include "ui/toolkit/TextDialog.h"

namespace nolvui::editor
{
namespace
{
void showNotice (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton ("OK"),
                                  [] (int) {});
}
} // namespace

PresetDialogs::PresetDialogs (nolvprocessor::NolvBassSynthAudioProcessor& p, header::HeaderButtons& h, panels::PresetBrowser& b, header::AbComparison& a,
                              juce::Component& e)
    : processorRef (p), header (h), presetBrowser (b), ab (a), editor (e)
{
}

void PresetDialogs::savePresetPrompt()
{
    const auto proposed = processorRef.shownPreset().name;

    auto* dialog = new juce::AlertWindow ("Save Preset",
                                          "Saved to your Nolv Bass presets folder and listed under USER in the browser.",
                                          juce::MessageBoxIconType::NoIcon, nullptr);
    dialog->addTextEditor ("name", proposed, "Name:");
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    nolvui::showTextDialog (*dialog,
                            juce::ModalCallbackFunction::create (
                                [safe = juce::Component::SafePointer<juce::Component> (&editor), this,
                                 window = juce::Component::SafePointer<juce::AlertWindow> (dialog)] (int result) {
                                    if (safe == nullptr || result != 1)
                                        return;
                                    auto* field = window != nullptr ? window->getTextEditor ("name") : nullptr;
                                    saveAnswered (field != nullptr ? field->getText() : juce::String());
                                }));
}

void PresetDialogs::saveAnswered (const juce::String& typedName)
{
    const auto name = typedName.trim();
    if (name.isEmpty())
        return;

    // The file the processor will write. Compared by the file system's own rule: on Linux "Bass"
    // and "bass" are two presets, and only a true match asks before writing over it.
    const auto file = processorRef.userPresetFileFor (name);
    if (file.exists() && ! file.isDirectory())
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                          .withTitle ("Replace Preset?")
                                          .withMessage ("A preset called \"" + name + "\" already exists. Replace it?")
                                          .withButton ("Replace")
                                          .withButton ("Cancel"),
                                      [safe = juce::Component::SafePointer<juce::Component> (&editor), this, name] (int result) {
                                          if (safe != nullptr && result == 1)
                                              runSaveSteps (name);
                                      });
        return;
    }
    runSaveSteps (name);
}

void PresetDialogs::runSaveSteps (const juce::String& name)
{
    if (! processorRef.saveUserPreset (name))
    {
        showNotice ("Preset Not Saved", "\"" + name + "\" could not be saved to your Nolv Bass presets folder.");
        return;
    }
    presetBrowser.refresh();
    header.showPreset();
    editor.repaint();
}

void PresetDialogs::deleteCurrentPreset()
{
    juce::String name;
    const auto outcome = processorRef.deleteCurrentUserPreset (name);
    if (outcome == nolvprocessor::NolvBassSynthAudioProcessor::PresetDeletion::noUserPreset)
        return;
    if (outcome == nolvprocessor::NolvBassSynthAudioProcessor::PresetDeletion::fileStays)
        showNotice ("Preset Not Deleted", "The file of \"" + name + "\" could not be deleted, so the preset stays.");
    header.showPreset();
    editor.repaint();
}

void PresetDialogs::copyPatch()
{
    juce::SystemClipboard::copyTextToClipboard (processorRef.patchText());
}

bool PresetDialogs::pastePatch()
{
    if (! processorRef.pastePatch (juce::SystemClipboard::getTextFromClipboard()))
        return false;

    // The pasted sound is the live state of the active slot; the slots themselves are not touched.
    ab.showActive();
    header.showPreset();
    editor.repaint();
    return true;
}
} // namespace nolvui::editor
