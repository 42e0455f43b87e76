#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "update/UpdateChecker.h"

namespace nolvui::panels
{
// The small tooltip-styled note that shows under the update badge after a successful manual
// check: "Version <latest> available" or "You’re up to date". A click or 3.5 seconds hide it.
// The editor adds it hidden (right after the badge) and calls show(); it is drawn by the
// look-and-feel's tooltip drawing, the editor's own. Message thread.
class UpdateNote : public juce::Component,
                   private juce::Timer
{
public:
    static constexpr int kShowMs = 3500;

    UpdateNote() = default;
    ~UpdateNote() override;

    // Sets the text, sizes the note to it, places it centred under the badge's rectangle (used
    // whether or not the badge is visible), keeps it inside the parent, shows it in front
    // without taking the keyboard focus, and (re)starts the 3.5 s.
    void show (const juce::String& newText, juce::Rectangle<int> badgeBounds);

    // Where show() puts a note whose laid-out text measures textWidth by textHeight: 18 by 12
    // wider and taller (the panel's insets) rounded up plus 1, its centre under the badge's
    // centre, 4 below the badge, then limited to the editor's area.
    static juce::Rectangle<int> placement (float textWidth, float textHeight,
                                           juce::Rectangle<int> badgeBounds, int editorWidth, int editorHeight);

    // What a successful manual check says, from the checker's result.
    static juce::String textFor (const nolvupdate::UpdateChecker&);

    const juce::String& getText() const noexcept { return text; }
    bool isCountingDown() const { return isTimerRunning(); }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    void dismiss();

    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateNote)
};
} // namespace nolvui::panels
