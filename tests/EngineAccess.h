#pragma once
// The tests' one way into the processor's render engine: the stages (voice, filter, halo, clip
// player, effects), handed out for tests that drive a stage through its own face or read it
// through its probe, and the engine's own state. The processor and the engine both name this
// struct their friend. What it writes says why where it does.
#include "processor/PluginProcessor.h"
#include "processor/engine/RenderEngine.h"
#include "tests/FxProbes.h"
#include "tests/VoiceProbe.h"

struct NolvEngineAccess
{
    static nolvengine::RenderEngine& engine (nolvprocessor::NolvBassSynthAudioProcessor& p) { return *p.engine; }
    static const nolvprocessor::ParamCache& params (nolvprocessor::NolvBassSynthAudioProcessor& p) { return p.params; }
    // Writes: the lock tests put in file access that takes its time, to hold a save, a read or a
    // removal open while a host thread acts.
    static auto& presetFiles (nolvprocessor::NolvBassSynthAudioProcessor& p) { return p.presetFiles; }

    static nolvengine::Voice& voice (nolvengine::RenderEngine& e) { return e.voice; }
    static nolvengine::FilterStage& filter (nolvengine::RenderEngine& e) { return e.filter; }
    static nolvengine::HaloStage& halo (nolvengine::RenderEngine& e) { return e.halo; }
    static nolvengine::ClipPlayer& clipPlayer (nolvengine::RenderEngine& e) { return e.clipPlayer; }
    static nolvdsp::FxChain& fx (nolvengine::RenderEngine& e) { return e.fx; }
    static const nolvdsp::Eq8& eq (nolvengine::RenderEngine& e) { return e.eq; }
    // What the voice handed the later stages at the last sample rendered.
    static const nolvengine::VoiceSample& voiceNow (nolvengine::RenderEngine& e) { return e.voiceNow; }
    static int auditionNote (nolvengine::RenderEngine& e) { return e.auditionNote; }
    static const auto& handOvers (nolvengine::RenderEngine& e) { return e.handOvers; }
    // Writes: the hand-over twin test makes every block read and hand over the whole record, the
    // reference its shortcut must match.
    static void forgetHandedOver (nolvengine::RenderEngine& e) { e.forgetHandedOver(); }
    // Writes: leaving stages out of blocks of +0 while their states are +0, on or off everywhere
    // (off: the reference the silence twin tests compare with).
    static void skipSilence (nolvengine::RenderEngine& e, bool on)
    {
        e.skipsSilence = on;
        nolvdsp::FxChainProbe { e.fx }.skipSilence (on);
    }
    static uint64_t silentOutputBlocks (nolvengine::RenderEngine& e) { return e.silentOutputBlocks; }
    // The voice path asleep while silent and settled (VoiceSleep.h): on or off, the blocks it
    // slept through, and where each block's voice path output is copied (null: nowhere).
    static void sleepWhenSilent (nolvengine::RenderEngine& e, bool on) { e.sleepsWhenSilent = on; }
    static uint64_t sleptBlocks (nolvengine::RenderEngine& e) { return e.sleptBlocks; }
    static void copyVoiceOutputInto (nolvengine::RenderEngine& e, juce::AudioBuffer<float>* b) { e.voiceOutputCopy = b; }
    // Whether the stages after the voice end their tails below their floor (FxSilence.h); taken
    // at the next prepare. Off, they hold what they did before tails ended (the tests' reference).
    static void endTails (nolvengine::RenderEngine& e, bool on) { e.endsTails = on; }
    static const nolvdsp::OutputStage& outputStage (nolvengine::RenderEngine& e) { return e.outputStage; }
};

namespace nolvtest
{
inline nolvengine::RenderEngine& engine (nolvprocessor::NolvBassSynthAudioProcessor& p) { return NolvEngineAccess::engine (p); }
inline nolvengine::Voice& voiceOf (nolvprocessor::NolvBassSynthAudioProcessor& p) { return NolvEngineAccess::voice (engine (p)); }
inline VoiceProbe voiceProbeOf (nolvprocessor::NolvBassSynthAudioProcessor& p) { return { voiceOf (p) }; }
inline nolvengine::FilterStage& filterOf (nolvprocessor::NolvBassSynthAudioProcessor& p) { return NolvEngineAccess::filter (engine (p)); }
inline nolvengine::HaloStage& haloOf (nolvprocessor::NolvBassSynthAudioProcessor& p) { return NolvEngineAccess::halo (engine (p)); }
inline nolvengine::ClipPlayer& clipPlayerOf (nolvprocessor::NolvBassSynthAudioProcessor& p) { return NolvEngineAccess::clipPlayer (engine (p)); }
} // namespace nolvtest
