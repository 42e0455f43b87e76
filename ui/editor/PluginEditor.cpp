// The editor's life: construction in its fixed order, the scale it opens at, the update checker's
// change message, the link hook and the tear-down.
#include "ui/editor/PluginEditor.h"

#include "ui/editor/UiScale.h"

using Editor = NolvBassSynthAudioProcessorEditor;

namespace
{
constexpr int kCanvasWidth = 1080, kCanvasHeight = 904;
}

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
    std::optional<int> userAreaHeight;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        userAreaHeight = display->userArea.getHeight();
    // Read only: neither a limited value nor the automatic short-screen scale is written back.
    if (const auto scale = nolvuiscale::startScale (processorRef.uiScaleChosen, processorRef.uiScale, userAreaHeight))
        applyUiScale (*scale);
}

void Editor::applyUiScale (float scale)
{
    uiScale = scale;
    // Through the base class, so the host's scale stays part of the transform the framework expects.
    juce::AudioProcessorEditor::setScaleFactor (hostScale * uiScale);
    setBounds (getX(), getY(), kCanvasWidth, kCanvasHeight);
}

void Editor::setScaleFactor (float newScale)
{
    hostScale = std::isfinite (newScale) && newScale > 0.0f ? newScale : 1.0f;
    juce::AudioProcessorEditor::setScaleFactor (hostScale * uiScale);
}
