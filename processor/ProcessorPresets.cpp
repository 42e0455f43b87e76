// Preset record loading and preset selection.
#include "processor/PluginProcessor.h"

void NolvBassSynthAudioProcessor::buildPresets()
{
    Preset init;
    init.name = "INIT";
    presets.push_back (init);
}
void NolvBassSynthAudioProcessor::selectPreset (int index) { currentPreset = index; }
