#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The Standalone's word to the user that its settings file cannot be written: a small window of
// its own over the main one, with the file, the reason and an OK key. It is not modal (the editor
// goes on playing and taking input behind it) and the application shows it once a run.
// Message thread.
namespace nolvstandalone
{
class SettingsNotice final : public juce::DocumentWindow
{
public:
    static constexpr const char* kTitle = "Settings not saved";

    SettingsNotice (const juce::String& applicationName, const juce::File& settingsFile, const juce::String& why);

    // Shown centred over the application's window.
    void showOver (juce::Component& mainWindow);

    void closeButtonPressed() override;

    // The words shown (for tests).
    juce::String text() const;

private:
    class Content;
    Content* content = nullptr;
};
} // namespace nolvstandalone
