// Plug-in state, preset selection and user preset files.
//
// The host's state blob and a user preset file carry the same XML: the parameter tree of apvts
// with a few extra root attributes (MIDI learn, the clip and its view, UI settings, trim, clip
// trigger and the preset selection). Both are outside input: they are read leniently, a blob or
// file that cannot be used changes nothing, and no non-finite number gets through to a parameter,
// the trim or the UI scale.
//
// Everything here runs on the message thread or on a host thread asking for state or programs,
// under messageStateLock; the render thread sees the results only through atomics, parameter
// values and the clip hand-over.
#include "processor/PluginProcessor.h"
#include "platform/AtomicFile.h"
#include "platform/NumberText.h"
#include "presets/UserPresets.h"

#include <cfloat>
#include <cmath>

namespace
{
using nolvuserpresets::kStateType;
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
    const auto r = nolvnumber::read (tree.getProperty (key));
    if (! r.fitsFloat())
        return false;
    out = (float) r.value;
    return true;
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
    return nolvuserpresets::parseXmlText (bytes + 8, (size_t) juce::jmin (length, sizeInBytes - 8));
}

// The trim a state or preset file carries: 1.0 when it has none; up to 8. A trim that is no
// finite positive number ("abc", empty, 0, negative, a float below the normal range) would make
// the instance silent, and the next save would write that silence again: then fallback, the
// selected preset's own trim, is played and saved instead.
float trimFrom (const juce::ValueTree& tree, float fallback)
{
    if (! tree.hasProperty ("presetTrim"))
        return 1.0f;
    float trim = 0.0f;
    if (readFiniteFloat (tree, "presetTrim", trim) && trim >= FLT_MIN)
        return juce::jmin (trim, 8.0f);
    return fallback;
}
} // namespace

//==============================================================================
juce::File NolvBassSynthAudioProcessor::userPresetsDir() const
{
    return nolvuserpresets::folder();
}

juce::File NolvBassSynthAudioProcessor::userPresetFileFor (const juce::String& presetName) const
{
    const auto fileName = nolvuserpresets::fileNameFor (presetName);
    if (fileName.isEmpty())
        return {};
    const auto dir = userPresetsDir();
    const auto file = dir.getChildFile (fileName);
    // The cleaned name holds no separator; this only guards against a name that still resolves
    // elsewhere.
    if (file.getParentDirectory() != dir)
        return {};
    return file;
}

void NolvBassSynthAudioProcessor::loadUserPresets()
{
    for (auto& listed : nolvuserpresets::listPresets (userPresetsDir()))
    {
        Preset p;
        p.name = listed.name;
        p.isUser = true;
        p.file = listed.file;
        p.nativePath = std::move (listed.nativePath);
        p.category = "User";
        presets.push_back (std::move (p));
    }
}

//==============================================================================
juce::ValueTree NolvBassSynthAudioProcessor::treeForWriting()
{
    midiLearn.publishLearnedValues();   // a learned controller's latest value is in what is written
    auto tree = apvts.copyState();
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
        const int idx = nolvnumber::readInt (tree.getProperty ("selPresetIndex"));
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
    const juce::ScopedLock lock (messageStateLock);

    auto tree = treeForWriting();
    tree.setProperty ("midiLearn", midiLearn.serialiseMidiLearn(), nullptr);
    tree.setProperty ("clipData", clipDocument.clipText(), nullptr);
    clipDocument.writeClipView (tree);
    const bool scaleChosen = uiScaleChosen.load();
    tree.setProperty ("uiScale", (double) uiScale.load(), nullptr);
    if (scaleChosen)
        tree.setProperty ("uiScaleChosen", true, nullptr);
    tree.setProperty ("uiTab", uiTab.load(), nullptr);
    tree.setProperty ("presetTrim", (double) shared.presetTrim.load (std::memory_order_relaxed), nullptr);
    if (shared.clipTrigger.load (std::memory_order_relaxed) == 1)
        tree.setProperty ("clipTrigger", "note", nullptr);
    if (shared.clipNoteSync.load (std::memory_order_relaxed) == 1)
        tree.setProperty ("clipNoteSync", "bar", nullptr);

    const auto selection = currentPreset.get();
    const bool valid = selection.index >= 0 && selection.index < (int) presets.size();
    const Preset* current = valid ? &presets[(size_t) selection.index] : nullptr;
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
    auto tree = nolvuserpresets::stateTreeFromXml (*xml);
    if (! tree.isValid())
        return false;

    const juce::ScopedLock lock (messageStateLock);

    apvts.replaceState (tree);
    defaultMissingParams (tree);

    midiLearn.deserialiseMidiLearn (tree.getProperty ("midiLearn").toString());

    if (tree.hasProperty ("clipData"))
        clipDocument.loadClipText (tree.getProperty ("clipData").toString());
    clipDocument.readClipView (tree);   // a stored grid wins over the one the clip text implies

    float scale = 1.0f;
    if (readFiniteFloat (tree, "uiScale", scale))
    {
        const float kept = juce::jlimit (0.25f, 5.0f, scale);
        uiScale.store (kept);
        uiScaleChosen.store (tree.hasProperty ("uiScaleChosen") || kept != 1.0f);
    }

    float tab = 0.0f;
    if (readFiniteFloat (tree, "uiTab", tab))
        uiTab.store (juce::jlimit (0, 3, nolvnumber::readInt (tree.getProperty ("uiTab"))));

    shared.clipTrigger.exchange (tree.getProperty ("clipTrigger").toString() == "note" ? 1 : 0);
    shared.clipNoteSync.exchange (tree.getProperty ("clipNoteSync").toString() == "bar" ? 1 : 0);

    if (tree.hasProperty ("selPresetIndex"))
        restoreSelection (tree);

    // After the selection: an unplayable trim falls back to the restored preset's.
    shared.presetTrim.exchange (trimFrom (tree, selectedPresetTrim()));
    // The host heard nothing of this restore (and may still hold values announced before it).
    shared.announceValues.store (true, std::memory_order_release);
    return true;
}

