#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "processor/BlockContext.h"
#include "processor/clip/Clip.h"
#include "processor/presets/Preset.h"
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
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void*, int) override;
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
    //==== end note input ====

    //==== clip model, editing, hand-over and playback (ProcessorClip.cpp) =========
    nolvclip::Clip clip;
    void applyClipPattern (int index);
    //==== end clip ====

    //==== presets, state, user preset files (ProcessorPresets.cpp, ProcessorState.cpp)
    void buildPresets();            // the factory bank (presets/factory)
    void loadUserPresets();         // lists the user preset folder after the factory entries
    void selectPreset (int index);
    //==== end presets ====

    //==== EQ (ProcessorEq.cpp) =====================================================
    //==== end EQ ====

    //==== output stage: scope ring (ProcessorOutput.cpp) ==========================
    std::array<std::atomic<float>, 2048> scopeRing {};
    std::atomic<int> scopeWrite { 0 };
    //==== end output ====

private:
    //==============================================================================
    // Raw-value pointers looked up once by the constructor; the render thread reads these
    // parameters only through them.
    std::array<std::atomic<float>*, 8> eqFreqRaw {}, eqGainRaw {}, eqQRaw {}, eqModeRaw {}, eqOnRaw {};
    std::atomic<float>* reverbLowCutRaw = nullptr;
    std::atomic<float>* reverbHighCutRaw = nullptr;
    std::atomic<float>* reverbPreDelayRaw = nullptr;
    std::atomic<float>* reverbBassMonoRaw = nullptr;
    std::atomic<float>* delayLowCutRaw = nullptr;
    std::atomic<float>* delayHighCutRaw = nullptr;
    std::atomic<float>* delaySyncRaw = nullptr;
    std::atomic<float>* delayDivRaw = nullptr;
    std::atomic<float>* delayBassMonoRaw = nullptr;
    std::atomic<float>* chorusBassMonoRaw = nullptr;
    std::atomic<float>* distOutRaw = nullptr;
    std::atomic<float>* compMixRaw = nullptr;
    std::atomic<float>* haloPitchRaw = nullptr;
    std::atomic<float>* lfoSyncRaw = nullptr;
    std::atomic<float>* lfoDivRaw = nullptr;

    bool prepared = false;   // false until a successful prepareToPlay with a valid rate

    //==============================================================================
    // Block frame helpers (PluginProcessor.cpp).
    void readIntake1 (BlockParams&) const;
    void readIntake2 (BlockParams&) const;
    BlockTransport readPlayHead();
    float raw (const char* parameterId) const noexcept;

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

    //==============================================================================
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NolvBassSynthAudioProcessor)
};
