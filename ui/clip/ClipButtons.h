#pragma once
// The CLIP page's buttons beside the piano roll: the clip ON (a parameter), PLAY (the preview, or what
// the clip is following), the bassline's name (opens the bassline browser) and its arrows, UNDO,
// REDO, and CLOSE (back to the main panel). The editor wires what a button does through the hooks and
// adds the buttons to itself; this class styles them, places them at the roll's corner, shows them
// with the page and shows the clip's state on them. Message thread only.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

#include "processor/EngineShared.h"
#include "processor/clip/ClipDocument.h"
#include "ui/toolkit/ClickableLabel.h"
#include "ui/toolkit/ControlLinks.h"

struct EditorProbe;

namespace nolvui::clip
{
class ClipButtons
{
public:
    ClipButtons (juce::AudioProcessorValueTreeState&, const nolvprocessor::EngineShared&, nolvclip::ClipDocument&);

    // What the buttons do (set by the editor before the first click).
    std::function<void()> onPlay, onClose, onBrowse;
    std::function<void (int delta)> onStepBassline;
    std::function<void (bool undo)> onHistory;

    // Looks and tooltips; then the buttons added to the editor above what it holds so far, in their
    // stacking order, hidden, and ON bound to its parameter.
    void setUp();
    void addTo (juce::Component& editor);
    std::unique_ptr<nolvui::ButtonLink> linkOnButton();

    void setShown (bool shown);
    bool isShown() const noexcept { return playButton.isVisible(); }
    // Above the full-page piano roll, in their stacking order.
    void raise();
    // Beside the roll's top-left corner; CLOSE at the canvas's top right.
    void layOut (juce::Rectangle<int> roll, int canvasWidth);
    // PLAY's text, state and tooltip, UNDO and REDO, and the bassline's name, from the clip's state
    // now; returns the clip's length in bars (one snapshot of the clip document).
    int showState();

private:
    friend struct ::EditorProbe;

    juce::AudioProcessorValueTreeState& apvts;
    const nolvprocessor::EngineShared& shared;
    nolvclip::ClipDocument& document;

    juce::TextButton onButton { "ON" }, playButton { "PLAY" }, prevButton { "<" }, nextButton { ">" }, closeButton { "CLOSE" },
        undoButton { "UNDO" }, redoButton { "REDO" };
    ClickableLabel name;
};
} // namespace nolvui::clip
