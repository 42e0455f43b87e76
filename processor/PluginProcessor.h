#pragma once
// The plug-in's audio processor: the host interface and the face the editor works through.
//
// Who owns what, by thread:
// - the render thread owns the RenderEngine (every stage of the sound) and touches nothing else
//   of the processor but the hand-overs in `shared`, the parameter cache, MIDI learn's table and
//   learned values (a learned controller's value goes to the host from the message thread), and
//   the wrappers' listener slots when `shared.announceValues` asks it to tell the host every value;
// - the message thread (and host threads asking for state or programs, under messageStateLock)
//   owns the presets, the clip document, the UI settings and the keyboard mirror;
// - `shared` holds every value that crosses between them, each an atomic or a lock-free hand-over.
// This header includes no DSP header: the editor sees only what is listed here.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "params/ParamIds.h"
#include "presets/Preset.h"
#include "presets/PresetSelection.h"
#include "processor/EngineShared.h"
#include "processor/host/HostBarStart.h"
#include "processor/host/HostPositionCarry.h"
#include "processor/MidiLearn.h"
#include "processor/WrapperListeners.h"
#include "processor/HostNotices.h"
#include "processor/LifetimeLock.h"
#include "processor/ParamCache.h"
#include "processor/StateGeneration.h"
#include "processor/StateLock.h"
#include "processor/clip/ClipDocument.h"
#include "update/UpdateChecker.h"

namespace nolvengine { class RenderEngine; }
struct NolvEngineAccess;
struct ProcessorProbe;

