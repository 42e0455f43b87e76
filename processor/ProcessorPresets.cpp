// The processor's preset operations: building the list, loading a record, and what the editor
// asks of the list and the parameter state (the list and the current entry as it shows them,
// deleting the current user preset, the patch clipboard). What a record or a patch sets is worked
// out in presets/; selectPreset and the user preset files live with the state code in
// ProcessorState.cpp. Message thread; whatever host threads also write (the list while they read
// it, the selection, the parameter state) is touched under messageStateLock, taken here and never
// by the editor.
#include "processor/PluginProcessor.h"

#include "platform/NativeFiles.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetLoading.h"

void NolvBassSynthAudioProcessor::buildPresets()
{
    presets.clear();
    for (const auto& p : nolvfactory::makeFactoryPresets())
        presets.push_back (p);
}

void NolvBassSynthAudioProcessor::applyPreset (int index)
{
    if (index < 0 || index >= (int) presets.size())
        return;

    // Work on a copy: the notifications below reach host and editor code, which must not be able
    // to pull the record out from under the loop.
    const Preset p = presets[(size_t) index];
    const auto values = nolvpresets::valuesToLoad (p, getParameters());

    // The trim goes first, so that the render thread never plays the new sound at the old level
    // for longer than the parameters take to arrive.
    shared.presetTrim.exchange (p.trim);

    for (const auto& [id, v] : values)
        if (auto* param = apvts.getParameter (id))
            param->setValueNotifyingHost (param->convertTo0to1 (v));   // clamps to the range
}

NolvBassSynthAudioProcessor::PresetListing NolvBassSynthAudioProcessor::presetListing() const
{
    const juce::ScopedLock lock (messageStateLock);
    PresetListing listing;
    listing.entries.reserve (presets.size());
    for (const auto& p : presets)
        listing.entries.push_back ({ p.name, p.category, p.isUser });
    listing.current = currentPreset.index();
    return listing;
}

std::optional<NolvBassSynthAudioProcessor::PresetEntry> NolvBassSynthAudioProcessor::presetEntry (int index) const
{
    const juce::ScopedLock lock (messageStateLock);
    if (index < 0 || index >= (int) presets.size())
        return std::nullopt;
    const auto& p = presets[(size_t) index];
    return PresetEntry { p.name, p.category, p.isUser };
}

NolvBassSynthAudioProcessor::ShownPreset NolvBassSynthAudioProcessor::shownPreset() const
{
    // The list changes only on the message thread, which is the caller: read without the lock, so
    // that the 33 ms poll never waits for a host thread's state call.
    const auto selection = currentPreset.get();
    ShownPreset shown;
    shown.index = selection.index;
    shown.count = (int) presets.size();
    shown.factoryCount = factoryCount;
    const bool listed = selection.index >= 0 && selection.index < shown.count;
    shown.name = listed ? presets[(size_t) selection.index].name : selection.missingName;
    shown.isUser = listed && presets[(size_t) selection.index].isUser;
    return shown;
}

NolvBassSynthAudioProcessor::PresetDeletion NolvBassSynthAudioProcessor::deleteCurrentUserPreset (juce::String& presetName)
{
    // The list is shared with host threads asking for programs; the file is removed, and the
    // next entry's file read, without the lock (the list changes only here, on the message thread).
    const auto pathOf = [] (const Preset& entry)
    {
        return entry.nativePath.empty() ? entry.file.getFullPathName().toStdString() : entry.nativePath;
    };
    int current = 0;
    std::string path;
    {
        const juce::ScopedLock lock (messageStateLock);
        current = currentPreset.index();
        if (current < 0 || current >= (int) presets.size() || ! presets[(size_t) current].isUser)
            return PresetDeletion::noUserPreset;

        const auto& entry = presets[(size_t) current];
        presetName = entry.name;
        path = pathOf (entry);
    }
    if (! nolvplatform::removeFile (path))
        return PresetDeletion::fileStays;

    int next = 0;
    {
        const juce::ScopedLock lock (messageStateLock);
        // Only this thread changes the list, so the entry is where it was; checked all the same.
        if (current >= (int) presets.size() || pathOf (presets[(size_t) current]) != path)
            return PresetDeletion::deleted;
        presets.erase (presets.begin() + current);
        next = juce::jmin (current, (int) presets.size() - 1);
        currentPreset.select (next);
    }
    // The entry that took its place (or the new last one) becomes current and sounds.
    if (! selectPreset (next))
    {
        // It could not be read: the sound is still the deleted preset's, now unlisted.
        const juce::ScopedLock lock (messageStateLock);
        currentPreset.markMissing (presetName);
    }
    return PresetDeletion::deleted;
}

juce::String NolvBassSynthAudioProcessor::patchText()
{
    // JUCE's default XML text: a declaration, lines wrapped at 60 characters, "\r\n" line ends.
    if (auto xml = apvts.copyState().createXml())
        return xml->toString();
    return {};
}

bool NolvBassSynthAudioProcessor::pastePatch (const juce::String& text)
{
    auto tree = nolvpresets::patchTreeFrom (text, apvts);
    if (! tree.isValid())
        return false;

    // Parameter values only: MIDI learn, the clip and the preset selection stay.
    const juce::ScopedLock lock (messageStateLock);
    apvts.replaceState (tree);
    return true;
}
