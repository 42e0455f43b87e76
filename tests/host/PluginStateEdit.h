#pragma once
// The plug-in's own state (the XML its processor writes) edited inside what a host keeps of it.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The own state as the LV2 wrapper stores it (base64 text), edited; empty when the text holds no
// such state.
juce::String withOwnState (const juce::String& base64, const std::function<void (juce::XmlElement&)>& edit);

// The host's blob with the plug-in's own state edited: JUCE's VST3 host keeps that state as
// base64 inside its XML, its LV2 host as a base64 literal in Turtle.
juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostBlob, bool vst3,
                                   const std::function<void (juce::XmlElement&)>& edit);
