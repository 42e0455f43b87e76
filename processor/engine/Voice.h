#pragma once
// The one voice (render thread only): held notes with last-note priority, legato glide, pitch
// bend, both oscillators over up to eight unison copies, sub and noise, the amplitude and filter
// envelopes, the LFO and the mod wheel, the amplitude stage and the pan. Per sample it hands the
// filter and the halo what they need in a VoiceSample.
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

#include "processor/BlockContext.h"
#include "processor/dsp/CopySmoothers.h"
#include "processor/dsp/Envelope.h"
#include "processor/dsp/UnisonBank.h"
#include "processor/engine/HeldNotes.h"
#include "processor/engine/RenderSegment.h"
#include "processor/engine/VoiceLfo.h"
#include "processor/engine/VoiceSample.h"
#include "processor/dsp/VoiceDsp.h"

struct EngineShared;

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
    explicit Voice (const ParamCache& params);

    //== Per block ==================================================================
    void prepare (double sampleRate, float presetTrim);
    // The block's settings in three takes, around the clip's transport (which may start a note):
    // first the waves, pitches, copy count, LFO and amplitude envelope times; then, after the
    // transport, the block's length, the LFO's tempo sync and the glide and velocity amount of
    // the block's notes; then the sub, envelope shapes, filter envelope times, levels and detunes.
    // recordAsBefore: the block record is the last block's (nothing was read again into it).
    void takePitchAndLfoSettings (const BlockParams&, bool recordAsBefore);
    void lfoTempoSync (const BlockParams&, const BlockTransport&);
    void takeLevelAndEnvelopeSettings (const BlockParams&, bool recordAsBefore);
    void unisonCopies (bool primed);        // copy gains and spreads (set at once before the first block)
    void unisonDriftStep();                 // copies still sounding, and their drift
    // The next block sets every copy's gain and spread targets and gives every copy its drift
    // target, silent ones too (as before these were skipped): a test renders with this before
    // every block for its reference.
    void everyCopyNextBlock() noexcept { driftEveryCopyOnce = true; }
    // Output level, pan and preset trim: set after the first block's snap, so they glide in.
    void takeOutputSettings (const BlockParams&, float presetTrim);
    void publish (EngineShared&);           // envelope display values
    void snapSmoothers();

    //== Per sample (beginBlock first) ==================================================
    // LFO, mod wheel, filter envelope, pitch, sub and noise of the segment's sample i, and what
    // the copies' oscillators need of it (they run over the whole segment in renderSegment).
    void renderControl (const BlockTransport&, VoiceSample&, int i);
    float ampStage (float x, VoiceSample&);               // amp envelope, velocity, level and trim
    void panAndWrite (float x, float haloLeft, float haloRight, const VoiceSample&, float* left, float* right, int i);

    //== Over a segment (samples with no event between them), each step for all its samples =
    void renderSegment (const BlockTransport&, VoiceSample* v, float* pre, int n);
    // renderControl for the segment's samples at once (VoiceControl.cpp), where every smoother
    // it reads rests, the LFO runs free and no glide moves.
    bool controlSegmentApplies() const noexcept;
    void renderControlSegment (VoiceSample* v, int n);

    //== Notes (VoiceNotes.cpp) =======================================================
    void noteOn (int note, float velocity);    // into the held notes, last note sounds
    void noteOff (int note);
    void triggerNote (int note, float velocity);
    void releaseVoice();
    void pedal (bool down);                    // sustain pedal (controller 64)
    void resetControllers();                   // controller 121: wheel, bend, pedal
    void allNotesOff();                        // controller 123
    void allSoundOff();                        // controller 120: silent at once
    void pitchBend (int value14bit);

    // The clip player's note forms: a slide moves the pitch of the sounding note without a new
    // attack; an accent lifts the note's level and sweeps the filter further.
    void slideTo (int note);
    void accent();

    //== What the engine's other stages read and set ======================================
    void setGateListener (VoiceGateListener* listener) noexcept { gateListener = listener; }
    void setModWheel (float value) noexcept { modWheel = value; }   // controller 1, 0..1
    float modWheelValue() const noexcept { return modWheel; }
    bool sustainPedalDown() const noexcept { return sustainDown; }
    bool gateOpen() const noexcept { return voiceGate; }
    // The clip player: the next note keeps the envelope level of an accented one.
    void setKeepAmpLevel (bool keep) noexcept { keepAmpLevel = keep; }

    // After the block's intake, before its first sample; recordAsBefore: the block record is the
    // last block's (nothing was read again into it since).
    void beginBlock (bool recordAsBefore);
    // The next beginBlock looks at its smoothers again, as if the record had been read (tests).
    void forgetRestingValues() noexcept { nowResting = false; }

    // Nothing of it sounds or moves but what runs free (the oscillators, the LFO, the unison
    // drift): no key held and no gate, both envelopes idle, every smoother but the copies' drift
    // resting since this block began, no glide under way (VoiceSleep.h).
    bool settled() const noexcept;

