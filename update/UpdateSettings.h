#pragma once
#include <juce_core/juce_core.h>

namespace nolvupdate
{
// The update check's settings file: "Settings.xml" beside the user preset folder
// (<application data>/Tolm/Nolv Bass/). Same layout as a juce::PropertiesFile stored as XML (root
// "PROPERTIES", one "VALUE" element per key with "name" and "val"), case-sensitive keys.
//
// The file comes from disk, so it is read through the project's careful XML reader rather than
// the properties class's own parser, and written by replacing it atomically: a failed save (full
// disk, no permission) leaves the previous file whole. What a failed save meant the file to hold
// is kept in memory for the rest of the process and read in place of the file, until a save goes
// through: a file that cannot be written must not make every editor fetch again.
// Open it fresh for each use; nothing keeps it open. Message thread.
class UpdateSettingsFile
{
public:
    // Reads the file (or what a failed save kept for it); a missing, unreadable or foreign file
    // reads as empty.
    explicit UpdateSettingsFile (const juce::File& file);

    // <application data>/Tolm/Nolv Bass/Settings.xml (the Linux data folder has no
    // "Application Support" level, as for the presets).
    static juce::File defaultFile();

    const juce::File& getFile() const noexcept { return file; }

    bool containsKey (const juce::String& key) const;
    juce::String getValue (const juce::String& key) const;   // empty when missing
    void setValue (const juce::String& key, const juce::String& value);
    void removeValue (const juce::String& key);

    // Writes every key (those of other writers kept as they were read). False when it failed;
    // the values are then kept for the process.
    bool save() const;

private:
    juce::File file;
    juce::StringPairArray values { false };   // case-sensitive, in file order
};
} // namespace nolvupdate
