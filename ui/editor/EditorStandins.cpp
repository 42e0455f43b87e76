// Editor operations whose real bodies come with the EQ strip and the parameter menu. Until then
// each does the least that keeps the window consistent; like the widgets in Standins.h, each goes
// when its real version lands.
#include "ui/editor/PluginEditor.h"

using Editor = NolvBassSynthAudioProcessorEditor;

void Editor::setupEqStrip() {}

