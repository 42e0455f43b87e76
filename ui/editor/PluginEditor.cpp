// The editor's life: construction in its fixed order, the scale it opens at, the update checker's
// change message, the link hook and the tear-down.
#include "ui/editor/PluginEditor.h"

#include "ui/editor/UiScale.h"

using Editor = NolvBassSynthAudioProcessorEditor;

// One hook for the whole process, set before any editor exists: the update badge calls it.
nolvui::LinkOpener& Editor::openInBrowser = nolvui::openInBrowser;

Editor::NolvBassSynthAudioProcessorEditor (NolvBassSynthAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processorRef (p)
{
    setLookAndFeel (&lnf);

    setupControls();

    installPageHandlers();
    installKeyHandlers();
    setFXControlsVisible (false);
    bindControls();

    setupEqStrip();

    letterFxCaptions();
    applyPanelStyle();
    moveFxControlsIntoPanel();

    fxPanel.onClose = [this] { selectTab (lastMainTab); };
    setupSubToggle();
    installOverlayHooks();
    // Both comparison slots start as the sound of this moment, slot A live.
    setupAbComparison();

    processorRef.updateChecker->addChangeListener (this);
    refreshUpdateBadge();

    setBounds (getX(), getY(), kCanvasWidth, kCanvasHeight);
    applyStartScale();
    selectTab (processorRef.uiTab);
    updateNoEffectCues();
    startTimer (33);
}

Editor::~NolvBassSynthAudioProcessorEditor()
{
    processorRef.updateChecker->removeChangeListener (this);
    stopTimer();
    setLookAndFeel (nullptr);
}

void Editor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processorRef.updateChecker.get())
        refreshUpdateBadge();
}

void Editor::refreshUpdateBadge()
{
    // Shown, with the version and its notes as tooltip, only while the shared checker knows a
    // newer version than this build.
    updateBadge.refresh();
}

void Editor::applyStartScale()
{
    // Not on the screen yet: the primary display's work area.
    const auto area = nolvuiscale::workAreaFor() (*this);
    std::optional<int> userAreaHeight;
    if (area.has_value())
        userAreaHeight = area->getHeight();
    // Read only: neither a limited value, the automatic short-screen scale nor a scale lowered to
    // fit the screen is written back.
    const auto start = nolvuiscale::startScale (processorRef.uiScaleChosen, processorRef.uiScale, userAreaHeight);
    uiScaleWanted = start.value_or (1.0f);
    if (start.has_value() || nolvuiscale::fittedScale (uiScaleWanted, hostScale, area) != uiScaleWanted)
        applyUiScale();
}

void Editor::applyUiScale()
{
    // A window larger than the screen's work area puts MENU (and the window's own close key) out of
    // reach, and the choice is saved: the largest listed scale that fits is shown instead, while
    // the processor keeps what the user chose.
    uiScale = nolvuiscale::fittedScale (uiScaleWanted, hostScale, nolvuiscale::workAreaFor() (*this));
    // Through the base class, so the host's scale stays part of the transform the framework expects.
    juce::AudioProcessorEditor::setScaleFactor (hostScale * uiScale);
    setBounds (getX(), getY(), kCanvasWidth, kCanvasHeight);
}

void Editor::setScaleFactor (float newScale)
{
    hostScale = std::isfinite (newScale) && newScale > 0.0f ? newScale : 1.0f;
    uiScale = nolvuiscale::fittedScale (uiScaleWanted, hostScale, nolvuiscale::workAreaFor() (*this));
    juce::AudioProcessorEditor::setScaleFactor (hostScale * uiScale);
}
