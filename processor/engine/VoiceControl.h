#pragma once
// The voice's control path (render thread only): per sample the LFO and the mod wheel with its
// vibrato, the filter envelope with its velocity and accent slews, the pitch with glide and bend,
// the pulse widths, the sub and the noise; what the copies' oscillators need of each sample
// (OscillatorFeed) and what the filter, the amplitude stage and the pan need (VoiceSample). Sample
// by sample (renderControl) or, where every smoother it reads rests, the LFO runs free and no glide
// moves, over a whole segment at once (renderControlSegment): the same values, bit for bit. Also
// the smoothed settings it reads and their intake, and what the voice's notes set of it. Nothing
// here allocates.
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

#include "processor/BlockContext.h"
#include "processor/dsp/Envelope.h"
#include "processor/dsp/Memo.h"
#include "processor/dsp/VoiceDsp.h"
#include "processor/engine/RenderSegment.h"
#include "processor/engine/VoiceLfo.h"
#include "processor/engine/VoiceSample.h"
#include "processor/engine/VoiceUnison.h"

struct VoiceProbe;

namespace nolvengine
{
class VoiceControl
{
public:
    explicit VoiceControl (const nolvprocessor::ParamCache& params);

    //== Per block ==================================================================
    void prepare (double sampleRate);
    // The block's settings, in the voice's three takes (see Voice), each read only when the
    // block record is not the last block's: the pulse widths, pitches, LFO; the LFO's tempo sync,
    // the glide and velocity amount (every block); the sub, the filter envelope, levels and
    // detunes. The sub's wave is stepped every block (a change crossfades).
    void takePitchAndLfoSettings (const nolvprocessor::BlockParams&);
    void lfoTempoSync (const nolvprocessor::BlockParams&, const nolvprocessor::BlockTransport&);
    void takeSubWave (const nolvprocessor::BlockParams& p) noexcept { subFade.blockUpdate ((int) p[nolvparams::ParamId::subWave], sampleRate); }
    void takeLevelAndEnvelopeSettings (const nolvprocessor::BlockParams&);
    void snapSmoothers();
    // After the block's intake: whether every smoother it reads rests, their values taken once
    // for the block if so. recordAsBefore: the block record is the last block's (see lookAtSmoothers).
    void beginBlock (bool recordAsBefore)
    {
        if (! (recordAsBefore && nowResting))
            lookAtSmoothers();
    }
    void forgetRestingValues() noexcept { nowResting = false; }
    // Nothing of it moves but what runs free: the filter envelope idle, its smoothers resting, no
    // glide under way.
    bool settled() const noexcept
    {
        return filterEnv.currentStage() == nolvdsp::envIdle && nowResting && ! (glideLength > 0.0 && glidePos < glideLength);
    }
    // What the display shows of the filter envelope; the LFO told the block's values are out.
    const nolvdsp::Envelope& filterEnvelope() const noexcept { return filterEnv; }
    void markLfoFollowing() noexcept { lfo.markFollowing(); }

    //== What the voice's notes set =====================================================
    // A note starts at hz; legato (the voice's gate open): it glides there from the pitch sounding
    // now when GLIDE is up; fromSilence: the amplitude envelope was idle, so the filter envelope
    // starts from 0 and, with restartSub, the sub from its first phase. Returns the note's
    // velocity, held to 0..1.
    float startNote (float hz, float velocity, bool legato, bool fromSilence, bool restartSub);
    void releaseNote();                  // the filter envelope's release
    void slideTo (float hz);             // the pitch moves from where it sounds now; no envelope restarts
    void accent() noexcept;              // the filter sweeps further, its decay shorter
    void pitchBend (int value14bit);
    void resetControllers() noexcept;    // the wheel and the bend
    void setModWheel (float value) noexcept { modWheel = value; }   // controller 1, 0..1
    float modWheelValue() const noexcept { return modWheel; }
    float velocityAmount() const noexcept { return velAmount; }   // "velAmt", this block

    //== Per sample =================================================================
    // LFO, mod wheel, filter envelope, pitch, sub and noise of the segment's sample i, and what
    // the copies' oscillators need of it (they run over the whole segment afterwards).
    void renderControl (const nolvprocessor::BlockTransport&, VoiceSample&, int i);

    //== Over a segment (samples with no event between them) ==============================
    // Before the segment's samples: the filter envelope over the segment while its shape rests,
    // and the LFO's sines ahead while it runs free at a resting rate.
    void beginSegment (int n);
    // renderControl for the segment's samples at once (VoiceControlSegment.cpp), where every
    // smoother it reads rests, the LFO runs free and no glide moves.
    bool controlSegmentApplies() const noexcept;
    void renderControlSegment (VoiceSample* v, int n);
    // The segment's pitch the same at every sample (after renderControlSegment).
    bool steadyPitch() const noexcept { return pitchSteady; }
    // After the segment's samples: the steady sine sub's; wholeSegment: they came from
    // renderControlSegment.
    void subSines (int n, bool wholeSegment);

