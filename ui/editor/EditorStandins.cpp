// Editor operations whose real bodies come with the read-outs, cues, EQ strip, parameter menu and
// update badge. Until then each does the least that keeps the window consistent; like the widgets
// in Standins.h, each goes when its real version lands.
#include "ui/editor/PluginEditor.h"

using Editor = NolvBassSynthAudioProcessorEditor;

void Editor::updatePresetName() {}
void Editor::refreshClipControls() {}
void Editor::refreshUpdateBadge() {}
void Editor::updateNoEffectCues() {}
void Editor::setupEqStrip() {}

void Editor::timerCallback()
{
    // The LFO rate keys follow host automation of "lfoSync".
    syncLfoRateMode();
}
