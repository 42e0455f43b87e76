#pragma once
// The scale the editor's window is shown at: the UI scale the user chose (kept in the processor,
// so the saved state and every later editor of the instance open at it), the host's scale on top,
// and the UI scale lowered to the largest listed one that keeps the window inside the screen's
// work area (UiScale.h). Message thread only.
#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/PluginProcessor.h"

namespace nolvui::editor
{
class EditorScaling
{
public:
    EditorScaling (juce::AudioProcessorEditor& editor, nolvprocessor::NolvBassSynthAudioProcessor::UiSettings&);

    float uiScale() const noexcept { return scaling.uiScale; }   // the UI scale applied

    // The scale the editor opens at (before it is on the screen: the primary display's work area).
    void applyStartScale();
    // Hosts on Linux set their own scale after construction: shown as host scale x UI scale, the
    // UI scale lowered when the two together would outgrow the screen.
    void setHostScale (float newScale);
    // The main menu's choice of the listed scales (kListedPercents), kept as chosen.
    void chooseUiScale (int index);

private:
    juce::AudioProcessorEditor& editor;
    nolvprocessor::NolvBassSynthAudioProcessor::UiSettings& settings;

    struct Scales
    {
        float uiScale = 1.0f;         // the UI scale this editor applied
        float uiScaleWanted = 1.0f;   // the one chosen (or the automatic one); uiScale when it fits the screen
        float hostScale = 1.0f;       // the scale the host asked for (Linux wrappers), applied on top
    };
    Scales scaling;

    // Applies the UI scale that fits the work area for the one wanted (uiScaleWanted).
    void applyUiScale();
    // Where the editor owns its window (the Standalone), moves that window, grown by a new scale,
    // back into the work area of its screen; in a plug-in host the host places the window.
    void keepOwnWindowInWorkArea();
};
} // namespace nolvui::editor
