#pragma once
// The tests' one way to read the processor's message-side inside: the preset list and its
// selection, the factory count, the host's current program and the shared update check. Tests
// change them through the processor's own operations (selectPreset, saveUserPreset, a restored
// state, a factory bank given at construction). The render engine's stages are reached through
// tests/EngineAccess.h.
#include "processor/PluginProcessor.h"

struct ProcessorProbe
{
    using Processor = nolvprocessor::NolvBassSynthAudioProcessor;

    static const auto& presets (const Processor& p) { return p.presets; }
    static const auto& currentPreset (const Processor& p) { return p.currentPreset; }
    static int factoryCount (const Processor& p) { return p.factoryCount; }
    static int currentProgram (const Processor& p) { return p.currentProgram.load(); }
    static const auto& updates (const Processor& p) { return p.updates; }
};
