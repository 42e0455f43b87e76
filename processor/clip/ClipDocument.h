#pragma once
// The clip as the editor edits it (message thread): the working clip, the bassline it came from,
// the undo and redo histories, the editor's view settings, and handing finished edits to the
// render thread. Every operation takes the processor's message-side lock, which host threads
// take for state and program calls too; the render thread never does.
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "processor/StateGeneration.h"
#include "processor/StateLock.h"
#include "processor/clip/Clip.h"
#include "processor/clip/ClipHandOver.h"

struct ClipDocumentProbe;

namespace nolvclip
{
class ClipDocument
{
public:
    ClipDocument (const nolvprocessor::StateLock& messageStateLock, const nolvprocessor::StateGeneration& stateGeneration, ClipHandOver& handOver);

    // A clip with the bassline index that goes with it: one step of the undo history.
    struct ClipSnapshot
    {
        Clip clip;
        int32_t patternIndex = 0;
    };

    void applyClipPattern (int index);       // loads factory bassline index (wrapped) and publishes
    void publishClip();                      // hands a copy of clip to the render thread
    void clipDrawNote (int tick, int length, int pitch);   // the clip editor's pencil
    void clipCheckpoint();                   // an undo step before a load
    void setClip (const Clip& c);  // the working clip := c, normalised and published

    // One edit gesture (a drag, a double-click's delete), made on the message thread: it copies
    // the clip and its bassline index when it begins, sets the working clip as often as the
    // gesture moves, and at end() records the clip as it began as one undo step, if it changed.
    // The clip as it was lives here, the editor's own copy: no host thread writes it.
    //
    // Whatever raises the state generation while the session is open (a host's restore or program
    // change, a preset loaded, a pasted patch) overtakes it: from then on it stores nothing, each
    // store checked and made in one hold of the lock, and the gesture is over. end() then records
    // the step only if the working clip is still the one the session left (a program change or a
    // patch leaves the clip alone): when the clip was replaced, nothing of the gesture is left to
    // undo, and undo never brings the session's copy back over the clip that replaced it.
    class EditSession
    {
    public:
        explicit EditSession (ClipDocument&);
        const Clip& clipAtStart() const noexcept { return start.clip; }
        // The working clip := c, normalised and published; false, and nothing stored, once overtaken.
        bool set (const Clip& c);
        // The pencil (clipDrawNote) as part of the gesture; false, and nothing drawn, once overtaken.
        bool drawNote (int tick, int length, int pitch);
        // False once something has replaced the sound since the session began.
        bool holds() const noexcept;
        void end();

    private:
        ClipDocument& document;
        ClipSnapshot start;
        std::uint64_t taken = 0;                 // the state generation when the session began
        std::optional<Clip> stored;    // the working clip as the session last left it
    };

    // One edit as one gesture: fn changes a copy of the working clip and returns whether it wants
    // that copy kept. If it does, the copy becomes the working clip (normalised, published) and
    // the change is one undo step; the clip as it then is comes back. Nothing changes, and nothing
    // comes back, when fn declines.
    std::optional<Clip> editClip (const std::function<bool (Clip&)>& fn);
    bool undoClip();
    bool redoClip();

    // Decodes clip text into the working clip (clamped, normalised, published); false and nothing
    // changed when the text is not a clip. Text of another version's form loads an empty clip.
    // Text this version cannot hold whole is kept (see clipText).
    bool loadClipText (const juce::String& text);

    // The clip text a save writes. Normally encode() of the clip. After a load of text this
    // version cannot hold whole (another version's form; more bars, notes or note fields than it
    // knows; numbers it clamps; any text encode() would not give back), that text itself, for as
    // long as the clip and its bassline index are still what the text was read as: a newer
    // version's clip travels on unchanged through this one. Once an edit, a bassline, an undo or
    // a later load changes them, the clip as it is now is what is saved.
    juce::String clipText() const;

    // The working clip, copied whole under the lock, and its bar count read under it. Host
    // threads replace the clip (state restores, preset loads) while the editor reads it: the
    // clip page paints and hit-tests a copy, never the clip itself.
    Clip clipCopy() const;
    int clipBars() const;

    // What the clip page's keys and name show, read as one snapshot.
    struct Status
    {
        bool canUndo = false, canRedo = false;
        int patternIndex = 0;   // the factory bassline the clip came from
        int bars = 1;
        bool edited = false;    // the clip is no longer that bassline
    };
    Status status() const;

    // The view settings in a state or preset tree, and back.
    void writeClipView (juce::ValueTree& tree) const;
    void readClipView (const juce::ValueTree& tree);

    // View settings, kept with the state and in user presets. Atomics, read and written whole
    // from any thread; the render thread does not use them.
    int snap() const { return clipSnap.load(); }             // grid 0 "1/8", 1 "1/16", 2 "1/32", 3 "1/4"
    void setSnap (int grid) { clipSnap.exchange (grid); }
    bool triplet() const { return clipTriplet.load(); }
    void setTriplet (bool on) { clipTriplet.exchange (on); }
    int scaleRoot() const { return clipScaleRoot.load(); }   // 0 C .. 11 B
    int scaleType() const { return clipScaleType.load(); }   // 0: no scale shown
    void setScaleRoot (int root) { clipScaleRoot.store (root); }
    void setScaleType (int type) { clipScaleType.store (type); }

private:
    friend struct ::ClipDocumentProbe;   // tests read the clip and its histories

    // Every field below but the view settings is read and written under lock only.
    Clip clip;
    int clipPatternIndex = 0;
    std::vector<ClipSnapshot> clipUndo, clipRedo;   // oldest first; at most 100 each
    bool clipCheckpointOpen = false;                // a load's undo step is recorded and still open

    std::atomic<int> clipSnap { 1 };
    std::atomic<bool> clipTriplet { false };
    std::atomic<int> clipScaleRoot { 9 };
    std::atomic<int> clipScaleType { 0 };

    ClipSnapshot snapshot() const;                  // the clip and its bassline index, under lock
    void endEdit (const ClipSnapshot& before);      // one undo step from before, if the clip changed
    bool stepClipHistory (std::vector<ClipSnapshot>& from, std::vector<ClipSnapshot>& to);

    // Text kept from the last load, the clip it was read as and the grid a reader of it starts
    // from (writeClipView writes the grid key against that one while the text is what is saved).
    struct KeptText
    {
        juce::String text;
        ClipSnapshot readAs;
        int grid = 1;
    };
    std::optional<KeptText> kept;
    bool keptTextApplies() const;

    const nolvprocessor::StateLock& lock;
    const nolvprocessor::StateGeneration& generation;
    ClipHandOver& handOver;
};
} // namespace nolvclip
