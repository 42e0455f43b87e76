// What the keys the editor wires do: the clip page's bassline arrows, PLAY, UNDO and REDO, and
// MENU. Each handler captures only the editor, which owns every component that calls it. Message
// thread; the preview flags the render thread reads are written by atomic exchange.
#include "ui/editor/PluginEditor.h"

using Editor = NolvBassSynthAudioProcessorEditor;

void Editor::installKeyHandlers()
{
    clipKeys.onPlay = [this] { toggleClipPreview(); };
    clipKeys.onStepBassline = [this] (int delta) { stepBassline (delta); };
    clipKeys.onHistory = [this] (bool undo) { stepClipHistory (undo); };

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

