#pragma once
// The tests' one way into the processor's message-side inside: the preset list and its selection,
// the lock host threads take, the learned-value poll and the shared update check. The render
// engine's stages are reached through tests/EngineAccess.h.
#include "processor/PluginProcessor.h"

struct ProcessorProbe
{
    using Processor = NolvBassSynthAudioProcessor;

    static auto& presets (Processor& p) { return p.presets; }
    static const auto& presets (const Processor& p) { return p.presets; }
    static auto& currentPreset (Processor& p) { return p.currentPreset; }
    static const auto& currentPreset (const Processor& p) { return p.currentPreset; }
    static auto& factoryCount (Processor& p) { return p.factoryCount; }
    static int factoryCount (const Processor& p) { return p.factoryCount; }
    static auto& currentProgram (Processor& p) { return p.currentProgram; }
    static auto& messageStateLock (Processor& p) { return p.messageStateLock; }
    static auto& learnedValuesPoll (Processor& p) { return p.learnedValuesPoll; }
    static auto& updates (Processor& p) { return p.updates; }
};
