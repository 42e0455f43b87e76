/*
 * Builds a small window holding selectable text and an OK button. The constructor composes the
 * words once and hands them to the content, and text() reads them back from its editor. The
 * button, its Return shortcut and the title bar's close button all end in closeButtonPressed,
 * which hides the window and leaves deleting it to its owner.
 */
#include "standalone/SettingsNotice.h"

namespace nolvstandalone
{
class SettingsNotice::Content final : public juce::Component
{
public:
    Content (const juce::String& words, std::function<void()> dismiss)
    {
        message.setMultiLine (true, true);
        message.setReadOnly (true);   // read-only but selectable: the path can be copied
        message.setCaretVisible (false);
        message.setScrollbarsShown (false);
        message.setPopupMenuEnabled (true);
        message.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        message.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        message.setText (words, false);
        addAndMakeVisible (message);

        ok.onClick = std::move (dismiss);
        ok.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
        addAndMakeVisible (ok);
        // Calls resized() at once, which lays out both children; the window later takes its size
        // from this one.
        setSize (480, 190);
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced (12);
        // At 480 by 190 the inset leaves 456 by 166; the button takes 80 by 26 at the bottom
        // right, and after the gap the text gets 456 by 132.
        ok.setBounds (area.removeFromBottom (26).removeFromRight (80));
        area.removeFromBottom (8);
        message.setBounds (area);
    }

    juce::TextEditor message;
    juce::TextButton ok { "OK" };
};

SettingsNotice::SettingsNotice (const juce::String& applicationName, const juce::File& settingsFile, const juce::String& why)
    : juce::DocumentWindow (kTitle, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton)
{
    // The reason has to read on from "the file", as "has no name" does.
    const auto words = applicationName + " cannot save its settings (the window's place, the audio set-up and the sound) in\n"
                     + settingsFile.getFullPathName() + ":\nthe file " + why + ".\n\n"
                     + "Put that right before you quit and they are saved then (and whenever they change); "
                       "otherwise this session's settings are not kept.";
    content = new Content (words, [this] { closeButtonPressed(); });
    // The window owns and deletes the content; the member pointer is only a typed way to it.
    setContentOwned (content, true);
    setResizable (false, false);
    setUsingNativeTitleBar (false);
}

void SettingsNotice::showOver (juce::Component& mainWindow)
{
    centreAroundComponent (&mainWindow, getWidth(), getHeight());
    setVisible (true);
    toFront (false);   // the editor keeps the keyboard
}

void SettingsNotice::closeButtonPressed() { setVisible (false); }

juce::String SettingsNotice::text() const { return content->message.getText(); }
} // namespace nolvstandalone
