// Plug-in state: the host's state blob, written and restored (the preset selection it carries included).
//
// The host's state blob and a user preset file carry the same XML: the parameter tree of parameterState
// with a few extra root attributes (MIDI learn, the clip and its view, UI settings, trim, clip
// trigger and the preset selection). Both are outside input: they are read leniently, a blob or
// file that cannot be used changes nothing, and no non-finite number gets through to a parameter,
// the trim or the UI scale.
//
// Everything here runs on the message thread or on a host thread asking for state or programs,
// under messageStateLock; the render thread sees the results only through atomics, parameter
// values and the clip hand-over.
#include "processor/PluginProcessor.h"
#include "platform/NumberText.h"
#include "presets/PresetLoading.h"
#include "presets/UserPresets.h"

#include <cmath>

namespace nolvprocessor
{
namespace
{
using nolvpresets::kStateType;
constexpr juce::uint32 kStateMagic = 0x21324356;   // JUCE's binary XML wrapper

// Root keys this file writes. The writers remove them first: the tree they start from is a copy
// of whatever tree was last restored, and a key written only while a setting is on would
// otherwise outlive the setting. Re-adding them also keeps the attribute order fixed, so saving
// a restored state gives the same bytes.
const char* const kOwnKeys[] = {
    "midiLearn", "clipData", "clipSnap", "clipTriplet", "clipScale", "uiScale", "uiScaleChosen",
    "uiTab", "presetTrim", "clipTrigger", "clipNoteSync", "selPresetIndex", "selPresetName",
    "selPresetFile",
};

// A number attribute as it would reach a float member: absent, out of range for a double, or not
// finite once it is a float (NaN, infinities, magnitudes beyond float) counts as no value. Text
// without a number reads as 0, as the framework's conversion reads it.
bool readFiniteFloat (const juce::ValueTree& tree, const juce::Identifier& key, float& out)
{
    if (! tree.hasProperty (key))
        return false;
    const auto r = nolvplatform::readNumber (tree.getProperty (key));
    if (! r.fitsFloat())
        return false;
    out = (float) r.value;
    return true;
}

// The parameter state's tree can lag a parameter: a learned controller sets its value without
// notice on the render thread, and the tree has it only once a publish has told the parameter
// state. The publish a writer makes first finds nothing left to tell while the message thread's
// poll is telling that value, and the poll may not have reached the parameter state yet. Waiting
// for the poll is no cure (it may be telling a host that waits for the writing thread), so each
// value is written as the parameter has it, in the form the parameter state writes it.
void writeValuesAsTheyStand (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idKey ("id"), valueKey ("value");
    for (auto child : tree)
    {
        auto* param = parameters.getParameter (child.getProperty (idKey).toString());
        if (param == nullptr)
            continue;
        const float value = param->convertFrom0to1 (param->getValue());
        if (! child.hasProperty (valueKey) || (float) child.getProperty (valueKey) != value)
            child.setProperty (valueKey, value, nullptr);
    }
}

// JUCE's binary wrapper (magic, little-endian length, the text, a zero byte), unwrapped the way
// AudioProcessor::getXmlFromBinary does, with the careful XML reader.
std::unique_ptr<juce::XmlElement> unwrapStateBlob (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return {};
    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kStateMagic)
        return {};
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};
    return nolvpresets::parseXmlText (bytes + 8, (size_t) juce::jmin (length, sizeInBytes - 8));
}

} // namespace

//==============================================================================
//==============================================================================
juce::ValueTree NolvBassSynthAudioProcessor::treeForWriting()
{
    learn.publishLearnedValues();   // the host, the editor and the parameter state hear a learned controller's latest value
    auto tree = parameterState.copyState();
    writeValuesAsTheyStand (tree, parameterState);
    for (const auto* key : kOwnKeys)
        tree.removeProperty (key, nullptr);
    return tree;
}

// A parameter counts as present when some child carries its id, whatever the child's tag: that is
// the rule by which the value-tree state binds a parameter to a child (and writes it back there).
// Judged by another rule, a state's values would be loaded and then reset to their defaults.
void NolvBassSynthAudioProcessor::defaultMissingParams (const juce::ValueTree& loaded)
{
    static const juce::Identifier idKey ("id");

    for (auto* param : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        if (ranged == nullptr)
            continue;

        bool present = false;
        if (loaded.isValid())
        {
            for (const auto& child : loaded)
            {
                if (child.getProperty (idKey).toString() == ranged->paramID)
                {
                    present = true;
                    break;
                }
            }
        }

        if (! present)
            ranged->setValueNotifyingHost (ranged->getDefaultValue());
    }
}


void NolvBassSynthAudioProcessor::restoreSelection (const juce::ValueTree& tree)
{
    const auto name = tree.getProperty ("selPresetName").toString();
    const auto fileName = tree.getProperty ("selPresetFile").toString();
    const int count = (int) presets.size();
    const int factoryEntries = juce::jmin (factoryCount, count);

    int found = -1;
    if (fileName.isNotEmpty())
    {
        for (int i = 0; i < count && found < 0; ++i)
            if (presets[(size_t) i].isUser && presets[(size_t) i].file.getFileName() == fileName)
                found = i;
    }
    else
    {
        const int idx = nolvplatform::readInt (tree.getProperty ("selPresetIndex"));
        if (idx >= 0 && idx < factoryEntries && presets[(size_t) idx].name == name)
            found = idx;
        for (int i = 0; i < factoryEntries && found < 0; ++i)
            if (presets[(size_t) i].name == name)
                found = i;
    }

    if (found < 0)
    {
        currentPreset.markMissing (name);
    }
    else
    {
        currentPreset.select (found);
        if (found < factoryCount)
            currentProgram = found;
    }
}

