// The editor's life: construction in its fixed order, the update checker's change message, the
// link hook and the tear-down; what the buttons the editor wires do and the overlays they open; the
// 33 ms poll.
#include "ui/editor/PluginEditor.h"

namespace nolvui::editor
{
using Editor = NolvBassSynthAudioProcessorEditor;
using P = nolvparams::ParamId;

Editor::NolvBassSynthAudioProcessorEditor (nolvprocessor::NolvBassSynthAudioProcessor& p)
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
    osc.addSubButton (*this, buttonAttachments);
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
    scaling.applyStartScale();
    selectTab (processorRef.uiSettings().tab);
    cues.show();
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

//==============================================================================
// What the buttons the editor wires do: the clip page's bassline arrows, PLAY, UNDO and REDO, and
// MENU. Each handler captures only the editor, which owns every component that calls it. Message
// thread; the preview flags the render thread reads are written by atomic exchange.

void Editor::installKeyHandlers()
{
    clipButtons.onPlay = [this] { toggleClipPreview(); };
    clipButtons.onStepBassline = [this] (int delta) { stepBassline (delta); };
    clipButtons.onHistory = [this] (bool undo) { stepClipHistory (undo); };

    header.onMenu = [this] { showMainMenu(); };
}

void Editor::stepBassline (int delta)
{
    auto& doc = processorRef.clipDocument();
    const int index = doc.status().patternIndex + delta;   // the document wraps it into the bank
    // One undo step for a run of arrow presses: a step already open is kept.
    doc.clipCheckpoint();
    doc.applyClipPattern (index);
    clipPanel.clearSelection();
    clipPanel.repaint();
    refreshClipControls();
    clipPanel.repaint();
}

void Editor::stepClipHistory (bool undo)
{
    auto& doc = processorRef.clipDocument();
    if (! (undo ? doc.undoClip() : doc.redoClip()))
        return;
    clipPanel.clearSelection();
    clipPanel.repaint();
    refreshClipControls();
    clipPanel.repaint();
}

void Editor::toggleClipPreview()
{
    auto& shared = processorRef.shared();
    const int state = shared.clipPlayState.load();
    if (state == 2 || state == 3)
        return;   // the host or a held note plays the clip
    const bool wasPreviewing = shared.clipPreview.load();
    // A fresh preview starts at the clip's beginning; stopping asks for no restart.
    if (! wasPreviewing)
        shared.clipPreviewRestart.exchange (true);
    shared.clipPreview.exchange (! wasPreviewing);
}

//==============================================================================
// The EQ page's band strip and the three overlays (preset browser, bassline browser, about panel):
// added hidden, opened from the preset display, the bassline name and the main menu, closed by
// their own buttons. Message thread.

void Editor::setupEqStrip()
{
    addChildComponent (eqStrip);
    // The strip's knobs carry "paramID": the right-click parameter menu works on them too.
    for (auto* k : eqStrip.knobs())
        k->addMouseListener (&paramMenu, false);
}

void Editor::installOverlayHooks()
{
    addChildComponent (presetBrowser);
    addChildComponent (clipBrowser);
    addChildComponent (aboutPanel);

    auto open = [this] (juce::Component& overlay)
    {
        overlay.setBounds (getLocalBounds());
        overlay.setVisible (true);
        overlay.toFront (true);
    };

    header.onBrowse = [this, open]
    {
        // A search left from the last visit is cleared: the browser opens on its category.
        presetBrowser.forgetSearch();
        presetBrowser.refresh();
        open (presetBrowser);
    };
    presetBrowser.onLoaded = [this]
    {
        header.showPreset();
        repaint();
    };
    presetBrowser.onClose = [this] { presetBrowser.setVisible (false); };

    clipButtons.onBrowse = [this, open]
    {
        // The bassline browser keeps its search text between visits.
        clipBrowser.applyFilter();
        open (clipBrowser);
        clipBrowser.resized();
    };
    clipBrowser.onPicked = [this]
    {
        clipPanel.clearSelection();
        clipPanel.repaint();
        refreshClipControls();
        clipPanel.repaint();
    };
    clipBrowser.onClose = [this] { clipBrowser.setVisible (false); };

    aboutPanel.onClose = [this] { aboutPanel.setVisible (false); };
}

//==============================================================================
// The editor's 33 ms poll: nothing tells the editor when the host, automation, a learned
// controller or a preset load moves a parameter, or what the render thread publishes (held MIDI
// notes, the mod wheel, the clip's play state), so the timer reads them. Every step writes to a
// component, and repaints it, only when what it shows changed: an idle editor repaints nothing.
// Message thread only; values shared with the render thread are read with one load each, and
// what host threads write too (the preset selection, the clip document) as one snapshot each.

void Editor::timerCallback()
{
    // The once-a-day update check starts from the first tick at which this editor is showing.
    // (Asking whether the window shows is a round trip to the X server: only until it has.)
    if (! updateBootstrapDone)
        processorRef.updateChecker().bootstrap (updateBootstrapDone, isShowing());

    // What the render thread or a host thread changed shows now (a change made on this thread
    // showed at once).
    for (auto& a : sliderAttachments)
        if (a != nullptr)
            a->showChangesFromOtherThreads();
    for (auto& a : buttonAttachments)
        if (a != nullptr)
            a->showChangesFromOtherThreads();

    auto raw = [this] (P param) { return nolvui::plainValueOf (processorRef.apvts(), param); };

    filter.showChoices();

    mod.showRateMode();

    if (clipButtons.isShown())
        refreshClipControls();

    keyMirror.poll();

    fxControls.showUnitsOn();

    auto& bandLamps = eqStrip.lamps();
    for (int b = 0; b < 8; ++b)
        bandLamps.setBandOn (b, raw (nolvparams::eqBandParam (P::eqOn0, b)) > 0.5f);

    modWheelMeter.setValue (processorRef.shared().modWheelShown.load());

    cues.show();
    header.showPreset();

    // Last: input that this tick's own round trips (or any earlier one) read into the X
    // connection's queue reaches the window now rather than with the next event.
    xQueueReader.readIfQueued();
}

void Editor::refreshClipControls()
{
    // A clip of another length is shown whole.
    clipPanel.showClipOfLength (clipButtons.showState());
    clipPanel.refreshToolbar();
}
} // namespace nolvui::editor
