#pragma once
// Everything the render thread owns, and the block in render order: parameter intake, the clip
// transport, then per sample the notes, the clip step, the voice, the filter stage, the amplitude
// stage, the halo and the pan; then the effect units in the user's order, the EQ and the output
// stage. The processor makes one, prepares it and calls process() from processBlock; nothing else
// touches it while it plays. Values for other threads go out through EngineShared only.
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

#include "processor/BlockContext.h"
#include "processor/UiNoteQueue.h"
#include "processor/dsp/Equaliser.h"
#include "processor/dsp/FxChain.h"
#include "processor/dsp/OutputStage.h"
#include "processor/engine/ClipPlayer.h"
#include "processor/engine/FilterStage.h"
#include "processor/engine/HaloStage.h"
#include "processor/engine/Voice.h"
#include "processor/engine/VoiceSleep.h"

namespace nolvprocessor { struct EngineShared; }
namespace nolvprocessor { class MidiLearn; }
struct NolvEngineAccess;

namespace nolvengine
{
class RenderEngine
{
public:
    RenderEngine (const nolvprocessor::ParamCache& params, nolvprocessor::EngineShared& shared, nolvprocessor::MidiLearn& midiLearn);

    // Sizes and resets every stage for this rate; may allocate (never called while playing).
    void prepare (double sampleRate);

    // One block: the buffer comes cleared (the processor clears it first); events act at their
    // sample offsets.
    void process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const nolvprocessor::BlockTransport& transport);

private:
    // The tests' one way to the stages and the engine's state (tests/EngineAccess.h).
    friend struct ::NolvEngineAccess;

    const nolvprocessor::ParamCache& params;
    nolvprocessor::EngineShared& shared;
    nolvprocessor::MidiLearn& midiLearn;

    Voice voice;
    FilterStage filter;
    HaloStage halo;
    ClipPlayer clipPlayer;
    nolvdsp::FxChain fx;                   // delay, chorus, distortion, reverb, compressor
    nolvdsp::Eq8 eq;
    nolvdsp::OutputStage outputStage;              // bass-mono high-pass and soft clipper
    // The EQ and the output stage rest silent as one stage whose input is the EQ's (FxSilence.h);
    // whether they are left out of a block of +0 then (tests and benchmarks turn it off with the
    // chain's, FxChain::skipsSilence), and the blocks they were left out of.
    nolvdsp::SilenceWatch outputSilence;
    bool skipsSilence = true;
    bool endsTails = true;   // whether the stages after the voice end their tails (tests keep them)
    uint64_t silentOutputBlocks = 0;
    // Samples of +0 the scope's ring was last given in a row, up to its length: at its length the
    // ring holds only +0, and a silent block only moves its write position.
    int scopePlusZeros = 0;

    VoiceSample voiceNow;                 // what the voice handed the later stages at the last sample

    // The voice path asleep while it is silent and settled (VoiceSleep.h); whether it sleeps at
    // all (tests turn it off for their reference), and the blocks it slept through.
    VoiceSleep sleep;
    bool sleepsWhenSilent = true;
    uint64_t sleptBlocks = 0;
    // Tests: where each block's voice path output (the block before the effects) is copied.
    juce::AudioBuffer<float>* voiceOutputCopy = nullptr;

    // One segment's values from stage to stage (see process).
    static constexpr int kSegment = RenderSegmentMax;
    struct Segment
    {
        VoiceSample voice[kSegment];
        FilterView filterViews[kSegment];
        float pre[kSegment];
    } segment;

    double sampleRate = 44100.0;
    bool smoothersPrimed = false;         // false until the first block after prepare snapped them

    // The block record, kept from block to block: read again only in a block after a parameter
    // changed (the cache's change count moved) or a learned value came or went.
    nolvprocessor::BlockParams record;
    uint32_t recordChangeCount = 0;
    bool recordValid = false;             // false until the first block after prepare read it

    // Keyboard and audition notes drained from the queue, waiting for the block's first sample.
    std::array<nolvprocessor::UiNoteEvent, 64> uiBlockEvents {};
    int uiBlockEventCount = 0;
    int auditionNote = -1;                // audition note released after 1.5 s
    double auditionCountdown = 0.0;       // samples