    // What the copies' oscillators take of each sample, and the sub and noise terms.
    struct OscillatorInputs : OscillatorFeed
    {
        float subTerm[RenderSegmentMax], noiseTerm[RenderSegmentMax];
        // A steady sine sub's phase, level and gain, its sine taken after the segment's samples.
        double subPhase[RenderSegmentMax] {};
        float subLevel[RenderSegmentMax], subGain[RenderSegmentMax];
        bool subSine[RenderSegmentMax];
    };
    const OscillatorInputs& inputs() const noexcept { return oscillatorInputs; }

private:
    // The tests' one way to the state (tests/VoiceProbe.h).
    friend struct ::VoiceProbe;

    // One sample of the sub at pitch fb (Hz) into oscillatorInputs' row i.
    void subSample (float fb, float subGain, int i) noexcept;
    bool steadySineSub (const float* fb) noexcept;
    bool pitchSteady = false;   // the segment's fb the same at every sample (renderControlSegment)
    bool subSteady = false;     // the segment's sub a steady sine at every sample (renderControlSegment)

    //== State (render thread) ==========================================================
    double sampleRate = 44100.0;
    float modWheel = 0.0f;                // controller 1, 0..1

    float glideTarget = 220.0f;           // Hz of the current note
    float glideStart = 220.0f;            // Hz the current glide starts from
    double glidePos = 0.0;                // samples into the glide
    double glideLength = 0.0;             // 0: no glide
    float noteVelocity = 0.85f;
    float bendSemitones = 0.0f;
    float bendRatio = 1.0f;
    bool accentActive = false;            // set by the clip player, cleared by every note start
    float accentTarget = 0.0f;
    float glideTime = 0.0f;               // "glide", this block
    float velAmount = 0.5f;               // "velAmt", this block

    // Pulse widths, sub and noise.
    float pwNow[2] { -1.0f, -1.0f };      // slewed pulse widths; -1: not set yet
    float pwTarget[2] { 0.5f, 0.5f };
    nolvdsp::WaveFade subFade;
    double subPhase = 0.0, subHeldInc = 0.0;
    uint32_t randomSeed = 12345;          // shared by the noise and the LFO's sample-and-hold
    juce::SmoothedValue<float> unisonWidth;
    juce::SmoothedValue<float> level1Smooth, level2Smooth, subSmooth, noiseSmooth;
    juce::SmoothedValue<float> detune1Smooth, detune2Smooth;   // 1 + 0.02 * detune
    juce::SmoothedValue<float> subOnSmooth;                    // 0.72 while "subOn", else 0
    float osc1PitchFactor = 1.0f, osc2PitchFactor = 1.0f;     // octave and coarse, per block
    float subOctFactor = 0.5f;
    nolvdsp::VoiceBlockCache blockCache;

    // The filter envelope (stages: 0 idle, 1 attack, 2 decay, 3 sustain, 4 release).
    nolvdsp::Envelope filterEnv;
    float filterEnvVelScale = 1.0f;       // velocity scale of the filter envelope depth (slewed)
    float accentAmount = 0.0f;            // slewed towards accentTarget
    double filtAttackRate = 1.0, filtDecayRate = 1.0, filtReleaseRate = 1.0, accentDecayRate = 1.0;
    juce::SmoothedValue<float> fSustainSmooth;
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

    // This sample's values of the smoothers renderControl reads. Nothing moves a smoother's
    // target within a block, so one that rests at the block's start gives its target to the
    // block's end: while every one of them rests the values are taken once per block
    // (beginBlock), otherwise from the smoothers at every sample (the same values either way).
    struct SmoothedNow
    {
        float lfoRate = 0, modwheelAmt = 0, lfoDepth = 0, sub = 0, filterEnvAmt = 0;
        float wheelDest[4] {}, lfoDest[4] {};
        float fSustain = 0, filtAtk = 0, filtDec = 0, filtRel = 0;
        float level1 = 0, level2 = 0, width = 0, noise = 0, subOn = 0;
        float detune1 = 1, detune2 = 1;
    } now;
    bool nowResting = false;
    void lookAtSmoothers();   // nowResting, and the block's values when it holds
    void takeSmoothed();      // one sample's values from the smoothers
    // The filter envelope's shape of this sample. While the values it reads rest (every block in
    // which their smoothers rest: the rates and levels move only between segments) it runs over
    // a whole segment at once, its levels kept for the segment's samples.
    nolvdsp::Envelope::Shape filterEnvShape() const noexcept;
    float filterEnvLevels[RenderSegmentMax] {};
    bool filterEnvRun = false;
    int voiceSampleIndex = 0;
    nolvdsp::Memo<double> lfoRateStep;   // the smoothed LFO rate's phase step, kept while it rests

    // A segment's per-sample inputs of the copies' oscillators, and the sub and noise terms.
    OscillatorInputs oscillatorInputs;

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

    const nolvprocessor::ParamCache& params;
};
} // namespace nolvengine