//==============================================================================
bool NolvBassSynthAudioProcessor::selectPreset (int index)
{
    auto markCurrent = [this] (int i)
    {
        currentPreset.select (i);
        if (i < factoryCount)
            currentProgram = i;
    };

    // A user entry's file is read and parsed without the lock (megabytes, maybe on a slow disk,
    // while hosts asking for state or programs wait on that lock); what it changes is done under
    // the lock. Only the message thread changes the list, and hosts select factory entries alone.
    int i = 0;
    std::string path;
    {
        const juce::ScopedLock lock (messageStateLock);

        if (presets.empty())
            return false;

        i = juce::jlimit (0, (int) presets.size() - 1, index);
        if (! presets[(size_t) i].isUser)
        {
            markCurrent (i);
            applyPreset (i);
            shared.announceValues.store (true, std::memory_order_release);
            return true;
        }
        path = presets[(size_t) i].nativePath;
    }

    // A user file that cannot be read changes nothing, the selection included: otherwise the
    // sound would stay as it was while a preset it is not was shown and saved as current.
    auto xml = presetFiles.read ? presetFiles.read (path) : nolvuserpresets::readXmlFile (path);
    if (xml == nullptr)
        return false;
    auto tree = nolvuserpresets::stateTreeFromXml (*xml);
    if (! tree.isValid())
        return false;

    const juce::ScopedLock lock (messageStateLock);
    if (i >= (int) presets.size() || ! presets[(size_t) i].isUser || presets[(size_t) i].nativePath != path)
        return false;   // the entry went while its file was read

    markCurrent (i);
    apvts.replaceState (tree);
    defaultMissingParams (tree);
    shared.presetTrim.exchange (trimFrom (tree, selectedPresetTrim()));
    midiLearn.deserialiseMidiLearn (tree.getProperty ("midiLearn").toString());

    if (tree.hasProperty ("clipData"))
    {
        clipDocument.clipCheckpoint (true);   // the clip as it was can be brought back by undo
        clipDocument.loadClipText (tree.getProperty ("clipData").toString());
        clipDocument.readClipView (tree);
    }
    // The file's values that equal the current ones were not announced.
    shared.announceValues.store (true, std::memory_order_release);
    return true;
}

bool NolvBassSynthAudioProcessor::saveUserPreset (const juce::String& name)
{
    const auto trimmed = name.trim();
    const auto file = userPresetFileFor (trimmed);
    if (file == juce::File())
        return false;

    if (! file.getParentDirectory().createDirectory().wasOk())
        return false;

    // The state is read as one moment under the lock; it is turned into text and written to disk
    // (two waits for the disk: the file, then its folder) without it, so that a host asking for
    // its state or a program meanwhile does not wait for the disk.
    std::unique_ptr<juce::XmlElement> xml;
    {
        const juce::ScopedLock lock (messageStateLock);

        auto tree = treeForWriting();
        tree.removeProperty ("presetName", nullptr);
        tree.setProperty ("midiLearn", midiLearn.serialiseMidiLearn(), nullptr);
        tree.setProperty ("clipData", clipDocument.clipText(), nullptr);
        clipDocument.writeClipView (tree);
        tree.setProperty ("uiScale", (double) uiScale.load(), nullptr);
        tree.setProperty ("uiTab", uiTab.load(), nullptr);
        // The trim belongs to the sound: without it the preset would load at 1.0 (or at whatever
        // trim an older tree happened to carry) instead of the level it was saved at.
        tree.setProperty ("presetTrim", (double) shared.presetTrim.load (std::memory_order_relaxed), nullptr);
        tree.setProperty ("presetName", trimmed, nullptr);
        xml = tree.createXml();
    }
    if (xml == nullptr)
        return false;
    xml->setTagName (kStateType);

    // Written beside the target and renamed over it only once complete and on disk: a full disk
    // or a file-size limit never costs the preset that was there.
    const auto text = xml->toString();
    const bool written = presetFiles.write ? presetFiles.write (file, text)
                                           : nolvplatform::replaceFileAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (! written)
        return false;

    // The list is the message thread's to change, but host threads read it.
    const juce::ScopedLock lock (messageStateLock);

    // Same file by the platform's rule (letter case counts on Linux): "Bass" and "bass" are two
    // files and two entries.
    for (size_t i = 0; i < presets.size(); ++i)
    {
        if (presets[i].isUser && presets[i].file == file)
        {
            presets[i].name = trimmed;
            presets[i].nativePath = file.getFullPathName().toStdString();
            currentPreset.select ((int) i);
            return true;
        }
    }

    Preset entry;
    entry.name = trimmed;
    entry.isUser = true;
    entry.file = file;
    entry.nativePath = file.getFullPathName().toStdString();
    entry.category = "User";
    presets.push_back (entry);
    currentPreset.select ((int) presets.size() - 1);
    return true;
}
