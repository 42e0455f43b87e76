#pragma once
// The clip player (render thread only): the clip transport (stopped, preview, following the host,
// a held note's run), the free and host-locked clocks, the keys that start and transpose a
// note-triggered run, and the gate of the clip note that sounds. It plays the clip the message
// thread last handed over and drives the voice.
#include <array>
#include <cstdint>

#include "processor/BlockContext.h"

namespace nolvprocessor { struct EngineShared; }
struct ClipPlayerProbe;

namespace nolvengine
{
class Voice;

class ClipPlayer
{
public:
    ClipPlayer (nolvprocessor::EngineShared& shared, Voice& voice);

    void prepare (double sampleRate);
    void transportBlock (const nolvprocessor::BlockParams&, const nolvprocessor::BlockTransport&);   // decides this block's state
    void takePublishedClip() noexcept;
    void stepAtSample (int i);
    // True while stepAtSample does nothing (no clip running, no note-triggered mode): until the
    // next event or block, samples may pass without it.
    bool idle() const noexcept { return ! clipBlock.noteMode && clipBlock.state == 0; }

    // Keys while the clip is triggered by notes: they start, hold and transpose a run instead of
    // sounding. keyUp reports whether the key was one of them.
    bool noteMode() const noexcept { return clipNoteMode; }
    void keyDown (int note);
    bool keyUp (int note, bool sustainDown);
    void dropSustainedKeys();   // pedal up: keys let go while it was down end now
    void forgetKeys() noexcept { triggerKeyCount = 0; }
    bool busy() const noexcept { return clipRunActive; }

private:
    friend struct ::ClipPlayerProbe;   // tests read the keys, the run and the gate

    double sampleRate = 44100.0;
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

    // Keys that drive the note-triggered clip, oldest first.
    std::array<int, 16> triggerKeys {};
    std::array<uint8_t, 16> triggerKeySustained {};
    int triggerKeyCount = 0;
    int clipRunTranspose = 0;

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

    void freeClock();
    void hostClock (int i);
    void playClipTick (int tick);
    void endRun();
    void gateStep();

    nolvprocessor::EngineShared& shared;
    Voice& voice;
};
} // namespace nolvengine
