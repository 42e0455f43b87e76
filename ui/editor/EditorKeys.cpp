// What the keys the editor wires do: the LFO's Hz and BEAT keys, the clip page's bassline arrows,
// PLAY, UNDO and REDO, and MENU. Each handler captures only the editor, which owns every component
// that calls it.
// Message thread; what the render thread reads is written in single steps (parameters through
// the host, the preview flags by atomic exchange, the chain order as one word).
#include "ui/editor/PluginEditor.h"

using Editor = NolvBassSynthAudioProcessorEditor;
using P = nolvparams::ParamId;

void Editor::installKeyHandlers()
{
    mod.lfoHzButton.onClick = [this] {
        setParameterNormalised (P::lfoSync, 0.0f);
        syncLfoRateMode();
    };
    mod.lfoBeatButton.onClick = [this] {
        setParameterNormalised (P::lfoSync, 1.0f);
        syncLfoRateMode();
    };

    clipKeys.onPlay = [this] { toggleClipPreview(); };
    clipKeys.onStepBassline = [this] (int delta) { stepBassline (delta); };
    clipKeys.onHistory = [this] (bool undo) { stepClipHistory (undo); };

    header.onMenu = [this] { showMainMenu(); };
}

void Editor::setParameterNormalised (ParamId id, float normalised)
{
    // One step, without a gesture, like a switch the host flips.
    if (auto* param = nolvui::parameterOf (processorRef.apvts, id))
        param->setValueNotifyingHost (normalised);
}

void Editor::stepBassline (int delta)
{
    auto& doc = processorRef.clipDocument;
    const int index = doc.clipPatternIndex + delta;   // the document wraps it into the bank
    // One undo step for a run of arrow presses: a step already open is kept.
    doc.clipCheckpoint (true);
    doc.applyClipPattern (index);
    clipPanel.clearSelection();
    clipPanel.repaint();
    refreshClipControls();
    clipPanel.repaint();
}

void Editor::stepClipHistory (bool undo)
{
    auto& doc = processorRef.clipDocument;
    if (! (undo ? doc.undoClip() : doc.redoClip()))
        return;
    clipPanel.clearSelection();
    clipPanel.repaint();
    refreshClipControls();
    clipPanel.repaint();
}

void Editor::toggleClipPreview()
{
    auto& shared = processorRef.shared;
    const int state = shared.clipPlayState.load();
    if (state == 2 || state == 3)
        return;   // the host or a held note plays the clip
    const bool wasPreviewing = shared.clipPreview.load();
    // A fresh preview starts at the clip's beginning; stopping asks for no restart.
    if (! wasPreviewing)
        shared.clipPreviewRestart.exchange (true);
    shared.clipPreview.exchange (! wasPreviewing);
}

