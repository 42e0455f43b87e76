// Saving the sound as a user preset (a name dialog and, for a name that is taken, a replace
// question), deleting the current user preset, and the patch clipboard: the parameter state as
// XML text. Message thread; every dialog is asynchronous and its answer does nothing once the
// editor is gone.
#include "ui/editor/PluginEditor.h"

#include "platform/NativeFiles.h"
#include "platform/NumberText.h"
#include "platform/Utf8.h"
#include "platform/SafeXml.h"
#include "processor/presets/UserPresets.h"

#include <cmath>

using Editor = NolvBassSynthAudioProcessorEditor;

namespace
{
const juce::Identifier kParamType ("PARAM"), kIdKey ("id"), kValueKey ("value");

// Pasted text as a state the value-tree state can take, or an invalid tree when it is not a
// patch. The clipboard is outside input: the text must be strict UTF-8 and pass the careful XML
// reader, and the state-tree rules of preset files (root tag, one child per parameter). A value
// that is not a finite number refuses the whole patch rather than silently defaulting part of
// it. The result is rebuilt from scratch: only parameters this plug-in has, each value limited
// to its range, and no root attributes, so nothing foreign travels on into saved states.
juce::ValueTree patchTreeFrom (const juce::String& text, juce::AudioProcessorValueTreeState& apvts)
{
    const auto* bytes = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();
    if (numBytes == 0 || numBytes > nolvxml::kMaxDocumentBytes || ! nolvplatform::isStrictUtf8 (bytes, numBytes))
        return {};
    auto xml = nolvxml::parse (bytes, numBytes);
    if (xml == nullptr)
        return {};

    for (const auto* child : xml->getChildIterator())
    {
        if (! child->hasAttribute (kIdKey.toString()) || ! child->hasAttribute (kValueKey.toString()))
            continue;
        if (apvts.getParameter (child->getStringAttribute (kIdKey.toString())) == nullptr)
            continue;
        // Read by the reader that cannot overflow; a number a float cannot hold refuses the patch.
        if (! nolvnumber::read (child->getStringAttribute (kValueKey.toString())).fitsFloat())
            return {};
    }

    const auto pasted = nolvuserpresets::stateTreeFromXml (*xml);
    if (! pasted.isValid())
        return {};

    juce::ValueTree clean (nolvuserpresets::kStateType);
    for (const auto& child : pasted)
    {
        const auto id = child.getProperty (kIdKey).toString();
        if (apvts.getParameter (id) == nullptr || ! child.hasProperty (kValueKey))
            continue;
        const auto range = apvts.getParameterRange (id);
        const auto value = juce::jlimit (range.start, range.end, (float) (double) child.getProperty (kValueKey));
        clean.appendChild (juce::ValueTree (kParamType, { { kIdKey, id }, { kValueKey, (double) value } }), nullptr);
    }
    // A root without a single parameter of ours is not a patch.
    return clean.getNumChildren() > 0 ? clean : juce::ValueTree();
}
} // namespace

void Editor::savePresetPrompt()
{
    const auto& presets = processorRef.presets;
    const auto selection = processorRef.currentPreset.get();
    const int current = selection.index;
    const auto proposed = current >= 0 && current < (int) presets.size() ? presets[(size_t) current].name
                                                                          : selection.missingName;

    auto* dialog = new juce::AlertWindow ("Save Preset",
                                          "Saved to your Nolv Bass presets folder and listed under USER in the browser.",
                                          juce::MessageBoxIconType::NoIcon, nullptr);
    dialog->addTextEditor ("name", proposed, "Name:");
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safe = juce::Component::SafePointer<Editor> (this),
                                  window = juce::Component::SafePointer<juce::AlertWindow> (dialog)] (int result) {
                                     if (safe == nullptr || result != 1)
                                         return;
                                     auto* field = window != nullptr ? window->getTextEditor ("name") : nullptr;
                                     safe->saveAnswered (field != nullptr ? field->getText() : juce::String());
                                 }),
                             true);
}

void Editor::saveAnswered (const juce::String& typedName)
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
                                      [safe = juce::Component::SafePointer<Editor> (this), name] (int result) {
                                          if (safe != nullptr && result == 1)
                                              safe->runSaveSteps (name);
                                      });
        return;
    }
    runSaveSteps (name);
}

void Editor::runSaveSteps (const juce::String& name)
{
    if (! processorRef.saveUserPreset (name))
    {
        showNotice ("Preset Not Saved", "\"" + name + "\" could not be saved to your Nolv Bass presets folder.");
        return;
    }
    presetBrowser.refresh();
    updatePresetName();
    repaint();
}

void Editor::deleteCurrentPreset()
{
    auto& p = processorRef;
    juce::String notDeleted;
    {
        // The list is shared with host threads asking for programs.
        const juce::ScopedLock lock (p.messageStateLock);
        const int current = p.currentPreset.index();
        if (current < 0 || current >= (int) p.presets.size() || ! p.presets[(size_t) current].isUser)
            return;

        const auto& entry = p.presets[(size_t) current];
        const auto path = entry.nativePath.empty() ? entry.file.getFullPathName().toStdString() : entry.nativePath;
        if (! nolvplatform::removeFile (path))
        {
            // The file is still there: its entry stays, or it would come back at the next start.
            notDeleted = entry.name;
        }
        else
        {
            const auto name = entry.name;
            p.presets.erase (p.presets.begin() + current);
            const int last = (int) p.presets.size() - 1;
            p.currentPreset.select (juce::jmin (current, last));
            // The entry that took its place (or the new last one) becomes current and sounds.
            if (! p.selectPreset (juce::jmin (last, current)))
            {
                // It could not be read: the sound is still the deleted preset's, now unlisted.
                p.currentPreset.markMissing (name);
            }
        }
    }

    if (notDeleted.isNotEmpty())
        showNotice ("Preset Not Deleted", "The file of \"" + notDeleted + "\" could not be deleted, so the preset stays.");
    updatePresetName();
    repaint();
}

void Editor::copyPatch()
{
    // JUCE's default XML text: a declaration, lines wrapped at 60 characters, "\r\n" line ends.
    juce::String text;
    if (auto xml = processorRef.apvts.copyState().createXml())
        text = xml->toString();
    juce::SystemClipboard::copyTextToClipboard (text);
}

bool Editor::pastePatch()
{
    auto tree = patchTreeFrom (juce::SystemClipboard::getTextFromClipboard(), processorRef.apvts);
    if (! tree.isValid())
        return false;

    // Parameter values only: MIDI learn, the clip and the preset selection stay. The pasted sound
    // is the live state of the active slot; the slots themselves are not touched.
    processorRef.apvts.replaceState (tree);
    abButtonA.setToggleState (abActiveIsA, juce::dontSendNotification);
    abButtonB.setToggleState (! abActiveIsA, juce::dontSendNotification);
    updatePresetName();
    repaint();
    return true;
}

void Editor::showNotice (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton ("OK"),
                                  [] (int) {});
}
