// Note input: host MIDI, the on-screen keyboard queue, and MIDI learn.
#include "processor/PluginProcessor.h"

void NolvBassSynthAudioProcessor::prepareNotes() {}
void NolvBassSynthAudioProcessor::drainUiNotes() {}
void NolvBassSynthAudioProcessor::uiEventsAtSample (int) {}
void NolvBassSynthAudioProcessor::handleMidiMessage (const juce::MidiMessage&) {}
void NolvBassSynthAudioProcessor::handleNoteOn (juce::MidiKeyboardState*, int, int, float) {}
void NolvBassSynthAudioProcessor::handleNoteOff (juce::MidiKeyboardState*, int, int, float) {}
