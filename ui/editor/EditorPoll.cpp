// The editor's 33 ms poll: nothing tells the editor when the host, automation, a learned
// controller or a preset load moves a parameter, or what the render thread publishes (held MIDI
// notes, the mod wheel, the clip's play state), so the timer reads them. Every step writes to a
// component, and repaints it, only when what it shows changed: an idle editor repaints nothing.
// Message thread only; values shared with the render thread are read with one load each, and
// what host threads write too (the preset selection, the clip document) as one snapshot each.
#include "ui/editor/PluginEditor.h"

using Editor = NolvBassSynthAudioProcessorEditor;

using P = nolvparams::ParamId;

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

    if (clipKeys.isShown())
        refreshClipControls();

    keyMirror.poll();

    fxControls.showUnitsOn();

    auto& bandLamps = eqStrip.lamps();
    for (int b = 0; b < 8; ++b)
        bandLamps.setBandOn (b, raw (nolvparams::eqBandParam (P::eqOn0, b)) > 0.5f);

    modWheelMeter.setValue (processorRef.shared().modWheelShown.load());

    updateNoEffectCues();
    header.showPreset();

    // Last: input that this tick's own round trips (or any earlier one) read into the X
    // connection's queue reaches the window now rather than with the next event.
    xQueueReader.readIfQueued();
}

void Editor::refreshClipControls()
{
    // A clip of another length is shown whole.
    clipPanel.showClipOfLength (clipKeys.showState());
    clipPanel.refreshToolbar();
}