float NolvBassSynthAudioProcessor::selectedPresetTrim() const
{
    const int i = currentPreset.index();
    return i >= 0 && i < (int) presets.size() ? presets[(size_t) i].trim : 1.0f;
}

//==============================================================================
void NolvBassSynthAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const StateLock::ScopedLockType lock (messageStateLock);

    auto tree = treeForWriting();
    tree.setProperty ("midiLearn", learn.serialiseMidiLearn(), nullptr);
    tree.setProperty ("clipData", document.clipText(), nullptr);
    document.writeClipView (tree);
    const bool scaleChosen = ui.scaleChosen.load();
    tree.setProperty ("uiScale", (double) ui.scale.load(), nullptr);
    if (scaleChosen)
        tree.setProperty ("uiScaleChosen", true, nullptr);
    tree.setProperty ("uiTab", ui.tab.load(), nullptr);
    tree.setProperty ("presetTrim", (double) engineShared.presetTrim.load (std::memory_order_relaxed), nullptr);
    if (engineShared.clipTrigger.load (std::memory_order_relaxed) == 1)
        tree.setProperty ("clipTrigger", "note", nullptr);
    if (engineShared.clipNoteSync.load (std::memory_order_relaxed) == 1)
        tree.setProperty ("clipNoteSync", "bar", nullptr);

    const auto selection = currentPreset.get();
    const bool valid = selection.index >= 0 && selection.index < (int) presets.size();
    const nolvpresets::Preset* current = valid ? &presets[(size_t) selection.index] : nullptr;
    tree.setProperty ("selPresetIndex", selection.index, nullptr);
    tree.setProperty ("selPresetName", current != nullptr ? current->name : selection.missingName, nullptr);
    tree.setProperty ("selPresetFile", current != nullptr && current->isUser ? current->file.getFileName() : juce::String(), nullptr);

    if (auto xml = tree.createXml())
    {
        xml->setTagName (kStateType);
        copyXmlToBinary (*xml, destData);
    }
}

void NolvBassSynthAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

bool NolvBassSynthAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    // Everything that can refuse the blob is checked before anything changes.
    auto xml = unwrapStateBlob (data, sizeInBytes);
    if (xml == nullptr)
        return false;
    auto tree = nolvpresets::stateTreeFromXml (*xml);
    if (! tree.isValid())
        return false;

    const StateLock::ScopedLockType lock (messageStateLock);
    stateGeneration.raise();
    applyTree (tree, TreeSource::state, [this, &tree] { restoreInstanceSettings (tree); });
    return true;
}

// What a state holds beyond the sound: the editor's settings, the clip's trigger and sync, and
// the preset selection (under messageStateLock, from applyTree, before the trim is read).
void NolvBassSynthAudioProcessor::restoreInstanceSettings (const juce::ValueTree& tree)
{
    float scale = 1.0f;
    if (readFiniteFloat (tree, "uiScale", scale))
    {
        const float kept = juce::jlimit (0.25f, 5.0f, scale);
        ui.scale.store (kept);
        ui.scaleChosen.store (tree.hasProperty ("uiScaleChosen") || kept != 1.0f);
    }

    float tab = 0.0f;
    if (readFiniteFloat (tree, "uiTab", tab))
        ui.tab.store (juce::jlimit (0, 3, nolvplatform::readInt (tree.getProperty ("uiTab"))));

    engineShared.clipTrigger.exchange (tree.getProperty ("clipTrigger").toString() == "note" ? 1 : 0);
    engineShared.clipNoteSync.exchange (tree.getProperty ("clipNoteSync").toString() == "bar" ? 1 : 0);

    if (tree.hasProperty ("selPresetIndex"))
        restoreSelection (tree);
}

void NolvBassSynthAudioProcessor::applyTree (const juce::ValueTree& tree, TreeSource source,
                                             const std::function<void()>& beforeTrim)
{
    parameterState.replaceState (tree);
    defaultMissingParams (tree);
    learn.deserialiseMidiLearn (tree.getProperty ("midiLearn").toString());

    const bool fromPreset = source == TreeSource::userPreset;
    if (tree.hasProperty ("clipData"))
    {
        if (fromPreset)
            document.clipCheckpoint();   // the clip as it was can be brought back by undo
        document.loadClipText (tree.getProperty ("clipData").toString());
    }
    // A stored grid wins over the one the clip text implies. A state's view settings apply with
    // or without a clip; a preset's only with the clip they were saved with.
    if (! fromPreset || tree.hasProperty ("clipData"))
        document.readClipView (tree);

    if (beforeTrim)
        beforeTrim();

    // After the selection: an unplayable trim falls back to the selected preset's.
    engineShared.presetTrim.exchange (nolvpresets::trimFrom (tree, selectedPresetTrim()));
    // The host heard nothing of the values that changed (and may still hold ones announced before).
    engineShared.announceValues.store (true, std::memory_order_release);
}

//==============================================================================
} // namespace nolvprocessor
