// The clip as the editor edits it: loading basslines, the pencil, undo and redo, view settings,
// and publishing to the render thread (message thread; every operation takes the message-side lock).
#include "processor/clip/ClipDocument.h"
#include "platform/NumberText.h"

#include <cmath>

namespace nolvclip
{
namespace
{
constexpr size_t kMaxUndoSteps = 100;
} // namespace

// The lock, the generation and the hand-over are held by reference, so all three must outlive the
// document.
ClipDocument::ClipDocument (const nolvprocessor::StateLock& messageStateLock, const nolvprocessor::StateGeneration& stateGeneration, ClipHandOver& clipHandOver)
    : lock (messageStateLock), generation (stateGeneration), handOver (clipHandOver)
{
}

// Records no undo step itself; clipCheckpoint() has to run first if the replaced clip is to be
// recoverable.
void ClipDocument::applyClipPattern (int index)
{
    const nolvprocessor::StateLock::ScopedLockType scoped (lock);
    const int idx = wrapPatternIndex (index);
    clipPatternIndex = idx;
    clip = patternClip (idx);
    publishClip();
}

void ClipDocument::publishClip()
{
    // Callers in this class already hold the lock here, so it must be re-entrant. Holding it also
    // keeps publishers one at a time, which the hand-over's plain back-slot index depends on.
    const nolvprocessor::StateLock::ScopedLockType scoped (lock);
    handOver.publish (clip);
}

void ClipDocument::clipDrawNote (int tick, int length, int pitch)
{
    const nolvprocessor::StateLock::ScopedLockType scoped (lock);
    const int end = clip.endTick();

    auto startsAt = [this] (int t)
    {
        for (int i = 0; i < clip.count; ++i)
            if (clip.notes[(size_t) i].start == t)
                return i;
        return -1;
    };

    // A note that could never be stored is refused before anything changes; drawing it would
    // otherwise cut and remove the notes under the pencil and then drop the new note.
    const bool drawable = tick >= 0 && tick < end && length > 0 && pitch >= 0 && pitch <= 127;

    // A full clip still accepts the pencil on an existing start, because that note is removed
    // first and the count does not grow.
    if (drawable && (clip.count < kMaxNotes || startsAt (tick) >= 0))
    {
        // Find the latest note starting at or before tick. With no overlaps in the clip, it is the
        // one note that can reach under the pencil.
        int before = -1;
        for (int i = 0; i < clip.count; ++i)
            if (clip.notes[(size_t) i].start <= tick
                && (before < 0 || clip.notes[(size_t) i].start >= clip.notes[(size_t) before].start))
                before = i;
        if (before >= 0)
        {
            auto& n = clip.notes[(size_t) before];
            // Shorten only a note that began earlier: one at 0 with length 24 becomes 12 long when
            // drawing at 12. A note starting exactly at tick would be cut to length 0, so it is
            // left for the removal below.
            if (n.start < tick && n.start + n.length > tick)
                n.length = (int16_t) (tick - n.start);
        }

        if (const int same = startsAt (tick); same >= 0)
        {
            // Close the gap by shifting the later notes down one place, which keeps their order.
            for (int i = same; i + 1 < clip.count; ++i)
                clip.notes[(size_t) i] = clip.notes[(size_t) i + 1];
            --clip.count;
        }

        normalise (clip);

        // The new note may reach up to the next start, or to the clip's end if none follows. The
        // loop stops at its first match, so it relies on the notes being in start order.
        int next = end;
        for (int i = 0; i < clip.count; ++i)
            if (clip.notes[(size_t) i].start > tick)
            {
                next = clip.notes[(size_t) i].start;
                break;
            }

        if (clip.count < kMaxNotes)
        {
            Note n;
            n.start = (int16_t) tick;
            // Drawing length 24 at tick 12 with the next note at 24 stores length 12, so the
            // following note is never overlapped.
            n.length = (int16_t) juce::jmin (length, next - tick);
            n.pitch = (uint8_t) pitch;
            n.velocity = 90;
            n.flags = 0;
            clip.notes[(size_t) clip.count++] = n;
        }

        normalise (clip);
    }

    publishClip();
}

void ClipDocument::clipCheckpoint()
{
    const nolvprocessor::StateLock::ScopedLockType scoped (lock);
    // Loads that follow each other without an edit form one step: the first one records.
    if (clipCheckpointOpen)
        return;
    // The flag stays set until endEdit() records a change or a history step is taken. Stepping
    // through three basslines therefore leaves one undo step, back to the clip before the first.
    clipCheckpointOpen = true;
    clipUndo.push_back ({ clip, clipPatternIndex });
    // One entry is added at a time, so dropping the single oldest one restores the limit. Redo
    // needs no trim: undo and redo only move entries across, and each newly recorded step clears
    // it.
    if (clipUndo.size() > kMaxUndoSteps)
        clipUndo.erase (clipUndo.begin());
    clipRedo.clear();
}

ClipDocument::ClipSnapshot ClipDocument::snapshot() const
{
    const nolvprocessor::StateLock::ScopedLockType scoped (lock);
    return { clip, clipPatternIndex };
}

ClipDocument::EditSession::EditSession (ClipDocument& doc) : document (doc)
{
    // The copy and the generation number are read in one hold of the lock, so a replacement made
    // under that lock cannot fall between them.
    const nolvprocessor::StateLock::ScopedLockType scoped (doc.lock);
    start = doc.snapshot();
    taken = doc.generation.now();
}

// Takes no lock itself. A result that must stay true while acting on it has to be obtained inside
// a hold, as set() and drawNote() do.
bool ClipDocument::EditSession::holds() const noexcept
{
    return document.generation.now() == taken;
}

bool ClipDocument::EditSession::set (const Clip& c)
{
    const nolvprocessor::StateLock::ScopedLockType scoped (document.lock);
    if (! holds())
        return false;
    document.setClip (c);
    // Keep the clip as the document stored it, not c: normalising may have altered it, and end()
    // compares this copy with the working clip.
    stored = document.clip;
    return true;
}

bool ClipDocument::EditSession::drawNote (int tick, int length, int pitch)
{
    const nolvprocessor::StateLock::ScopedLockType scoped (document.lock);
    if (! holds())
        return false;
    // The pencil may refuse the note, and the result is still true: it reports that the session
    // holds, not that a note was added.
    document.clipDrawNote (tick, length, pitch);
    stored = document.clip;
    return true;
}

// Nothing marks the session as finished, so call this once; a second call after a change would
// push the same starting clip again.
void ClipDocument::EditSession::end()
{
    const nolvprocessor::StateLock::ScopedLockType scoped (document.lock);
    // A session overtaken before its first store has no stored clip, and so records nothing.
    if (! holds()
        && ! (stored.has_value() && document.clip == *stored && document.clipPatternIndex == start.patternIndex))
        return;
    document.endEdit (start);
}

// Leaves the undo history alone; a caller wanting a step takes a snapshot first and passes it to
// endEdit(), as editClip() does.
void ClipDocument::setClip (const Clip& c)
{
    const nolvprocessor::StateLock::ScopedLockType scoped (lock);
    clip = c;
    normalise (clip);
    publishClip();
}

std::optional<Clip> ClipDocument::editClip (const std::function<bool (Clip&)>& fn)
{
    const nolvprocessor::StateLock::ScopedLockType scoped (lock);
    const auto before = snapshot();
    // fn gets a copy, so whatever it did before declining is simply discarded. It runs with the
    // lock held and should be brief.
    auto work = clip;
    if (! fn (work))
        return std::nullopt;
    setClip (work);
    endEdit (before);
    // This can differ from what fn left, since setClip() normalises it. If the result equals the
    // old clip, it is still returned but no undo step is made.
    return clip;
}

Clip ClipDocument::clipCopy() const
{
    const nolvprocessor::StateLock::ScopedLockType scoped (lock);
    return clip;
}

int ClipDocument::clipBars() const
{
    const nolvprocessor::StateLock::ScopedLockType scoped (lock);
    return clip.bars;
}

ClipDocument::Status ClipDocument::status() const
{
    const nolvprocessor::StateLock::ScopedLockType scoped (lock);
    Status s;
    s.canUndo = ! clipUndo.empty();
    s.canRedo = ! clipRedo.empty();
    s.patternIndex = clipPatternIndex;
    s.bars = clip.bars;
    // Decided by comparing contents, so a clip edited back to its bassline counts as unedited
    // again.
    s.edited = ! (clip == patternClip (juce::jlimit (0, kNumClipPatterns - 1, clipPatternIndex)));
    return s;
}

void ClipDocument::endEdit (const ClipSnapshot& before)
{
    const nolvprocessor::StateLock::ScopedLockType scoped (lock);
    // An edit without effect returns before touching anything: redo survives, and a run of loads
    // stays one step.
    if (before.patternIndex == clipPatternIndex && before.clip == clip)
        return;
    clipCheckpointOpen = false;
    clipUndo.push_back (before);
    if (clipUndo.size() > kMaxUndoSteps)
        clipUndo.erase (clipUndo.begin());
    clipRedo.clear();
}

bool ClipDocument::undoClip()
{
    return stepClipHistory (clipUndo, clipRedo);
}

bool ClipDocument::redoClip()
{
    return stepClipHistory (clipRedo, clipUndo);
}

// Undo and redo are the same move in opposite directions: the newest entry of one history becomes
// the working clip, and the clip it replaces goes onto the other.
bool ClipDocument::stepClipHistory (std::vector<ClipSnapshot>& from, std::vector<ClipSnapshot>& to)
{
    const nolvprocessor::StateLock::ScopedLockType scoped (lock);
    if (from.empty())
        return false;
    // Save the current clip before it is overwritten, or the opposite direction would have nothing
    // to return to.
    to.push_back ({ clip, clipPatternIndex });
    clipPatternIndex = from.back().patternIndex;
    clip = from.back().clip;
    normalise (clip);
    publishClip();
    from.pop_back();
    // Without this, a load after undoing an earlier load would find the checkpoint still open,
    // record nothing and could not be undone.
    clipCheckpointOpen = false;
    return true;
}

//==============================================================================
// Clip editor view settings kept with the state and in user presets.

void ClipDocument::writeClipView (juce::ValueTree& tree) const
{
    // The grid is implied by the clip text; only a different choice needs a key.
    const nolvprocessor::StateLock::ScopedLockType scoped (lock);
    const int implied = keptTextApplies() ? kept->grid : impliedGrid (clip);
    const int snap = clipSnap.load (std::memory_order_relaxed);
    // With an implied grid of 1, a setting of 1 writes no key and a setting of 2 writes 2. Loading
    // the clip text restores the implied grid.
    if (snap != implied)
        tree.setProperty ("clipSnap", snap, nullptr);
    if (clipTriplet.load (std::memory_order_relaxed))
        tree.setProperty ("clipTriplet", 1, nullptr);
    const int scaleType = clipScaleType.load (std::memory_order_relaxed);
    if (scaleType != 0)
        tree.setProperty ("clipScale",
                          juce::String (clipScaleRoot.load (std::memory_order_relaxed)) + "," + juce::String (scaleType),
                          nullptr);
}

// Must run after loadClipText(), which sets the grid from the text and would overwrite a stored
// choice. A missing grid key leaves that grid in place, while a missing triplet key means off.
void ClipDocument::readClipView (const juce::ValueTree& tree)
{
    // Integers read without the framework's reader, which negates INT_MIN ("-2147483648").
    if (tree.hasProperty ("clipSnap"))
        clipSnap.exchange (juce::jlimit (0, 3, nolvplatform::readInt (tree.getProperty ("clipSnap"))));
    clipTriplet.exchange (nolvplatform::readInt (tree.getProperty ("clipTriplet", 0)) != 0);

    // Reset first, so a missing key or one without exactly two fields shows no scale; the root
    // then keeps its previous value.
    clipScaleType.store (0);
    juce::StringArray fields;
    fields.addTokens (tree.getProperty ("clipScale", juce::String()).toString(), ",", "");
    if (fields.size() == 2)
    {
        // The fields are root, then type: "9,2" gives root 9 and type 2, while "15,9" is held to
        // 11 and 7.
        clipScaleRoot.store (juce::jlimit (0, 11, nolvclip::readInt (fields[0])));
        clipScaleType.store (juce::jlimit (0, 7, nolvclip::readInt (fields[1])));
    }
}

bool ClipDocument::loadClipText (const juce::String& text)
{
    const nolvprocessor::StateLock::ScopedLockType scoped (lock);
    // Decode into locals, so that returning false leaves the working clip untouched.
    Clip decoded;
    int patternIndex = 0;
    int grid = 1;
    if (! decode (text, decoded, patternIndex, grid))
    {
        if (! isOtherVersion (text))
            return false;
        // Another version's clip: nothing of it is played as if it were ours.
        decoded = Clip();
        patternIndex = 0;
        grid = 1;
    }

    clipPatternIndex = juce::jlimit (0, kNumClipPatterns - 1, patternIndex);
    clip = decoded;
    normalise (clip);
    publishClip();
    clipSnap.exchange (grid);

    // Compared after normalising, so any difference between the text and what a save would write
    // is noticed. Text that survives the round trip needs no keeping.
    if (encode (clip, clipPatternIndex) == text)
        kept.reset();
    else
        kept = KeptText { text, { clip, clipPatternIndex }, grid };
    return true;
}

// Edits do not discard the kept text, they only stop it from matching. Undoing back to the clip as
// loaded makes it apply again.
bool ClipDocument::keptTextApplies() const
{
    return kept.has_value() && kept->readAs.patternIndex == clipPatternIndex && kept->readAs.clip == clip;
}

juce::String ClipDocument::clipText() const
{
    const nolvprocessor::StateLock::ScopedLockType scoped (lock);
    return keptTextApplies() ? kept->text : encode (clip, clipPatternIndex);
}
} // namespace nolvclip
