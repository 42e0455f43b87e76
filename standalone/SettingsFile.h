#pragma once
#include <juce_data_structures/juce_data_structures.h>

#include <functional>

// Writing the Standalone's own settings file (~/.config/Nolv Bass Synth.settings).
//
// The framework's properties class writes by replacing the file with a new one: a symbolic link
// (a dotfiles folder) becomes a plain file, a second hard link is parted, mode 600 becomes 644.
// So the application tells it never to write (doNotSave) and writes the same text itself through
// the careful writer (platform/AtomicFile.h): a link stays a link and its file gets the settings,
// permissions, owner and group are kept, a file with other names is refused and left as it was.
// Message thread only.
namespace nolvstandalone
{
// The framework's options for the file, with its own writing turned off.
juce::PropertiesFile::Options settingsOptions (juce::PropertiesFile::Options options);

// The text the framework's properties class writes for these values: a value that is XML goes in
// as an element, any other as an attribute. XML is recognised by the careful reader, so a value
// the framework's parser cannot take safely is kept as text.
juce::String settingsText (juce::PropertySet& values);

// Writes the values to the file through the careful writer, creating its folder when missing.
// On success the properties no longer need saving; on failure error says why and nothing at the
// path has changed.
bool saveSettings (juce::PropertiesFile& settings, juce::String& error);

// Saves the settings a while after they change (as the framework's own timer would have) and
// whenever asked. A failed save is reported on stderr (again only when the reason changes) and
// tried again at the next change and when asked, so once the file can be written nothing of the
// run is lost. The first refusal in the saver's life is also handed to firstRefusal (the
// application tells the user in its window), whether a save met it or checkWritable.
class SettingsSaver final : private juce::ChangeListener, private juce::Timer
{
public:
    using Refusal = std::function<void (const juce::String& why)>;

    SettingsSaver (juce::PropertiesFile& settings, int millisecondsBeforeSaving, Refusal firstRefusal = {});
    ~SettingsSaver() override;

    // Writes now if anything changed since the last write.
    void saveIfNeeded();

    // Whether the file as it stands now would be written, found by the careful writer's own
    // checks (a temporary file is made beside it and removed; the file is not touched); a refusal
    // is reported as a failed save's. Nothing is checked before the folder exists: the first
    // save makes it.
    void checkWritable();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void refused (const juce::String& why);

    juce::PropertiesFile& settings;
    const int delayMs;
    Refusal firstRefusal;
    bool toldOfRefusal = false;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE (SettingsSaver)
};
} // namespace nolvstandalone