    void snapSmoothersToTargets();

    // The voice path over the block (steps 1 to 4 of process), and what follows it (step 5).
    // Inlined into process, as they were written there: called out of line, a one-sample block
    // cost about 80 instructions more (callgrind, INIT).
    [[gnu::always_inline]] inline void runVoice (juce::AudioBuffer<float>&, const juce::MidiBuffer&, const nolvprocessor::BlockTransport&,
                                                 const nolvprocessor::BlockParams&, bool recordRead);
    [[gnu::always_inline]] inline void runAfterVoice (juce::AudioBuffer<float>&, const nolvprocessor::BlockTransport&, const nolvprocessor::BlockParams&,
                                                      bool recordRead, bool voicePlusZero);

    // What VoiceSleep compares from block to block, whether a block brings the voice anything
    // besides them (a record read, a note, MIDI it acts on, a reset, a clip that may play), and
    // whether the voice path is settled with no note, audition or clip run under way.
    VoiceSleep::Inputs voiceInputs (const nolvprocessor::BlockParams&, const nolvprocessor::BlockTransport&) const noexcept;
    bool bringsVoiceNews (const nolvprocessor::BlockParams&, const juce::MidiBuffer&, const nolvprocessor::BlockTransport&, bool recordRead) const noexcept;
    bool voiceSettled() const noexcept;
    // Into voiceOutputCopy (tests).
    void copyVoiceOutput (const juce::AudioBuffer<float>& b) noexcept
    {
        if (voiceOutputCopy != nullptr)
            copyVoiceOutputNow (b);
    }
    void copyVoiceOutputNow (const juce::AudioBuffer<float>&) noexcept;

    // The effect units' settings and the EQ bands' values are handed over only in a block whose
    // values differ from the last ones handed over (the same values again change nothing). The
    // counts say how often each was handed over since construction.
    struct HandOverCounts
    {
        uint64_t fx = 0, eq = 0;
        uint64_t eqShown = 0;   // the bands' coefficients published for the editor's graph
        uint64_t records = 0;   // the block record read from the parameter cache
    } handOvers;
    // The next block reads the record and hands both over whatever they are (prepare does this
    // too).
    void forgetHandedOver() noexcept;

    //== Notes (EngineNotes.cpp) =======================================================
    void handleMidiMessage (const juce::MidiMessage&);
    void noteOnEvent (int note, float velocity, bool direct);   // direct: past the clip's note mode
    void noteOffEvent (int note, bool direct);
    void drainUiNotes();
    void uiEventsAtSample (int i);

    //== Effects, EQ and output (EngineEffects.cpp) ===================================
    void prepareEffects (double sampleRate);
    void prepareOutput (double sampleRate);
    void prepareFx (double sampleRate);
    void prepareEq (double sampleRate);
    nolvdsp::ProcessSpec spec (double sampleRate) const noexcept;   // what the stages after the voice are prepared with
    static nolvdsp::FxChain::Settings fxSettingsOf (const nolvprocessor::BlockParams&);
    void fxTake (const nolvprocessor::BlockParams&, const nolvprocessor::BlockTransport&);
    void eqUpdate (const nolvprocessor::BlockParams&);

    static constexpr int kEqValues = 5 * nolvdsp::Eq8::kNumBands;   // frequency, gain, Q, mode, on
    nolvdsp::FxChain::Settings fxHandedOver {};
    std::array<float, kEqValues> eqHandedOver {};
    bool fxHandedOverValid = false, eqHandedOverValid = false;
    double fxTakenBpm = 0.0;              // the tempo fxTake last worked the delay's time at
    // The EQ's change count when its coefficients were last published; unpublished until then.
    uint32_t eqShownAt = 0;
    bool eqShownValid = false;
    // The EQ over the block; true when it rests with two channels and leaves its block to
    // runOutputStage, which then runs it in one loop with the output's side filter.
    bool runEq (juce::AudioBuffer<float>&, int numSamples);
    void runOutputStage (juce::AudioBuffer<float>&, int numSamples, bool withEqBlock);
};
} // namespace nolvengine
