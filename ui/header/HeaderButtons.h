#pragma once
// The header's preset buttons: "<" and ">" step through the preset list, the preset window shows the
// preset's number and name (a click opens the preset browser), and MENU opens the main menu. The
// editor wires the window and MENU through the hooks; the arrows select a preset themselves.
// Message thread only.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

#include "processor/PluginProcessor.h"
#include "ui/toolkit/PresetWindow.h"

struct EditorProbe;

namespace nolvui::header
{
class HeaderButtons
{
public:
    explicit HeaderButtons (nolvprocessor::NolvBassSynthAudioProcessor&);

    // What the preset window and MENU do (set by the editor before the first click).
    std::function<void()> onBrowse, onMenu;

    // Looks; the buttons and the window added to the editor above what it holds so far, in their
    // stacking order; the preset shown.
    void setUp (juce::Component& editor);
    // The panel's look: engraved panel buttons and the window's ink.
    void styleForPanel();
    // The window and the arrows at the canvas's top right, MENU beside the A/B buttons; returns the
    // x of "<", which the output knobs are placed from.
    int layOut (int canvasWidth);

    // Steps through the preset list, wrapping both ways; with no current preset (-1) ">" gives
    // the first and "<" the second-to-last.
    void stepPreset (int delta);
    // The selection's counter and name in the window (one snapshot of the selection: host threads
    // write it too).
    void showPreset();

    juce::Component& menu() noexcept { return menuButton; }
    juce::Component& presetWindow() noexcept { return presetName; }

private:
    friend struct ::EditorProbe;

    nolvprocessor::NolvBassSynthAudioProcessor& processor;
    juce::TextButton presetPrevButton { "<" }, presetNextButton { ">" };
    PresetWindow presetName;
    juce::TextButton menuButton { "MENU" };
};
} // namespace nolvui::header
