#pragma once
// The one voice (render thread only): held notes with last-note priority, legato glide, pitch
// bend, both oscillators over up to eight unison copies, sub and noise, the amplitude and filter
// envelopes, the LFO and the mod wheel, the amplitude stage and the pan. Per sample it hands the
// filter and the halo what they need in a VoiceSample.
//
// The voice keeps the notes, the gate, the amplitude envelope, the output level and the pan, and
// runs the segment; its control path (VoiceControl: LFO, wheel, filter envelope, pitch, sub,
// noise) and its unison copies (VoiceUnison) are classes of their own. Voice.cpp holds the block
// intake, VoiceNotes.cpp the notes, VoiceRender.cpp the segment, the amplitude stage and the pan.
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

#include "processor/BlockContext.h"
#include "processor/dsp/Envelope.h"
#include "processor/dsp/Memo.h"
#include "processor/engine/HeldNotes.h"
#include "processor/engine/RenderSegment.h"
#include "processor/engine/VoiceControl.h"
#include "processor/engine/VoiceSample.h"
#include "processor/engine/VoiceUnison.h"
#include "processor/dsp/VoiceDsp.h"

namespace nolvprocessor { struct EngineShared; }
struct VoiceProbe;

namespace nolvengine
{
// Told when the voice's gate opens and closes (the halo's bloom follows the gate).
struct VoiceGateListener
{
    virtual ~VoiceGateListener() = default;
    virtual void voiceGateOpened() noexcept = 0;
    virtual void voiceGateClosed() noexcept = 0;
};

class Voice
{
public:
    explicit Voice (const nolvprocessor::ParamCache& params);

    //== Per block ==================================================================
    void prepare (double sampleRate, float presetTrim);
    // The block's settings in three takes, around the clip's transport (which may start a note):
    // first the waves, pitches, copy count, LFO and amplitude envelope times; then, after the
    // transport, the block's length, the LFO's tempo sync and the glide and velocity amount of
    // the block's notes; then the sub, envelope shapes, filter envelope times, levels and detunes.
    // recordAsBefore: the block record is the last block's (nothing was read again into it).
    void takePitchAndLfoSettings (const nolvprocessor::BlockParams&, bool recordAsBefore);
    void lfoTempoSync (const nolvprocessor::BlockParams& p, const nolvprocessor::BlockTransport& t)
    {
        voiceBlockLength = t.numSamples;
        control.lfoTempoSync (p, t);
    }
    void takeLevelAndEnvelopeSettings (const nolvprocessor::BlockParams&, bool recordAsBefore);
    void unisonCopies (bool primed) { unison.copies (primed); }   // copy gains and spreads (set at once before the first block)
    void unisonDriftStep() { unison.driftStep (voiceBlockLength); }   // copies still sounding, and their drift
    // The next block sets every copy's gain and spread targets and gives every copy its drift
    // target, silent ones too (as before these were skipped): a test renders with this before
    // every block for its reference.
    void everyCopyNextBlock() noexcept { unison.everyCopyNextBlock(); }
    // Output level, pan and preset trim: set after the first block's snap, so they glide in.
    void takeOutputSettings (const nolvprocessor::BlockParams&, float presetTrim);
    void publish (nolvprocessor::EngineShared&);           // envelope display values
    void snapSmoothers();

    //== Per sample (beginBlock first) ==================================================
    // LFO, mod wheel, filter envelope, pitch, sub and noise of the segment's sample i, and what
    // the copies' oscillators need of it (they run over the whole segment in renderSegment).
    void renderControl (const nolvprocessor::BlockTransport& t, VoiceSample& v, int i) { control.renderControl (t, v, i); }
    float ampStage (float x, VoiceSample&);               // amp envelope, velocity, level and trim
    void panAndWrite (float x, float haloLeft, float haloRight, const VoiceSample&, float* left, float* right, int i);

    //== Over a segment (samples with no event between them), each step for all its samples =
    void renderSegment (const nolvprocessor::BlockTransport&, VoiceSample* v, float* pre, int n);
    // renderControl for the segment's samples at once, where every smoother it reads rests, the
    // LFO runs free and no glide moves.
    bool controlSegmentApplies() const noexcept { return control.controlSegmentApplies(); }
    void renderControlSegment (VoiceSample* v, int n) { control.renderControlSegment (v, n); }

    //== Notes (VoiceNotes.cpp) =======================================================
    void noteOn (int note, float velocity);    // into the held notes, last note sounds
    void noteOff (int note);
    void triggerNote (int note, float velocity);
    void releaseVoice();
    void pedal (bool down);                    // sustain pedal (controller 64)
    void resetControllers();                   // controller 121: wheel, bend, pedal
    void allNotesOff();                        // controller 123
    void allSoundOff();                        // controller 120: silent at once
    void pitchBend (int value14bit) { control.pitchBend (value14bit); }

