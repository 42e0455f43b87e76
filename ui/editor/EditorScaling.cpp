// The scale the editor's window is shown at: the one it opens at, the host's, the main menu's
// choice, each fitted to the work area of the screen, and the Standalone's window kept inside it.
#include "ui/editor/EditorScaling.h"

#include <cmath>

#include "ui/editor/UiScale.h"

namespace nolvui::editor
{
EditorScaling::EditorScaling (juce::AudioProcessorEditor& e, nolvprocessor::NolvBassSynthAudioProcessor::UiSettings& s)
    : editor (e), settings (s)
{
}

void EditorScaling::applyStartScale()
{
    // Not on the screen yet: the primary display's work area.
    const auto area = workAreaFor() (editor);
    std::optional<int> userAreaHeight;
    if (area.has_value())
        userAreaHeight = area->getHeight();
    // Read only: neither a limited value, the automatic short-screen scale nor a scale lowered to
    // fit the screen is written back.
    const auto start = startScale (settings.scaleChosen, settings.scale, userAreaHeight);
    scaling.uiScaleWanted = start.value_or (1.0f);
    if (start.has_value() || fittedScale (scaling.uiScaleWanted, scaling.hostScale, area) != scaling.uiScaleWanted)
        applyUiScale();
}

void EditorScaling::applyUiScale()
{
    // A window larger than the screen's work area puts MENU (and the window's own close button) out of
    // reach, and the choice is saved: the largest listed scale that fits is shown instead, while
    // the processor keeps what the user chose.
    scaling.uiScale = fittedScale (scaling.uiScaleWanted, scaling.hostScale, workAreaFor() (editor));
    // Through the base class, so the host's scale stays part of the transform the framework expects.
    editor.juce::AudioProcessorEditor::setScaleFactor (scaling.hostScale * scaling.uiScale);
    editor.setBounds (editor.getX(), editor.getY(), kCanvasWidth, kCanvasHeight);
    keepOwnWindowInWorkArea();
}

void EditorScaling::keepOwnWindowInWorkArea()
{
    // A plug-in's editor only asks for its size: the host's window is the host's to place.
    if (editor.processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;
    auto* window = editor.getTopLevelComponent();
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    if (peer == nullptr)
        return;   // not on the screen yet: the application places the window when it shows it
    const auto area = workAreaFor() (editor);
    if (! area.has_value())
        return;
    // The window has grown to the editor's new size by now (it follows its content at once); its
    // frame, where the window manager draws one, counts as part of it.
    const auto frameIfKnown = peer->getFrameSizeIfPresent();
    const auto frame = frameIfKnown ? *frameIfKnown : juce::BorderSize<int>();
    const auto outer = frame.addedTo (window->getScreenBounds());
    const auto placed = placedWithin (outer, *area);
    if (placed.getPosition() != outer.getPosition())
        window->setTopLeftPosition (window->getPosition() + (placed.getPosition() - outer.getPosition()));
}

void EditorScaling::setHostScale (float newScale)
{
    scaling.hostScale = std::isfinite (newScale) && newScale > 0.0f ? newScale : 1.0f;
    scaling.uiScale = fittedScale (scaling.uiScaleWanted, scaling.hostScale, workAreaFor() (editor));
    editor.juce::AudioProcessorEditor::setScaleFactor (scaling.hostScale * scaling.uiScale);
}

void EditorScaling::chooseUiScale (int index)
{
    const auto s = juce::jlimit (0.25f, 5.0f, (float) kListedPercents[juce::jlimit (0, kNumListedScales - 1, index)] / 100.0f);
    // Kept in the processor, so the saved state and every later editor of this instance open at it.
    settings.scale = s;
    settings.scaleChosen = true;
    scaling.uiScaleWanted = s;
    applyUiScale();
}
} // namespace nolvui::editor
