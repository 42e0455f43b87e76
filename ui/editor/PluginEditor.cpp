// The editor's life: construction in its fixed order, the scale it opens at, the update checker's
// change message, the link hook and the tear-down.
#include "ui/editor/PluginEditor.h"

#include "ui/editor/UiScale.h"

using Editor = NolvBassSynthAudioProcessorEditor;

Editor::NolvBassSynthAudioProcessorEditor (NolvBassSynthAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processorRef (p)
{
    setLookAndFeel (&lnf);

    setupControls();

    tabs.onSelect = [this] (int page) { selectTab (page); };
    installKeyHandlers();
    fxControls.setShown (false);
    bindControls();

    setupEqStrip();

    fxControls.letterCaptions();
    applyPanelStyle();
    fxControls.moveIntoPanel();

    fxControls.panel().onClose = [this] { selectTab (lastMainTab); };
    fxControls.onRelayout = [this] {
        resized();
        repaint();
    };
    osc.addSubKey (*this, buttonAttachments);
    installOverlayHooks();
    // Both comparison slots start as the sound of this moment, slot A live.
    ab.onRecalled = [this] {
        header.showPreset();
        repaint();
    };
    ab.setUp (*this);

    processorRef.updateChecker().addChangeListener (this);
    refreshUpdateBadge();

    setBounds (getX(), getY(), kCanvasWidth, kCanvasHeight);
    applyStartScale();
    selectTab (processorRef.uiSettings().tab);
    updateNoEffectCues();
    startTimer (33);
}

Editor::~NolvBassSynthAudioProcessorEditor()
{
    processorRef.updateChecker().removeChangeListener (this);
    stopTimer();
    setLookAndFeel (nullptr);
}

void Editor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processorRef.updateChecker())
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
    const auto start = nolvuiscale::startScale (processorRef.uiSettings().scaleChosen, processorRef.uiSettings().scale, userAreaHeight);
    scaling.uiScaleWanted = start.value_or (1.0f);
    if (start.has_value() || nolvuiscale::fittedScale (scaling.uiScaleWanted, scaling.hostScale, area) != scaling.uiScaleWanted)
        applyUiScale();
}

void Editor::applyUiScale()
{
    // A window larger than the screen's work area puts MENU (and the window's own close key) out of
    // reach, and the choice is saved: the largest listed scale that fits is shown instead, while
    // the processor keeps what the user chose.
    scaling.uiScale = nolvuiscale::fittedScale (scaling.uiScaleWanted, scaling.hostScale, nolvuiscale::workAreaFor() (*this));
    // Through the base class, so the host's scale stays part of the transform the framework expects.
    juce::AudioProcessorEditor::setScaleFactor (scaling.hostScale * scaling.uiScale);
    setBounds (getX(), getY(), kCanvasWidth, kCanvasHeight);
    keepOwnWindowInWorkArea();
}

void Editor::keepOwnWindowInWorkArea()
{
    // A plug-in's editor only asks for its size: the host's window is the host's to place.
    if (processorRef.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;
    auto* window = getTopLevelComponent();
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    if (peer == nullptr)
        return;   // not on the screen yet: the application places the window when it shows it
    const auto area = nolvuiscale::workAreaFor() (*this);
    if (! area.has_value())
        return;
    // The window has grown to the editor's new size by now (it follows its content at once); its
    // frame, where the window manager draws one, counts as part of it.
    const auto frameIfKnown = peer->getFrameSizeIfPresent();
    const auto frame = frameIfKnown ? *frameIfKnown : juce::BorderSize<int>();
    const auto outer = frame.addedTo (window->getScreenBounds());
    const auto placed = nolvuiscale::placedWithin (outer, *area);
    if (placed.getPosition() != outer.getPosition())
        window->setTopLeftPosition (window->getPosition() + (placed.getPosition() - outer.getPosition()));
}

void Editor::setScaleFactor (float newScale)
{
    scaling.hostScale = std::isfinite (newScale) && newScale > 0.0f ? newScale : 1.0f;
    scaling.uiScale = nolvuiscale::fittedScale (scaling.uiScaleWanted, scaling.hostScale, nolvuiscale::workAreaFor() (*this));
    juce::AudioProcessorEditor::setScaleFactor (scaling.hostScale * scaling.uiScale);
}
