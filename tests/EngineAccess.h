#pragma once
// The tests' one way into the processor's render engine: the stages (voice, filter, halo, clip
// player, effects) and their state, for tests that check what the engine does inside.
#include "processor/PluginProcessor.h"
#include "processor/engine/RenderEngine.h"
#include "tests/VoiceProbe.h"

struct NolvEngineAccess
{
    static RenderEngine& engine (NolvBassSynthAudioProcessor& p) { return *p.engine; }
    static const ParamCache& params (NolvBassSynthAudioProcessor& p) { return p.params; }
    static auto& presetFiles (NolvBassSynthAudioProcessor& p) { return p.presetFiles; }
};

namespace nolvtest
{
inline RenderEngine& engine (NolvBassSynthAudioProcessor& p) { return NolvEngineAccess::engine (p); }
inline Voice& voiceOf (NolvBassSynthAudioProcessor& p) { return engine (p).voice; }
inline VoiceProbe voiceProbeOf (NolvBassSynthAudioProcessor& p) { return { engine (p).voice }; }
inline FilterStage& filterOf (NolvBassSynthAudioProcessor& p) { return engine (p).filter; }
inline HaloStage& haloOf (NolvBassSynthAudioProcessor& p) { return engine (p).halo; }
inline ClipPlayer& clipPlayerOf (NolvBassSynthAudioProcessor& p) { return engine (p).clipPlayer; }
} // namespace nolvtest