    // The clip player's note forms: a slide moves the pitch of the sounding note without a new
    // attack; an accent lifts the note's level and sweeps the filter further.
    void slideTo (int note);
    void accent();

    //== What the engine's other stages read and set ======================================
    void setGateListener (VoiceGateListener* listener) noexcept { gateListener = listener; }
    void setModWheel (float value) noexcept { control.setModWheel (value); }   // controller 1, 0..1
    float modWheelValue() const noexcept { return control.modWheelValue(); }
    bool sustainPedalDown() const noexcept { return sustainDown; }
    bool gateOpen() const noexcept { return voiceGate; }
    // The clip player: the next note keeps the envelope level of an accented one.
    void setKeepAmpLevel (bool keep) noexcept { keepAmpLevel = keep; }

    // After the block's intake, before its first sample; recordAsBefore: the block record is the
    // last block's (nothing was read again into it since).
    void beginBlock (bool recordAsBefore);
    // The next beginBlock looks at its smoothers again, as if the record had been read (tests).
    void forgetRestingValues() noexcept { control.forgetRestingValues(); }

    // Nothing of it sounds or moves but what runs free (the oscillators, the LFO, the unison
    // drift): no key held and no gate, both envelopes idle, every smoother but the copies' drift
    // resting since this block began, no glide under way (VoiceSleep.h).
    bool settled() const noexcept;

    // The first of those, cheaply: no gate and the amplitude envelope idle. Until then the voice
    // cannot be settled, so whether its output is +0 need not be looked at.
    bool amplitudeIdle() const noexcept { return ! voiceGate && ampEnv.currentStage() == nolvdsp::envIdle; }

private:
    // The tests' one way to the state (tests/VoiceProbe.h).
    friend struct ::VoiceProbe;

    VoiceGateListener* gateListener = nullptr;

    //== State (render thread) ==========================================================
    double sampleRate = 44100.0;

    HeldNotes heldNotes;                  // the keys down, the last one sounding
    bool sustainDown = false;
    bool sustainReleasePending = false;   // the sounding note was let go while the pedal was down
    int voiceNote = -1;
    bool voiceGate = false;
    float velocityGain = 0.85f;           // amplitude peak of the current note
    bool keepAmpLevel = false;            // clip player: keep the envelope level of an accented note
    bool subPhaseResetOn = true;          // "subPhaseReset", this block
    int voiceBlockLength = 0;

    VoiceControl control;                 // LFO, wheel, filter envelope, pitch, sub and noise
    VoiceUnison unison;                   // the unison copies' oscillators, gains, spreads and drift

    // The amplitude envelope (stages: 0 idle, 1 attack, 2 decay, 3 sustain, 4 release).
    nolvdsp::Envelope ampEnv;
    double ampAttackRate = 1.0, ampDecayRate = 1.0, ampReleaseRate = 1.0;   // position per sample
    juce::SmoothedValue<float> sustainSmooth;
    juce::SmoothedValue<float> ampAtkCrvSmooth, ampDecCrvSmooth, ampRelCrvSmooth;

    // Output gain and pan.
    juce::SmoothedValue<float> panSmooth, outputSmooth, trimSmooth;

    // Values kept while what they are worked out from rests: the envelope's rates (seconds ->
    // position per sample; a new rate clears them) and the pan's gains (position -> cos, sin).
    struct Kept
    {
        nolvdsp::Memo<double> ampAttack, ampDecay, ampRelease;
        nolvdsp::Memo<std::pair<float, float>> pan;
    } kept;

    // This sample's values of the smoothers ampStage() and panAndWrite() read. Nothing moves a
    // smoother's target within a block, so one that rests at the block's start gives its target
    // to the block's end: while every one of them rests the values are taken once per block
    // (beginBlock), otherwise from the smoothers at every sample (the same values either way).
    struct OutputNow
    {
        float sustain = 0, ampAtk = 0, ampDec = 0, ampRel = 0, output = 0, trim = 0, pan = 0;
    } outNow;
    bool outResting = false;
    void takeOutputSmoothed();
    // The envelope's shape of this sample. While the values it reads rest it runs over a whole
    // segment at once, its levels kept in the segment's VoiceSamples.
    nolvdsp::Envelope::Shape ampEnvShape() const noexcept;
    bool ampEnvRun = false;

    const nolvprocessor::ParamCache& params;
};
} // namespace nolvengine
