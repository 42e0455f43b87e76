#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "processor/BlockContext.h"
#include "processor/ParamCache.h"
#include "processor/dsp/FxChain.h"
#include "processor/dsp/Equaliser.h"
#include "processor/dsp/HaloResonator.h"
#include "processor/dsp/NoteInput.h"
#include "processor/dsp/VoiceDsp.h"
#include "processor/dsp/LadderFilter.h"
#include "processor/dsp/OutputStage.h"
#include "processor/dsp/Saturator.h"
#include "processor/clip/Clip.h"
#include "processor/presets/Preset.h"
#include "params/TempoDivisions.h"
#include "update/UpdateChecker.h"

// The plug-in's audio processor: one monophonic voice, five effect units in a user-chosen order,
// an eight-band EQ and the output stage, driven by host MIDI, the on-screen keyboard and the clip.
//
// The render path is split by stage over several source files (PluginProcessor.cpp holds the
// block frame; each stage file holds its own prepare, intake, per-sample and snap functions).
// Members are grouped the same way below.
class NolvBassSynthAudioProcessor : public juce::AudioProcessor,
                                    public juce::MidiKeyboardState::Listener
{
public:
    NolvBassSynthAudioProcessor();
    ~NolvBassSynthAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParams();
    static juce::StringArray lfoDivNames() { return nolvparams::lfoDivNames(); }

    //==============================================================================
    const juce::String getName() const override { return "Nolv Bass Synth"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    void reset() override;
    // The engine alone has no editor; the plug-in's entry point (ui/editor/PluginEntry.cpp) makes
    // a processor that adds it, so that the engine builds and runs without the editor's code.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void*, int) override;
    // setStateInformation that tells whether the blob was taken (false: nothing changed).
    bool restoreState (const void* data, int sizeInBytes);
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

    void snapSmoothersToTargets();

    //==============================================================================
    // Shared with the editor and the host threads (see the threading notes in PluginProcessor.cpp).
    juce::AudioProcessorValueTreeState apvts;
    juce::MidiKeyboardState keyboardState;
    std::array<std::atomic<uint64_t>, 2> midiKeyBits { { 0, 0 } };
    std::atomic<int> lastNote { -1 };
    std::atomic<int> arpStep { -1 };
    std::atomic<float> modWheelShown { 0.0f };
    std::atomic<float> presetTrim { 1.0f };
    std::atomic<int> fxOrder { 0x4688 };
    std::atomic<int> clipSnap { 1 };
    std::atomic<bool> clipTriplet { false };
    std::atomic<int> clipScaleRoot { 9 };
    std::atomic<int> clipScaleType { 0 };
    std::atomic<bool> clipPreview { false };
    std::atomic<bool> clipPreviewRestart { false };
    std::atomic<int> clipTick { -1 };
    std::atomic<int> clipPlayState { 0 };
    std::atomic<int> clipTrigger { 0 };
    std::atomic<bool> resetRequested { false };
    std::atomic<int> clipNoteSync { 0 };
    std::atomic<int> clipTranspose { 0 };
    std::atomic<bool> hostPlaying { false };
    int clipPatternIndex = 0;
    float uiScale = 1.0f;
    bool uiScaleChosen = false;
    int uiTab = 0;
    int uiEqBand = -1;
    juce::SharedResourcePointer<UpdateChecker> updateChecker;

    double sampleRate = 44100.0;
    bool smoothersPrimed = false;

    // Five display values per effect unit (unit index 0 delay .. 4 compressor).
    std::array<std::array<std::atomic<float>, 5>, 5> fxMeters {};

    juce::AudioBuffer<float> scratchBuffer;

    // Envelope and halo values for the editor's displays, written once per block.
    std::atomic<float> ampEnvLevelShown { 0.0f };
    std::atomic<float> haloLevelShown { 0.0f };
    std::atomic<float> haloFreqShown { 55.0f };
    std::atomic<int> ampEnvStageShown { 0 };
    std::atomic<float> filterEnvLevelShown { 0.0f };
    std::atomic<int> filterEnvStageShown { 0 };

    float modWheel = 0.0f;
    double hostBpm = 120.0;

    std::vector<Preset> presets;
    int currentPreset = 0;
    juce::String missingPresetName;
    int factoryCount = 0;
    int currentProgram = 0;

    std::vector<juce::String> learnableIds;
    std::array<std::atomic<int>, 128> ccMap {};
    std::atomic<int> learnArmed { -1 };

    //==== note input, UI note queue, MIDI learn (ProcessorNotes.cpp) ==============
    // Held notes for the voice, oldest first; the last entry has priority. Room for all 128
    // notes is reserved at construction, so playing never allocates.
    std::vector<std::pair<int, float>> heldNotes;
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
    // Keys that drive the note-triggered clip, oldest first.
    std::array<int, 16> triggerKeys {};
    std::array<uint8_t, 16> triggerKeySustained {};
    int triggerKeyCount = 0;
    int clipRunTranspose = 0;
    // Block copies for the note starts of a block.
    float glideTime = 0.0f;               // "glide"
    float velAmount = 0.5f;               // "velAmt"
    bool subPhaseResetOn = true;          // "subPhaseReset"

    void noteOnEvent (int note, float velocity, bool direct);
    void noteOffEvent (int note, bool direct);
    void triggerNote (int note, float velocity);
    void releaseVoice();

    // UI note queue: on-screen keyboard and clip audition (message thread) to the render thread.
    nolvnotes::UiNoteFifo uiNoteFifo;
    std::atomic<bool> keyMirroring { false };   // the editor is copying midiKeyBits into keyboardState
    std::array<uint64_t, 2> shownKeyBits { { 0, 0 } };
    int auditionNote = -1;                // audition note the render thread releases by itself
    double auditionCountdown = 0.0;       // samples
    std::array<nolvnotes::UiNoteEvent, 64> uiBlockEvents {};  // drained events waiting for sample 0
    int uiBlockEventCount = 0;

    // Queues one note event for the render thread. False when the note is outside 0..127 or the
    // queue is full. Keyboard events pass audition = false.
    bool pushUiNote (int note, uint8_t velocity, bool isOn, bool audition = true);

    // MIDI learn: the binding table as text ("cutoff:74,resonance:71"), and back.
    juce::String serialiseMidiLearn() const;
    void deserialiseMidiLearn (const juce::String& text);
    void learnOrApplyController (int cc, int value);
    static bool isRefusedController (int cc) noexcept;
    std::vector<juce::RangedAudioParameter*> learnableParams;   // parallel to learnableIds
    //==== end note input ====

    //==== clip model, editing, hand-over and playback (ProcessorClip.cpp) =========
    // A clip with the bassline index that goes with it: one step of the clip undo history.
    struct ClipSnapshot
    {
        nolvclip::Clip clip;
        int32_t patternIndex = 0;
    };

    // The working clip and its history belong to the message thread; the render thread only ever
    // sees whole copies handed over through the three slots.
    nolvclip::Clip clip;
    std::array<nolvclip::Clip, 3> clipSlots {};
    std::atomic<int> clipSlotShared { 1 };   // slot in the exchange (low two bits) + 4 when fresh
    int clipSlotBack = 0;                    // the message thread's slot
    int clipSlotFront = 2;                   // the slot the render thread plays
    std::vector<ClipSnapshot> clipUndo, clipRedo;   // oldest first; at most 100 together
    ClipSnapshot clipBeforeEdit;             // the state at the start of an edit gesture
    bool clipCheckpointOpen = false;         // a load's undo step is recorded and still open

    void applyClipPattern (int index);       // loads factory bassline index (wrapped) and publishes
    void publishClip();                      // hands a copy of clip to the render thread
    void clipDrawNote (int tick, int length, int pitch);   // the clip editor's pencil
    void clipCheckpoint (bool);              // an undo step before a load
    void endClipEdit();                      // closes an edit gesture started from clipBeforeEdit
    bool undoClip();
    bool redoClip();
    bool stepClipHistory (std::vector<ClipSnapshot>& from, std::vector<ClipSnapshot>& to);
    void writeClipView (juce::ValueTree& tree) const;
    void readClipView (const juce::ValueTree& tree);

    // Clip player, render thread only.
    bool clipNoteMode = false;       // this block: clip on and note trigger; keys go to triggerKeys
    bool clipRunActive = false;      // a held key plays the clip
    bool clipOnBefore = false;
    int clipStateBefore = 0;
    int clipTriggerBefore = -1, clipNoteSyncBefore = -1;
    int freeRunStep = -1;            // sixteenth of the free clock, -1 before its first step
    double freeRunSamples = 0.0;     // samples into the current sixteenth
    int freeRunSubTick = 24;         // next tick inside the sixteenth; 24: none left
    int hostTickBefore = -1;         // -1: the next host-locked sample is a jump
    double hostPpqBefore = 0.0;
    bool shortCatchUp = false;
    double clipGateCountdown = 0.0;  // samples until the sounding clip note ends; <= 0 none
    bool slidePending = false;
    bool prevStepAccent = false;

    // What the clip transport decided for this block.
    struct ClipBlockInfo
    {
        int state = 0;               // the clipPlayState of this block
        bool noteMode = false, barMode = false;
        bool hostLocked = false;     // state 2 following the host's position
        bool barLocked = false;      // note trigger locked to the host's bars
        bool preview = false;        // state 1, until a note-triggered run starts in the block
        double samplesPer16th = 0.0, quartersPerSample = 0.0, catchUpWindow = 0.0;
        double ppq = 0.0, barStart = 0.0, quartersPerBar = 4.0;
        int barAtBlockStart = 0;
        bool loop = false;
        double loopStart = 0.0, loopEnd = 0.0;
    } clipBlock;
    //==== end clip ====

    //==== presets, state, user preset files (ProcessorPresets.cpp, ProcessorState.cpp)
    void buildPresets();            // the factory bank (presets/factory)
    void loadUserPresets();         // lists the user preset folder after the factory entries
    // Loads a factory entry, or reads a user entry's file; false (nothing changed, the selection
    // included) when the file cannot be read as a preset.
    bool selectPreset (int index);
    //==== end presets ====

    //==== state: plug-in state, preset selection, user preset files (ProcessorState.cpp) ====
    // The user preset folder (<application data>/Tolm/Nolv Bass/Presets); creates nothing.
    juce::File userPresetsDir() const;
    // The file saveUserPreset writes for this name (the editor's replace question asks about it);
    // an empty File when the name leaves nothing usable as a file name.
    juce::File userPresetFileFor (const juce::String& presetName) const;
    // Writes the current sound, clip, MIDI learn, view settings and trim as a user preset and
    // makes its entry current. False, with no entry added or renamed, when the name is unusable or
    // the folder or the file cannot be written.
    bool saveUserPreset (const juce::String& name);
    // Serialises the message-side state (clip, preset list, current preset, selection) between
    // the message thread and host threads that ask for state or programs. Taken by
    // get/setStateInformation, selectPreset (so setCurrentProgram), saveUserPreset and the clip
    // edit operations; never by the render thread. Recursive, so those may call each other.
    juce::CriticalSection messageStateLock;
    //==== end state ====

    //==== EQ (ProcessorEq.cpp) =====================================================
    EQ8 eq;
    // Each band's current coefficients, copied from the render thread once per block for the
    // editor's response graph (relaxed atomics: a reader may see two blocks' values mixed, never a
    // torn float).
    std::array<EqBandShown, EQ8::kNumBands> eqBands;
    //==== end EQ ====

    //==== output stage: scope ring (ProcessorOutput.cpp) ==========================
    std::array<std::atomic<float>, 2048> scopeRing {};
    std::atomic<int> scopeWrite { 0 };
    OutputStage outputStage;              // bass-mono high-pass and soft clipper
    //==== end output ====

    //==== ladder filter and saturator (ProcessorFilter.cpp) =======================
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> cutoffSmooth;
    juce::SmoothedValue<float> resonanceSmooth, filterBassCompSmooth, filterBodySmooth, satMixSmooth;
    float cutoffNow = 800.0f;             // c0: the smoothed "cutoff" of this sample (Hz)
    float finalCutoff = 800.0f;           // the cutoff sum of this sample, handed to the ladder (Hz)
    float cutoffCeiling = 20000.0f;       // min (0.42 * sampleRate, 20000), per block
    bool filterLowPassNow = true;         // "filterLP" of this block
    LadderFilter ladderA, ladderB;        // in use; copy taken at the last mode or slope change
    float ladderFade = 1.0f;              // 1: no crossfade
    float ladderFadeStep = 1.0f;
    int ladderPendingLP = -1, ladderPendingPoles = -1;
    Saturator saturator;
    float dcBlockIn = 0.0f, dcBlockOut = 0.0f;
    float voiceTop = 0.0f;                // the voice signal: saturated, DC-blocked, smoothed
    float dcBlockCoef = 0.0f, voiceTopCoef = 0.0f;   // per block
    //==== end filter ====

    //==== halo (ProcessorHalo.cpp) ================================================
    HaloResonator halo;
    bool haloRestart = false;        // next running sample jumps to the note instead of gliding
    bool haloGate = false;           // note held: the bloom envelope rises
    float haloOnset = 0.0f;          // 8 ms onset ramp 0..1
    float haloSwell = 0.0f;          // swell over the bloom time 0..1
    float haloOnsetStep = 1.0f;
    float haloHold = 0.0f;           // samples a released note's halo still holds
    float haloHoldTime = 22050.0f;   // one beat in samples (0.25 .. 1 s), set per block
    float haloBloomLevel = 0.0f;
    float haloBloomRate = 1.0f;      // per-sample swell step for this block
    bool haloActive = false;
    float haloFollow = 0.0f;         // slewed cutoff position for the filter modulation
    float haloFollowCoef = 1.0f;
    bool haloFollowReady = false;
    std::array<float, 12> haloPostState {};
    bool haloPostReady = false;
    float haloPitchLast = 0.0f;
    float haloPitchRatio = 1.0f;
    float haloOutL = 0.0f, haloOutR = 0.0f;   // this sample's halo output; 0 when it does not run
    float haloLevelNow = 0.0f;       // this sample's display level
    float haloFreqNow = -1.0f;       // this sample's frequency, -1 before any sample
    struct HaloSmoothers
    {
        juce::SmoothedValue<float> amount, on, modLfo, modFilter, modEnv, res, tone, width, pitch;
    } haloSmooth;

    // The resonator back to silence, as when the halo stops (the bloom envelope is untouched).
    void resetHaloResonator() noexcept;
    // All sound off (controller 120): gate, bloom envelope and hold cleared, resonator reset.
    void silenceHalo() noexcept;
    void haloPostFilter (float& l, float& r) noexcept;   // the halo's copy of the voice filter
    HaloPathCache haloCache;         // per-sample values kept while their inputs rest
    //==== end halo ====

    //==== voice: oscillators, unison, envelopes, LFO, modulation, pan (ProcessorVoice.cpp) ====
    // Oscillators, sub and noise.
    std::array<nolvvoice::UnisonOsc, 8> unisonOsc {};
    nolvvoice::WaveFade osc1Fade, osc2Fade, subFade;
    float pwNow[2] { -1.0f, -1.0f };      // slewed pulse widths; -1: not set yet
    float pwTarget[2] { 0.5f, 0.5f };
    double subPhase = 0.0, subHeldInc = 0.0;
    uint32_t randomSeed = 12345;          // shared by the noise and the LFO's sample-and-hold
    std::array<juce::SmoothedValue<float>, 8> unisonGain, unisonSpread, unisonDrift;
    juce::SmoothedValue<float> unisonWidth;
    int unisonRenderCount = 1;
    int unisonCount = 1;                  // copies "unisonVoices" asks for this block
    std::array<double, 8> driftPhaseA {}, driftPhaseB {};
    static constexpr float kVoiceTol[8] { 0.0f, -0.72f, 0.41f, -0.23f, 0.86f, 0.13f, -0.58f, 0.34f };
    juce::SmoothedValue<float> level1Smooth, level2Smooth, subSmooth, noiseSmooth;
    juce::SmoothedValue<float> detune1Smooth, detune2Smooth;   // 1 + 0.02 * detune
    juce::SmoothedValue<float> subOnSmooth;                    // 0.72 while "subOn", else 0
    float osc1PitchFactor = 1.0f, osc2PitchFactor = 1.0f;     // octave and coarse, per block
    float subOctFactor = 0.5f;

    // Envelopes (stages: 0 idle, 1 attack, 2 decay, 3 sustain, 4 release).
    int ampEnvStage = 0;
    float ampEnvLevel = 0.0f, ampEnvReleaseFrom = 0.0f, ampEnvAttackFrom = 0.0f;
    int filterEnvStage = 0;
    float filterEnvLevel = 0.0f, filterEnvReleaseFrom = 0.0f, filterEnvAttackFrom = 0.0f;
    // Positions within the stage (0..1), summed in double so that long stages keep their time.
    double ampEnvPos = 0.0, filterEnvPos = 0.0;
    float filterEnvVelScale = 1.0f;       // velocity scale of the filter envelope depth (slewed)
    float accentAmount = 0.0f;            // slewed towards accentTarget
    double ampAttackRate = 1.0, ampDecayRate = 1.0, ampReleaseRate = 1.0;   // position per sample
    double filtAttackRate = 1.0, filtDecayRate = 1.0, filtReleaseRate = 1.0, accentDecayRate = 1.0;
    juce::SmoothedValue<float> sustainSmooth, fSustainSmooth;
    juce::SmoothedValue<float> ampAtkCrvSmooth, ampDecCrvSmooth, ampRelCrvSmooth;
    juce::SmoothedValue<float> filtAtkCrvSmooth, filtDecCrvSmooth, filtRelCrvSmooth;
    juce::SmoothedValue<float> filterEnvAmtSmooth;
    float filterEnvAmtNow = 0.0f;         // smoothed "filterEnvAmt" of this sample

    // LFO (shapes: 0 sine, 1 triangle, 2 saw, 3 square, 4 sample-and-hold) and mod wheel.
    int lfoShapeNow = 0, lfoShapeBefore = 0;
    float lfoShapeFade = 1.0f, lfoShapeFadeStep = 1.0f;
    float lfoSmoothed = 0.0f;             // the LFO output L
    float lfoSmoothCoef = 1.0f;
    double lfoPhase = 0.0;
    float lfoHeldValue = 0.0f;
    double lfoSyncDecay = 0.0;
    bool lfoSyncRunning = false;
    bool lfoSynced = false, lfoFollowHost = false;
    double lfoSyncInc = 0.0, lfoPeriodQuarters = 1.0, lfoSyncOffset = 0.0;
    double vibratoPhase = 0.0;
    juce::SmoothedValue<float> lfoDepthSmooth, lfoRateSmooth, modwheelAmtSmooth;
    std::array<juce::SmoothedValue<float>, 4> lfoDestWeight;      // filter, pitch, amp, pan
    std::array<juce::SmoothedValue<float>, 4> modWheelDestWeight; // LFO depth, cutoff, vibrato, sub
    // Modulation results of this sample, for the filter, the halo and the output.
    float lfoDepthNow = 0.0f;             // LFO depth D after the mod wheel
    float lfoFilterMult = 1.0f;           // cutoff multiplier m
    float modWheelCutoffScale = 0.0f;     // mod-wheel cutoff term w = modWheelCutoffScale * smoothed cutoff
    float lfoPitchMult = 1.0f, vibratoMult = 1.0f, lfoAmpMult = 1.0f, lfoPanOffset = 0.0f;
    float subLevelNow = 0.0f;

    // Output gain and pan.
    juce::SmoothedValue<float> panSmooth, outputSmooth, trimSmooth;
    float voicePreFilter = 0.0f;          // pre-filter signal of this sample
    float voiceBaseFreq = 220.0f;         // base frequency fb of this sample (Hz)
    float voiceSignal = 0.0f;             // voice signal before the output gain
    float voiceOutGain = 0.0f;            // envelope * output * trim * LFO amp of this sample
    int voiceBlockLength = 0;
    int voiceSampleIndex = 0;
    nolvvoice::VoiceCache voiceCache;     // per-sample values kept while their inputs rest
    //==== end voice ====

    //==== effects chain (ProcessorFx.cpp) ==========================================
    // Beats per entry of the delay's own division list ("delayDiv", 13 entries).
    static constexpr std::array<double, 13> delayDivToBeats = nolvfx::kDelayDivBeats;
    nolvfx::FxChain fx;       // delay, chorus, distortion, reverb, compressor with their smoothers
    //==== end effects chain ====

private:
    //==============================================================================
    // Every parameter, bound by index at construction; all reads of parameter values go through it.
    ParamCache params;

    bool prepared = false;   // false until a successful prepareToPlay with a valid rate

    //==============================================================================
    // Block frame helpers (PluginProcessor.cpp).
    BlockTransport readPlayHead();

    //==============================================================================
    // Stage hooks, called by the block frame in render order. Each stage file owns its hooks.

    // Voice: oscillators, sub, noise, unison, envelopes, LFO, mod wheel, pan (ProcessorVoice.cpp).
    void constructVoice();                      // start phases, held-note room (constructor)
    void prepareVoice (double sr, int samplesPerBlock);
    void voiceIntake1 (const BlockParams&);
    void lfoTempoSync (const BlockParams&, const BlockTransport&);
    void voiceIntake2 (const BlockParams&);
    void unisonBlockStep (const BlockParams&);   // snaps the voice smoothers on the first block
    void outputTargets (const BlockParams&);     // pan, output, preset trim
    float renderVoiceSample (const BlockTransport&); // LFO, mod wheel, filter env, pitch, oscillators
    float ampStage (float x);                    // amp envelope, velocity, level and trim
    void panAndWrite (float x, float* left, float* right, int i);
    void publishVoiceMeters();
    void snapVoiceSmoothers();

    // Note input, UI queue and MIDI learn (ProcessorNotes.cpp).
    void prepareNotes();
    void drainUiNotes();
    void uiEventsAtSample (int i);
    void handleMidiMessage (const juce::MidiMessage&);

    // Ladder filter and saturator (ProcessorFilter.cpp).
    void buildSatCurveInitial();                // saturator table at its start drive (constructor)
    void prepareFilter (double sr);
    void filterIntake1 (const BlockParams&);
    void filterIntake2 (const BlockParams&);
    void satMixTarget (const BlockParams&);
    void voiceBlockConstants();
    void advanceCutoff();
    float filterAndSaturate (float x);
    void snapFilterSmoothers();

    // Halo resonator (ProcessorHalo.cpp).
    void prepareHalo (double sr);
    void haloIntake2 (const BlockParams&, const BlockTransport&);
    float haloSample (float x);
    void publishHaloMeters();
    void snapHaloSmoothers();

    // Effects chain (ProcessorFx.cpp).
    void prepareFx (double sr, int samplesPerBlock);
    void fxIntake1 (const BlockParams&, const BlockTransport&);
    void fxIntake2 (const BlockParams&);          // compressor ratio target
    void compThrTarget (const BlockParams&);
    void fxBlockUpdate (const BlockParams&);      // distortion tone and compressor block values
    void fxIntake3 (const BlockParams&);
    void runEffects (juce::AudioBuffer<float>&, int numSamples, int order);
    void snapFxSmoothers();

    // Eight-band EQ (ProcessorEq.cpp).
    void prepareEq (double sr);
    void eqUpdate();
    void runEq (juce::AudioBuffer<float>&, int numSamples);

    // Output stage: scope ring, bass-mono high-pass on the side signal, soft clipper
    // (ProcessorOutput.cpp).
    void prepareOutput (double sr);
    void runOutputStage (juce::AudioBuffer<float>&, int numSamples);

    // Clip transport and playback (ProcessorClip.cpp).
    void prepareClipPlayer();
    void clipTransportBlock (const BlockParams&, const BlockTransport&);
    void takePublishedClip();
    void clipStepAtSample (int i, const BlockTransport&);
    void playClipTick (int tick);
    void clipFreeClock();
    void clipHostClock (int i);
    void endClipRun();
    void clipGateStep();
    friend struct NolvClipTestAccess;   // tests drive the hand-over's take step directly

    // Presets (ProcessorPresets.cpp): loads a factory record into every parameter and the trim.
    void applyPreset (int index);

    // Plug-in state and user presets (ProcessorState.cpp).
    void defaultMissingParams (const juce::ValueTree& loaded);   // parameters without a PARAM child
    bool loadClipText (const juce::String& text);                // decode, clamp, publish; false: unchanged
    juce::ValueTree treeForWriting();                            // apvts copy without our own keys
    void restoreSelection (const juce::ValueTree& tree);

    //==============================================================================
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NolvBassSynthAudioProcessor)
};