private:
    // The tests' one way to the state (tests/VoiceProbe.h).
    friend struct VoiceProbe;

    // One sample of the sub at pitch fb (Hz) into oscillatorInputs' row i (VoiceSteps.h).
    void subSample (float fb, float subGain, int i) noexcept;
    bool steadySineSub (const float* fb) noexcept;
    bool pitchSteady = false;   // the segment's fb the same at every sample (renderControlSegment)
    bool subSteady = false;     // the segment's sub a steady sine at every sample (renderControlSegment)

    VoiceGateListener* gateListener = nullptr;

    //== State (render thread) ==========================================================
    double sampleRate = 44100.0;
    float modWheel = 0.0f;                // controller 1, 0..1

    HeldNotes heldNotes;                  // the keys down, the last one sounding
    bool sustainDown = false;
    bool sustainReleasePending = false;   // the sounding note was let go while the pedal was down
    int voiceNote = -1;
    bool voiceGate = false;
    float glideTarget = 220.0f;           // Hz of the current note
    float glideStart = 220.0f;            // Hz the current glide starts from
    double glidePos = 0.0;                // samples into the glide
    double glideLength = 0.0;             // 0: no glide
    float noteVelocity = 0.85f;
    float velocityGain = 0.85f;           // amplitude peak of the current note
    float bendSemitones = 0.0f;
    float bendRatio = 1.0f;
    bool accentActive = false;            // set by the clip player, cleared by every triggerNote
    float accentTarget = 0.0f;
    bool keepAmpLevel = false;            // clip player: keep the envelope level of an accented note
    float glideTime = 0.0f;               // "glide", this block
    float velAmount = 0.5f;               // "velAmt", this block
    bool subPhaseResetOn = true;          // "subPhaseReset", this block

    // Oscillators, sub and noise.
    nolvdsp::UnisonBank unison;           // both oscillators of the eight copies
    nolvdsp::WaveFade osc1Fade, osc2Fade, subFade;
    float pwNow[2] { -1.0f, -1.0f };      // slewed pulse widths; -1: not set yet
    float pwTarget[2] { 0.5f, 0.5f };
    double subPhase = 0.0, subHeldInc = 0.0;
    uint32_t randomSeed = 12345;          // shared by the noise and the LFO's sample-and-hold
    std::array<nolvdsp::LinearSmoother, 8> unisonGain, unisonSpread, unisonDrift;   // stepped side by side per segment
    juce::SmoothedValue<float> unisonWidth;
    int unisonRenderCount = 1;
    int unisonCount = 1;                  // copies "unisonVoices" asks for this block
    std::array<double, 8> driftPhaseA {}, driftPhaseB {};
    std::array<double, 8> driftStepA {}, driftStepB {};   // the phases' steps per block of
    int driftStepLength = -1;                              // driftStepLength samples at
    double driftStepRate = 0.0;                            // driftStepRate
    // Copies whose drift target is older than this block's ratio (bit k: copy k), silent ones
    // that took a new target since they fell silent (unisonDriftStep, driftOfCopiesDue).
    uint8_t driftDeferred = 0;
    bool driftEveryCopyOnce = false;      // the next block sets every copy's targets (tests' reference)
    int copiesTargetedFor = -1;           // the copy count the gain and spread targets were set for
    void driftOfEveryCopy (bool withinCycle);
    void driftOfCopiesDue (bool withinCycle);
    void giveDriftTarget (size_t k, float ratio) noexcept;
    float driftCents (size_t k, double sineA, double sineB) const noexcept
    {
        return (float) (1.2 * (0.6 * sineA + sineB) / 1.6 + 0.6 * kVoiceTol[k]);
    }
    static constexpr float kVoiceTol[8] { 0.0f, -0.72f, 0.41f, -0.23f, 0.86f, 0.13f, -0.58f, 0.34f };
    juce::SmoothedValue<float> level1Smooth, level2Smooth, subSmooth, noiseSmooth;
    juce::SmoothedValue<float> detune1Smooth, detune2Smooth;   // 1 + 0.02 * detune
    juce::SmoothedValue<float> subOnSmooth;                    // 0.72 while "subOn", else 0
    float osc1PitchFactor = 1.0f, osc2PitchFactor = 1.0f;     // octave and coarse, per block
    float subOctFactor = 0.5f;
    nolvdsp::VoiceBlockCache blockCache;

    // Envelopes (stages: 0 idle, 1 attack, 2 decay, 3 sustain, 4 release).
    nolvdsp::Envelope ampEnv, filterEnv;
    float filterEnvVelScale = 1.0f;       // velocity scale of the filter envelope depth (slewed)
    float accentAmount = 0.0f;            // slewed towards accentTarget
    double ampAttackRate = 1.0, ampDecayRate = 1.0, ampReleaseRate = 1.0;   // position per sample
    double filtAttackRate = 1.0, filtDecayRate = 1.0, filtReleaseRate = 1.0, accentDecayRate = 1.0;
    juce::SmoothedValue<float> sustainSmooth, fSustainSmooth;
    juce::SmoothedValue<float> ampAtkCrvSmooth, ampDecCrvSmooth, ampRelCrvSmooth;
    juce::SmoothedValue<float> filtAtkCrvSmooth, filtDecCrvSmooth, filtRelCrvSmooth;
    juce::SmoothedValue<float> filterEnvAmtSmooth;

    // LFO and mod wheel.
    VoiceLfo lfo;
    double vibratoPhase = 0.0;
    juce::SmoothedValue<float> lfoDepthSmooth, lfoRateSmooth, modwheelAmtSmooth;
    std::array<juce::SmoothedValue<float>, 4> lfoDestWeight;      // filter, pitch, amp, pan
    std::array<juce::SmoothedValue<float>, 4> modWheelDestWeight; // LFO depth, cutoff, vibrato, sub
    float lfoPanOffset = 0.0f;
    float subLevelNow = 0.0f;
    float lfoAmpMult = 1.0f;

    // Output gain and pan.
    juce::SmoothedValue<float> panSmooth, outputSmooth, trimSmooth;

    // This sample's values of the smoothers render(), ampStage() and panAndWrite() read. Nothing
    // moves a smoother's target within a block, so one that rests at the block's start gives its
    // target to the block's end: while every one of them rests the values are taken once per
    // block (beginBlock), otherwise from the smoothers at every sample (the same values either way).
    struct SmoothedNow
    {
        float lfoRate = 0, modwheelAmt = 0, lfoDepth = 0, sub = 0, filterEnvAmt = 0;
        float wheelDest[4] {}, lfoDest[4] {};
        float fSustain = 0, filtAtk = 0, filtDec = 0, filtRel = 0;
        float level1 = 0, level2 = 0, width = 0, noise = 0, subOn = 0;
        float detune1 = 1, detune2 = 1;
    } now;
    bool nowResting = false;
    // The same for the amplitude stage and the pan, which step after the filter.
    struct OutputNow
    {
        float sustain = 0, ampAtk = 0, ampDec = 0, ampRel = 0, output = 0, trim = 0, pan = 0;
    } outNow;
    bool outResting = false;
    void takeOutputSmoothed();
    // The envelopes' shapes of this sample. While the values they read rest (every block in
    // which their smoothers rest: the rates and levels move only between segments) they run over
    // a whole segment at once, their levels kept for the segment's samples.
    nolvdsp::Envelope::Shape filterEnvShape() const noexcept;
    nolvdsp::Envelope::Shape ampEnvShape() const noexcept;
    float filterEnvLevels[RenderSegmentMax] {};
    bool filterEnvRun = false, ampEnvRun = false;
    // The same for the unison copies' gains, spreads and drifts (the drift moves in most blocks).
    std::array<float, 8> copyGain {}, copySpread {}, copyDrift {};
    bool copiesResting = false;
    bool copiesTaken = false;   // this segment's copy values already in oscillatorInputs
    // Where the segment's copy values are: per sample in oscillatorInputs (stride 8), or one per
    // copy in copyGain, copySpread, copyDrift (stride 0) for those that rest.
    struct CopyValues
    {
        const float* gain = nullptr;
        const float* spread = nullptr;
        const float* drift = nullptr;
        int gainStride = 0, spreadStride = 0, driftStride = 0;
    } copyFrom;
    void segmentCopyValues (int n);   // copyFrom (and copyGain, copySpread, copyDrift) for a segment of n
    void takeSmoothed();      // one sample's values from the smoothers
    void takeCopies();
    int voiceBlockLength = 0;
    int voiceSampleIndex = 0;
    nolvdsp::VoiceCache voiceCache;     // per-sample values kept while their inputs rest

    // A segment's per-sample inputs of the copies' oscillators, and the sub and noise terms. The
    // copies' gains, spreads and drifts of sample i are at [i * 8 + k].
    static_assert (RenderSegmentMax <= nolvdsp::UnisonBank::kSegmentMax);
    struct OscillatorInputs
    {
        double fb[RenderSegmentMax], base1[RenderSegmentMax], base2[RenderSegmentMax];
        float width[RenderSegmentMax], level1[RenderSegmentMax], level2[RenderSegmentMax];
        float pulseWidth1[RenderSegmentMax], pulseWidth2[RenderSegmentMax];
        float gain[RenderSegmentMax * 8], spread[RenderSegmentMax * 8], drift[RenderSegmentMax * 8];
        float subTerm[RenderSegmentMax], noiseTerm[RenderSegmentMax];
        // A steady sine sub's phase, level and gain, its sine taken after the segment's samples.
        double subPhase[RenderSegmentMax] {};
        float subLevel[RenderSegmentMax], subGain[RenderSegmentMax];
        bool subSine[RenderSegmentMax];
    } oscillatorInputs;

    // Values of the per-sample path that depend on the rate (set at prepare) or that are kept
    // while what they are computed from rests (the same values as computing them every sample).
    struct PerSample
    {
        double vibratoStep = 0.0;            // 6 Hz in cycles per sample
        float slewStep = 0.0f;               // the 5 ms slews' step
        float inverseRate = 0.0f;
        double det1 = -1.0, det2 = -1.0;     // what base1 and base2 were computed from
        float pitch1 = -1.0f, pitch2 = -1.0f;
        double base1 = 0.0, base2 = 0.0;
        float subFb = -1.0f, subOct = -1.0f; // what subInc was computed from
        double subInc = 0.0;
    } perSample;

    // The oscillators' increments per Hz (perSample.base1 and base2) for the detunes now: worked
    // out again only when a detune or an oscillator's octave and coarse pitch moved. Per sample
    // and per segment alike.
    void retune (double det1, double det2) noexcept
    {
        if (det1 == perSample.det1 && det2 == perSample.det2 && osc1PitchFactor == perSample.pitch1 && osc2PitchFactor == perSample.pitch2)
            return;
        perSample.det1 = det1;
        perSample.det2 = det2;
        perSample.pitch1 = osc1PitchFactor;
        perSample.pitch2 = osc2PitchFactor;
        perSample.base1 = (double) osc1PitchFactor * det1 / sampleRate;
        perSample.base2 = (double) osc2PitchFactor * det2 / sampleRate;
    }

    const ParamCache& params;
};