namespace nolvprocessor
{
struct BlockTransport;

class NolvBassSynthAudioProcessor : public juce::AudioProcessor,
                                    public juce::MidiKeyboardState::Listener
{
public:
    NolvBassSynthAudioProcessor();
    // An instance whose factory bank is the given list instead of presets/FactoryPresets.h (tests
    // start from a short bank of their own); the user's files are listed after it as always.
    explicit NolvBassSynthAudioProcessor (std::vector<nolvpresets::Preset> factoryBank);
    ~NolvBassSynthAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParams();

    //== Host interface ================================================================
    const juce::String getName() const override { return "Nolv Bass Synth"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock, juce::AudioProcessor::processBlockBypassed;   // float only: the double forms stay the framework's
    // One stereo output (which the host may switch off); no inputs.
    bool isBusesLayoutSupported (const BusesLayout&) const override;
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
    // The processor's listeners are also kept where the render thread reaches them without a lock.
    void addListener (juce::AudioProcessorListener*) override;
    void removeListener (juce::AudioProcessorListener*) override;

private:
    // Declared before every member with a timer: taken before the parameter state starts its
    // flush timer and released as soon as that state is whole (stateBuilt); taken again by the
    // destructor and released after those members are gone.
    LifetimeLock lifetimeLock { LifetimeLock::takenNow };

    //== Parameters ======================================================================
    juce::AudioProcessorValueTreeState parameterState;

    // Releases lifetimeLock once parameterState is built: the wrapper's message thread is held no
    // longer than the parameter table takes to fill. Declared right after parameterState.
    LifetimeLock::ReleaseOnConstruction stateBuilt { lifetimeLock };

    //== Hand-overs between the render thread and the others ==============================
    EngineShared engineShared;

    //== Message thread ===================================================================
    // Serialises the message-side state (clip, preset list, current preset, selection) between
    // the message thread and host threads that ask for state or programs. Taken by
    // get/setStateInformation, selectPreset (so setCurrentProgram), saveUserPreset and the clip
    // edit operations; never by the render thread. Recursive, so those may call each other.
    // Nothing tells the host while it is held: parameter values set under it (a restore, a
    // preset, a pasted patch, a recalled A/B slot, learned values published before a save) reach
    // the format wrappers through hostNotices once the thread that set them lets go.
    StateLock messageStateLock { [this] { hostNotices.tellKept (*this); } };
    HostNotices hostNotices { messageStateLock };

    // Raised under messageStateLock whenever the sound is replaced as a whole or another preset
    // is marked current (see processor/StateGeneration.h). An operation that takes the state
    // under the lock, works without it and takes the lock again to use what it took compares it
    // first: when it moved, someone else (a host thread restoring a state or changing the
    // program) decided what sounds. Preset files, clip edit sessions and the editor's drags.
    StateGeneration stateGeneration;

    nolvclip::ClipDocument document { messageStateLock, stateGeneration, engineShared.clipHandOver };
    MidiLearn learn;
    LearnedValuesPoll learnedValuesPoll { learn };   // after lifetimeLock: a member with a timer

public:
    //== The face the editor works through =================================================
    juce::AudioProcessorValueTreeState& apvts() noexcept { return parameterState; }
    // Every value that crosses between the render thread and the others (atomics, hand-overs).
    EngineShared& shared() noexcept { return engineShared; }
    const EngineShared& shared() const noexcept { return engineShared; }
    nolvclip::ClipDocument& clipDocument() noexcept { return document; }
    MidiLearn& midiLearn() noexcept { return learn; }

    // The on-screen keyboard: its notes reach the render thread through the note queue.
    juce::MidiKeyboardState& keyboardState() noexcept { return keyboard; }
    // The editor's copy of the held notes into keyboardState (message thread).
    struct KeyboardMirror
    {
        std::array<uint64_t, 2> shownKeyBits { { 0, 0 } };   // the masks the editor last mirrored
        std::atomic<bool> mirroring { false };               // the editor is copying midiKeyBits into keyboardState
    };
    KeyboardMirror& keyboardMirror() noexcept { return mirror; }
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

    // Queues one note event for the render thread. False when the note is outside 0..127 or the
    // queue is full. Keyboard events pass audition = false.
    bool pushUiNote (int note, uint8_t velocity, bool isOn, bool audition = true);

    // The editor's reorder rule on the effect order word (swaps the units at two chain positions).
    void swapFxOrder (int from, int to);

    // Presets (ProcessorPresets.cpp): the factory bank, then the user's files.
    // Loads a factory entry, or reads a user entry's file; false (nothing changed, the selection
    // included) when the file cannot be read as a preset.
    bool selectPreset (int index);

    // The user preset folder (<application data>/Tolm/Nolv Bass/Presets); creates nothing.
    juce::File userPresetsDir() const;
    // The file saveUserPreset writes for this name (the editor's replace question asks about it);
    // an empty File when the name leaves nothing usable as a file name.
    juce::File userPresetFileFor (const juce::String& presetName) const;
    // Writes the current sound, clip, MIDI learn, view settings and trim as a user preset and
    // makes its entry current. False, with no entry added or renamed, when the name is unusable or
    // the folder or the file cannot be written.
    bool saveUserPreset (const juce::String& name);

    //== The preset face the editor works through (ProcessorPresets.cpp) ===================
    // One entry of the list as the browser shows it.
    struct PresetEntry
    {
        juce::String name, category;
        bool isUser = false;
    };
    // The whole list and the selection, read together under messageStateLock.
    struct PresetListing
    {
        std::vector<PresetEntry> entries;
        int current = 0;   // -1: none
    };
    PresetListing presetListing() const;
    // One entry; nothing when the list holds no such index (it may have shrunk since a listing).
    std::optional<PresetEntry> presetEntry (int index) const;
    // The current preset as the header shows it. Message thread (the only writer of the list);
    // the selection is read as one snapshot, so a host thread changing it meanwhile is fine.
    struct ShownPreset
    {
        int index = 0;         // the current entry, -1 for none
        int count = 0;         // entries in the list
        int factoryCount = 0;
        juce::String name;     // the current entry's, else the gone preset's that a state named
        bool isUser = false;
    };
    ShownPreset shownPreset() const;

    // Deletes the current user preset's file and then its entry; the entry that takes its place
    // (or the new last one) becomes current and sounds. presetName is the deleted entry's name.
    enum class PresetDeletion
    {
        deleted,
        fileStays,        // the file could not be deleted: the entry stays, or it would come back
        noUserPreset      // no user entry is current: nothing happens
    };
    PresetDeletion deleteCurrentUserPreset (juce::String& presetName);

    // The patch clipboard: the parameter state as XML text, and that text taken back. Pasting
    // sets parameter values only (MIDI learn, the clip and the preset selection stay); false, with
    // nothing changed, when the text is not a patch.
    juce::String patchText();
    bool pastePatch (const juce::String& text);

    // The A/B comparison's recall: the parameter state becomes a copy of slot, and the state it
    // replaced comes back, in one step under messageStateLock: a host's restore lands wholly
    // before it (and is in what comes back) or wholly after it. Parameter values only, as a
    // pasted patch.
    juce::ValueTree recallParameterState (const juce::ValueTree& slot);

    // The count of whole-sound replacements (processor/StateGeneration.h): the editor's drags
    // note it when they begin and write nothing more once it has moved.
    const StateGeneration& generation() const noexcept { return stateGeneration; }

    // UI settings kept with the instance (scale, page and EQ band outlast the editor). The editor
    // writes scale and page on the message thread while host threads read and restore them in
    // state calls: atomics, so each is read whole without the editor taking messageStateLock. A
    // scale is stored before its chosen flag. The EQ band is the editor's alone.
    struct UiSettings
    {
        std::atomic<float> scale { 1.0f };
        std::atomic<bool> scaleChosen { false };
        std::atomic<int> tab { 0 };
        int eqBand = -1;
    };
    UiSettings& uiSettings() noexcept { return ui; }

    // The update check, one for every instance in the process.
    nolvupdate::UpdateChecker& updateChecker() noexcept { return *updates; }

private:
    friend struct ::NolvEngineAccess;   // tests reach the render engine's stages through it
    friend struct ::ProcessorProbe;     // and the preset list, the lock and the update check through this

    KeyboardMirror mirror;
    juce::MidiKeyboardState keyboard;
    UiSettings ui;
    juce::SharedResourcePointer<nolvupdate::UpdateChecker> updates;

    // The preset list changes only on the message thread; host threads read it under
    // messageStateLock.
    std::vector<nolvpresets::Preset> presets;
    nolvpresets::PresetSelection currentPreset;      // the current entry, or the name of a restored one that is gone
    int factoryCount = 0;
    std::atomic<int> currentProgram { 0 };   // the last factory entry selected (hosts ask from any thread)

    juce::Optional<juce::AudioPlayHead::PositionInfo> hostPosition (int numSamples);   // render thread
    BlockTransport readPlayHead (int numSamples);
    void announceValuesIfAsked();     // render thread, at the start of every block
    WrapperListeners wrapperListeners;   // the processor's listeners, for the render thread

    void applyPreset (int index);     // loads a factory record into every parameter and the trim
    void startAsFirstProgram();       // a new instance plays the first entry, INIT (construction)
    void loadUserPresets();           // lists the user preset folder after the factory entries (construction)

    // The factory entry applied last (or built in, INIT) and the plain parameter values, in
    // layout order, then the trim, as it left them. Under messageStateLock.
    struct AppliedPreset
    {
        int index = -1;
        std::vector<float> held;
    };
    AppliedPreset lastApplied;
    std::vector<float> heldValues();   // the values and the trim as they are now

    // State helpers (ProcessorState.cpp).
    // A state's or a user preset's tree applied, in one order, under messageStateLock: the
    // parameters (those it lacks at their defaults), MIDI learn, the clip and its view settings (a
    // preset's clip as one undo step), beforeTrim, then the trim against the selection as it then
    // is, and the host asked to hear every value.
    enum class TreeSource { state, userPreset };
    void applyTree (const juce::ValueTree& tree, TreeSource, const std::function<void()>& beforeTrim = {});
    void restoreInstanceSettings (const juce::ValueTree& tree);  // UI settings, clip trigger, selection
    void defaultMissingParams (const juce::ValueTree& loaded);   // parameters without a PARAM child
    juce::ValueTree treeForWriting();                            // apvts copy without our own keys
    void restoreSelection (const juce::ValueTree& tree);
    float selectedPresetTrim() const;                            // the current entry's trim, else 1.0

    // selectPreset, loading the entry only if stateGeneration still equals onlyIfUnchangedSince
    // when its values would be applied (no value: always).
    enum class Selection { made, unreadable, overtaken };
    Selection selectEntry (int index, std::optional<std::uint64_t> onlyIfUnchangedSince);

    // How user preset files are written, read and removed: empty members for the careful writer,
    // reader and removal. Tests give ones that take their time, to see what a host can do meanwhile.
    struct PresetFileAccess
    {
        std::function<bool (const juce::File&, const juce::String& text)> write;
        std::function<std::unique_ptr<juce::XmlElement> (const std::string& nativePath)> read;
        std::function<bool (const std::string& nativePath)> remove;
    };
    PresetFileAccess presetFiles;

    ParamCache params;                // every parameter, bound by index at construction
    std::unique_ptr<nolvengine::RenderEngine> engine;
    double sampleRate = 44100.0;
    double hostBpm = 120.0;           // the last tempo the host reported
    nolvhost::HostPositionCarry lv2Position;    // render thread: an LV2 host's last position, moved on
    nolvhost::HostBarStart hostBarStart;        // render thread: the host's bar start, checked against its position
    bool prepared = false;            // false until a successful prepareToPlay with a valid rate

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NolvBassSynthAudioProcessor)
};
} // namespace nolvprocessor
