// What the editor asks of the preset list and the parameter state: the list and the current entry
// as it shows them, deleting the current user preset, and the patch clipboard. Message thread;
// whatever host threads also write (the list while they read it, the selection, the parameter
// state) is touched under messageStateLock, taken here and never by the editor.
#include "processor/PluginProcessor.h"

#include "platform/NativeFiles.h"
#include "platform/NumberText.h"
#include "platform/SafeXml.h"
#include "platform/Utf8.h"
#include "presets/UserPresets.h"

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
    auto tree = patchTreeFrom (text, apvts);
    if (! tree.isValid())
        return false;

    // Parameter values only: MIDI learn, the clip and the preset selection stay.
    const juce::ScopedLock lock (messageStateLock);
    apvts.replaceState (tree);
    return true;
}
