#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

// The built bundles, loaded as a host loads them (defined in HostedPluginTests.cpp).
std::unique_ptr<juce::AudioPluginInstance> loadVst3();
std::unique_ptr<juce::AudioPluginInstance> loadLv2();
