// Clip: editing with undo, hand-over to the render thread, and playback.
#include "processor/PluginProcessor.h"

void NolvBassSynthAudioProcessor::applyClipPattern (int index) { clipPatternIndex = index; }
void NolvBassSynthAudioProcessor::prepareClipPlayer() {}
void NolvBassSynthAudioProcessor::clipTransportBlock (const BlockParams&, const BlockTransport&) {}
void NolvBassSynthAudioProcessor::takePublishedClip() {}
void NolvBassSynthAudioProcessor::clipStepAtSample (int, const BlockTransport&) {}
