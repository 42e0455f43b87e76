// The processor's preset operations: building the list, selecting and loading an entry, saving
// and deleting user preset files, and what the editor asks of the list and the parameter state
// (the list and the current entry as it shows them, the patch clipboard). What a record, a file's
// trim or a patch sets is worked out in presets/. Message thread; whatever host threads also
// write (the list while they read it, the selection, the parameter state) is touched under
// messageStateLock, taken here and never by the editor.
#include "processor/PluginProcessor.h"

#include "platform/AtomicFile.h"
#include "platform/NativeFiles.h"
#include "presets/PresetLoading.h"
#include "presets/UserPresets.h"

namespace nolvprocessor
{
void NolvBassSynthAudioProcessor::startAsFirstProgram()
{
    // A new instance is what it reports to hosts from the start, program 0: INIT, its values and
    // trim, not the layout's defaults (INIT gives both oscillator levels and the trim values of
    // its own). A VST3 host's program change reaches the plug-in only when the number changes,
    // so INIT chosen first from its list does nothing: it must already be playing.
    //
    // The parameters INIT leaves at their defaults keep them exactly as built. The value-tree
    // state keeps a restored value bit for bit only when it already holds it; set through the
    // parameter, a default of a skewed range comes back a rounding away, and a state saved by a
    // fresh instance of an earlier version (holding the defaults as built) would not reload the
    // same. Construction: nothing listens yet, and the selection already names entry 0.
    if (presets.empty())
        return;
    const auto& init = presets.front();
    for (const auto& [id, v] : nolvpresets::valuesToLoad (init, getParameters()))
        if (auto* param = parameterState.getParameter (id))
            if (v != param->convertFrom0to1 (param->getDefaultValue()))
                param->setValueNotifyingHost (param->convertTo0to1 (v));
    engineShared.presetTrim.store (init.trim);
    lastApplied = { 0, heldValues() };
}

std::vector<float> NolvBassSynthAudioProcessor::heldValues()
{
    std::vector<float> held;
    held.reserve ((size_t) getParameters().size() + 1);
    for (auto* param : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            if (auto* value = parameterState.getRawParameterValue (ranged->getParameterID()))
                held.push_back (value->load());
    held.push_back (engineShared.presetTrim.load());
    return held;
}

void NolvBassSynthAudioProcessor::applyPreset (int index)
{
    if (index < 0 || index >= (int) presets.size())
        return;

    // The entry applied last, chosen again with every value and the trim as it left them (INIT
    // on a new instance above all, which an LV2 host loads whatever program is current), moves
    // nothing: each parameter only tells the host its value again, as every load does. Set
    // again, a value would land where the parameter's round trip puts it: the defaults a new
    // instance holds as built (EQ Mid Freq's 999.9998779) move a float rounding away
    // (999.9998169), and the saved state would differ from a new instance's while nothing is
    // heard. Any other time every value is set, so that an entry gives the same state whatever
    // came before.
    const bool unchanged = index == lastApplied.index && heldValues() == lastApplied.held;

    // Work on a copy: the notifications below reach host and editor code, which must not be able
    // to pull the record out from under the loop.
    const nolvpresets::Preset p = presets[(size_t) index];
    const auto values = nolvpresets::valuesToLoad (p, getParameters());

    // The trim goes first, so that the render thread never plays the new sound at the old level
    // for longer than the parameters take to arrive.
    engineShared.presetTrim.exchange (p.trim);

    for (const auto& [id, v] : values)
    {
        if (auto* param = parameterState.getParameter (id))
        {
            if (unchanged)
                param->sendValueChangedMessageToListeners (param->getValue());
            else
                param->setValueNotifyingHost (param->convertTo0to1 (v));   // clamps to the range
        }
    }
    lastApplied = { index, heldValues() };
}

NolvBassSynthAudioProcessor::PresetListing NolvBassSynthAudioProcessor::presetListing() const
{
    const StateLock::ScopedLockType lock (messageStateLock);
    PresetListing listing;
    listing.entries.reserve (presets.size());
    for (const auto& p : presets)
        listing.entries.push_back ({ p.name, p.category, p.isUser });
    listing.current = currentPreset.index();
    return listing;
}

std::optional<NolvBassSynthAudioProcessor::PresetEntry> NolvBassSynthAudioProcessor::presetEntry (int index) const
{
    const StateLock::ScopedLockType lock (messageStateLock);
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
    const auto pathOf = [] (const nolvpresets::Preset& entry)
    {
        return entry.nativePath.empty() ? entry.file.getFullPathName().toStdString() : entry.nativePath;
    };
    int current = 0;
    std::string path;
    std::uint64_t taken = 0;
    {
        const StateLock::ScopedLockType lock (messageStateLock);
        current = currentPreset.index();
        if (current < 0 || current >= (int) presets.size() || ! presets[(size_t) current].isUser)
            return PresetDeletion::noUserPreset;

        const auto& entry = presets[(size_t) current];
        presetName = entry.name;
        path = pathOf (entry);
        taken = stateGeneration.now();
    }
    if (! (presetFiles.remove ? presetFiles.remove (path) : nolvplatform::removeFile (path)))
        return PresetDeletion::fileStays;

    int next = 0;
    {
        const StateLock::ScopedLockType lock (messageStateLock);
        // Only this thread changes the list, so the entry is where it was; checked all the same.
        if (current >= (int) presets.size() || pathOf (presets[(size_t) current]) != path)
            return PresetDeletion::deleted;
        presets.erase (presets.begin() + current);

        if (stateGeneration.now() != taken)
        {
            // A host restored a state or changed the program while the file was removed: what it
            // made sound stays current, found at its place in the shorter list, or named as gone
            // when it was the deleted preset.
            const int marked = currentPreset.index();
            if (marked == current)
                currentPreset.markMissing (presetName);
            else if (marked > current)
                currentPreset.select (marked - 1);
            return PresetDeletion::deleted;
        }
        // Until the next entry's file is read, the deleted preset sounds, unlisted.
        currentPreset.markMissing (presetName);
        taken = stateGeneration.raise();
        next = juce::jmin (current, (int) presets.size() - 1);
    }
    // The entry that took its place (or the new last one) becomes current and sounds, unless a
    // host restored a state or changed the program while its file was read. When it cannot be
    // read, the deleted preset sounds on, marked as gone.
    selectEntry (next, taken);
    return PresetDeletion::deleted;
}

juce::String NolvBassSynthAudioProcessor::patchText()
{
    // JUCE's default XML text: a declaration, lines wrapped at 60 characters, "\r\n" line ends.
    if (auto xml = parameterState.copyState().createXml())
        return xml->toString();
    return {};
}

bool NolvBassSynthAudioProcessor::pastePatch (const juce::String& text)
{
    auto tree = nolvpresets::patchTreeFrom (text, parameterState);
    if (! tree.isValid())
        return false;

    // Parameter values only: MIDI learn, the clip and the preset selection stay. The tree is made
    // from the text alone, so a host's restore before this lock is simply pasted over.
    const StateLock::ScopedLockType lock (messageStateLock);
    stateGeneration.raise();
    parameterState.replaceState (tree);
    return true;
}

juce::ValueTree NolvBassSynthAudioProcessor::recallParameterState (const juce::ValueTree& slot)
{
    const StateLock::ScopedLockType lock (messageStateLock);
    auto replaced = parameterState.copyState();
    if (slot.isValid())
    {
        stateGeneration.raise();
        parameterState.replaceState (slot.createCopy());   // later edits of the live state never reach the slot
    }
    return replaced;
}

//==============================================================================
// Selecting an entry and the user preset files.
juce::File NolvBassSynthAudioProcessor::userPresetsDir() const
{
    return nolvpresets::userFolder();
}

juce::File NolvBassSynthAudioProcessor::userPresetFileFor (const juce::String& presetName) const
{
    const auto fileName = nolvpresets::fileNameFor (presetName);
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
    for (auto& listed : nolvpresets::listPresets (userPresetsDir()))
    {
        nolvpresets::Preset p;
        p.name = listed.name;
        p.isUser = true;
        p.file = listed.file;
        p.nativePath = std::move (listed.nativePath);
        p.category = "User";
        presets.push_back (std::move (p));
    }
}

bool NolvBassSynthAudioProcessor::selectPreset (int index)
{
    return selectEntry (index, std::nullopt) == Selection::made;
}

NolvBassSynthAudioProcessor::Selection NolvBassSynthAudioProcessor::selectEntry (int index, std::optional<std::uint64_t> onlyIfUnchangedSince)
{
    auto markCurrent = [this] (int i)
    {
        currentPreset.select (i);
        if (i < factoryCount)
            currentProgram = i;
        stateGeneration.raise();
    };
    auto overtaken = [&] { return onlyIfUnchangedSince.has_value() && *onlyIfUnchangedSince != stateGeneration.now(); };

    // A user entry's file is read and parsed without the lock (megabytes, maybe on a slow disk,
    // while hosts asking for state or programs wait on that lock); what it changes is done under
    // the lock. Only the message thread changes the list, and hosts select factory entries alone.
    int i = 0;
    std::string path;
    {
        const StateLock::ScopedLockType lock (messageStateLock);

        if (overtaken())
            return Selection::overtaken;
        if (presets.empty())
            return Selection::unreadable;

        i = juce::jlimit (0, (int) presets.size() - 1, index);
        if (! presets[(size_t) i].isUser)
        {
            markCurrent (i);
            applyPreset (i);
            engineShared.announceValues.store (true, std::memory_order_release);
            return Selection::made;
        }
        path = presets[(size_t) i].nativePath;
    }

    // A user file that cannot be read changes nothing, the selection included: otherwise the
    // sound would stay as it was while a preset it is not was shown and saved as current.
    auto xml = presetFiles.read ? presetFiles.read (path) : nolvpresets::readXmlFile (path);
    if (xml == nullptr)
        return Selection::unreadable;
    auto tree = nolvpresets::stateTreeFromXml (*xml);
    if (! tree.isValid())
        return Selection::unreadable;

    const StateLock::ScopedLockType lock (messageStateLock);
    if (overtaken())
        return Selection::overtaken;
    if (i >= (int) presets.size() || ! presets[(size_t) i].isUser || presets[(size_t) i].nativePath != path)
        return Selection::unreadable;   // the entry went while its file was read

    markCurrent (i);
    applyTree (tree, TreeSource::userPreset);
    return Selection::made;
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
    std::uint64_t taken = 0;
    {
        const StateLock::ScopedLockType lock (messageStateLock);

        taken = stateGeneration.now();
        auto tree = treeForWriting();
        tree.removeProperty ("presetName", nullptr);
        tree.setProperty ("midiLearn", learn.serialiseMidiLearn(), nullptr);
        tree.setProperty ("clipData", document.clipText(), nullptr);
        document.writeClipView (tree);
        tree.setProperty ("uiScale", (double) ui.scale.load(), nullptr);
        tree.setProperty ("uiTab", ui.tab.load(), nullptr);
        // The trim belongs to the sound: without it the preset would load at 1.0 (or at whatever
        // trim an older tree happened to carry) instead of the level it was saved at.
        tree.setProperty ("presetTrim", (double) engineShared.presetTrim.load (std::memory_order_relaxed), nullptr);
        tree.setProperty ("presetName", trimmed, nullptr);
        xml = tree.createXml();
    }
    if (xml == nullptr)
        return false;
    xml->setTagName (nolvpresets::kStateType);

    // Written beside the target and renamed over it only once complete and on disk: a full disk
    // or a file-size limit never costs the preset that was there.
    const auto text = xml->toString();
    const bool written = presetFiles.write ? presetFiles.write (file, text)
                                           : nolvplatform::replaceFileAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (! written)
        return false;

    // The list is the message thread's to change, but host threads read it.
    const StateLock::ScopedLockType lock (messageStateLock);

    // The saved entry becomes current only when it is what sounds: a host that restored a state or
    // changed the program while the file was written decided the sound, and its preset stays
    // marked (the new entry is listed all the same).
    const auto markIfStillSounding = [&] (int i)
    {
        if (stateGeneration.now() != taken)
            return;
        currentPreset.select (i);
        stateGeneration.raise();
    };

    // Same file by the platform's rule (letter case counts on Linux): "Bass" and "bass" are two
    // files and two entries.
    for (size_t i = 0; i < presets.size(); ++i)
    {
        if (presets[i].isUser && presets[i].file == file)
        {
            presets[i].name = trimmed;
            presets[i].nativePath = file.getFullPathName().toStdString();
            markIfStillSounding ((int) i);
            return true;
        }
    }

    nolvpresets::Preset entry;
    entry.name = trimmed;
    entry.isUser = true;
    entry.file = file;
    entry.nativePath = file.getFullPathName().toStdString();
    entry.category = "User";
    presets.push_back (entry);
    markIfStillSounding ((int) presets.size() - 1);
    return true;
}
} // namespace nolvprocessor
