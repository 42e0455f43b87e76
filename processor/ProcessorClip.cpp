// Clip: editing with undo, hand-over to the render thread, and playback.
#include "processor/PluginProcessor.h"

using P = nolvparams::ParamId;

#include <cmath>

namespace
{
constexpr size_t kMaxUndoSteps = 100;

// A clip note's gate counts down on the note's own sample too, so a countdown of 2 keeps the voice
// gated for exactly one sample: the shortest note still sounds and still ends.
constexpr double kMinGateSamples = 2.0;

constexpr double kNeverEnds = 1.0e18;   // a sliding note is held until the next note or a stop

float noteHz (int note) noexcept
{
    return 440.0f * std::pow (2.0f, (float) (note - 69) / 12.0f);
}
} // namespace

//==============================================================================
// Loading, drawing and the undo history (message thread). Each takes messageStateLock, which the
// state and program calls of host threads take as well; the render thread never does.

void NolvBassSynthAudioProcessor::applyClipPattern (int index)
{
    const juce::ScopedLock lock (messageStateLock);   // host threads save and restore the clip too
    const int idx = nolvclip::wrapPatternIndex (index);
    clipPatternIndex = idx;
    clip = nolvclip::patternClip (idx);
    publishClip();
}

void NolvBassSynthAudioProcessor::publishClip()
{
    const juce::ScopedLock lock (messageStateLock);   // host threads save and restore the clip too
    // The slot copy must be visible before the render thread can pick the slot up: the exchange
    // releases it (and acquires the slot the render thread gave back last).
    clipSlots[(size_t) clipSlotBack] = clip;
    const int old = clipSlotShared.exchange (clipSlotBack | 4, std::memory_order_acq_rel);
    clipSlotBack = old & 3;
}

void NolvBassSynthAudioProcessor::takePublishedClip()
{
    if ((clipSlotShared.load (std::memory_order_acquire) & 4) == 0)
        return;
    const int old = clipSlotShared.exchange (clipSlotFront, std::memory_order_acq_rel);
    clipSlotFront = old & 3;
}

void NolvBassSynthAudioProcessor::clipDrawNote (int tick, int length, int pitch)
{
    const juce::ScopedLock lock (messageStateLock);   // host threads save and restore the clip too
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

    if (drawable && (clip.count < nolvclip::kMaxNotes || startsAt (tick) >= 0))
    {
        int before = -1;
        for (int i = 0; i < clip.count; ++i)
            if (clip.notes[(size_t) i].start <= tick
                && (before < 0 || clip.notes[(size_t) i].start >= clip.notes[(size_t) before].start))
                before = i;
        if (before >= 0)
        {
            auto& n = clip.notes[(size_t) before];
            if (n.start < tick && n.start + n.length > tick)
                n.length = (int16_t) (tick - n.start);
        }

        if (const int same = startsAt (tick); same >= 0)
        {
            for (int i = same; i + 1 < clip.count; ++i)
                clip.notes[(size_t) i] = clip.notes[(size_t) i + 1];
            --clip.count;
        }

        nolvclip::normalise (clip);

        int next = end;
        for (int i = 0; i < clip.count; ++i)
            if (clip.notes[(size_t) i].start > tick)
            {
                next = clip.notes[(size_t) i].start;
                break;
            }

        if (clip.count < nolvclip::kMaxNotes)
        {
            nolvclip::Note n;
            n.start = (int16_t) tick;
            n.length = (int16_t) juce::jmin (length, next - tick);
            n.pitch = (uint8_t) pitch;
            n.velocity = 90;
            n.flags = 0;
            clip.notes[(size_t) clip.count++] = n;
        }

        nolvclip::normalise (clip);
    }

    publishClip();
}

void NolvBassSynthAudioProcessor::clipCheckpoint (bool)
{
    const juce::ScopedLock lock (messageStateLock);   // host threads save and restore the clip too
    // Loads that follow each other without an edit form one step: the first one records.
    if (clipCheckpointOpen)
        return;
    clipCheckpointOpen = true;
    clipUndo.push_back ({ clip, clipPatternIndex });
    if (clipUndo.size() > kMaxUndoSteps)
        clipUndo.erase (clipUndo.begin());
    clipRedo.clear();
}

void NolvBassSynthAudioProcessor::endClipEdit()
{
    const juce::ScopedLock lock (messageStateLock);   // host threads save and restore the clip too
    if (clipBeforeEdit.patternIndex == clipPatternIndex && clipBeforeEdit.clip == clip)
        return;
    clipCheckpointOpen = false;
    clipUndo.push_back (clipBeforeEdit);
    if (clipUndo.size() > kMaxUndoSteps)
        clipUndo.erase (clipUndo.begin());
    clipRedo.clear();
}

bool NolvBassSynthAudioProcessor::undoClip()
{
    return stepClipHistory (clipUndo, clipRedo);
}

bool NolvBassSynthAudioProcessor::redoClip()
{
    return stepClipHistory (clipRedo, clipUndo);
}

// Undo and redo are the same move in opposite directions: the newest entry of one history becomes
// the working clip, and the clip it replaces goes onto the other.
bool NolvBassSynthAudioProcessor::stepClipHistory (std::vector<ClipSnapshot>& from, std::vector<ClipSnapshot>& to)
{
    const juce::ScopedLock lock (messageStateLock);   // host threads save and restore the clip too
    if (from.empty())
        return false;
    to.push_back ({ clip, clipPatternIndex });
    clipPatternIndex = from.back().patternIndex;
    clip = from.back().clip;
    nolvclip::normalise (clip);
    publishClip();
    from.pop_back();
    clipCheckpointOpen = false;
    return true;
}

//==============================================================================
// Clip editor view settings kept with the state and in user presets.

void NolvBassSynthAudioProcessor::writeClipView (juce::ValueTree& tree) const
{
    // The grid is implied by the clip text; only a different choice needs a key.
    const int snap = clipSnap.load (std::memory_order_relaxed);
    if (snap != nolvclip::impliedGrid (clip))
        tree.setProperty ("clipSnap", snap, nullptr);
    if (clipTriplet.load (std::memory_order_relaxed))
        tree.setProperty ("clipTriplet", 1, nullptr);
    const int scaleType = clipScaleType.load (std::memory_order_relaxed);
    if (scaleType != 0)
        tree.setProperty ("clipScale",
                          juce::String (clipScaleRoot.load (std::memory_order_relaxed)) + "," + juce::String (scaleType),
                          nullptr);
}

void NolvBassSynthAudioProcessor::readClipView (const juce::ValueTree& tree)
{
    if (tree.hasProperty ("clipSnap"))
        clipSnap.exchange (juce::jlimit (0, 3, (int) tree.getProperty ("clipSnap")));
    clipTriplet.exchange ((int) tree.getProperty ("clipTriplet", 0) != 0);

    clipScaleType.store (0);
    juce::StringArray fields;
    fields.addTokens (tree.getProperty ("clipScale", juce::String()).toString(), ",", "");
    if (fields.size() == 2)
    {
        clipScaleRoot.store (juce::jlimit (0, 11, nolvclip::readInt (fields[0])));
        clipScaleType.store (juce::jlimit (0, 7, nolvclip::readInt (fields[1])));
    }
}

//==============================================================================
// Playback (render thread).

void NolvBassSynthAudioProcessor::prepareClipPlayer()
{
    clipPlayState.store (0, std::memory_order_relaxed);
    clipTranspose.store (0, std::memory_order_relaxed);
    clipTick.store (-1, std::memory_order_relaxed);

    clipStateBefore = 0;
    clipRunActive = false;
    clipNoteMode = false;
    freeRunStep = -1;
    freeRunSamples = 0.0;
    freeRunSubTick = 24;
    hostTickBefore = -1;
    shortCatchUp = false;
    clipGateCountdown = 0.0;
    slidePending = false;
    prevStepAccent = false;
    clipBlock = {};
}

void NolvBassSynthAudioProcessor::clipTransportBlock (const BlockParams& p, const BlockTransport& t)
{
    auto& b = clipBlock;

    const bool clipOn = p[P::clipOn] > 0.5f;
    if (clipOnBefore && ! clipOn)
        clipPreview.store (false, std::memory_order_relaxed);
    clipOnBefore = clipOn;
    if (t.playing && clipOn)
        clipPreview.store (false, std::memory_order_relaxed);

    const int trigger = clipTrigger.load (std::memory_order_relaxed);
    const int noteSync = clipNoteSync.load (std::memory_order_relaxed);
    b.noteMode = clipOn && trigger == 1;
    b.barMode = b.noteMode && noteSync == 1;
    const bool resetTaken = resetRequested.exchange (false);

    // A change of mode or sub-mode, the clip switched off or a reset ends a note-triggered run
    // and forgets its keys.
    if ((clipRunActive || triggerKeyCount > 0)
        && ! (b.noteMode && clipTriggerBefore == 1 && noteSync == clipNoteSyncBefore && ! resetTaken))
    {
        if (clipRunActive && clipGateCountdown > 0.0)
            releaseVoice();
        clipGateCountdown = 0.0;
        clipRunActive = false;
        shortCatchUp = false;
        hostTickBefore = -1;
        clipTick.exchange (-1);
        triggerKeyCount = 0;
    }
    clipTriggerBefore = trigger;
    clipNoteSyncBefore = noteSync;

    const double bpm = juce::jmax (1.0, t.bpm);
    b.samplesPer16th = 60.0 / bpm * sampleRate / 4.0;
    b.quartersPerSample = bpm / (60.0 * sampleRate);
    b.catchUpWindow = (t.numSamples + 1) * b.quartersPerSample;
    b.ppq = t.hasPpqPosition ? t.ppqPosition : 0.0;
    b.barStart = t.hasLastBarStart ? t.ppqLastBarStart : 0.0;
    b.quartersPerBar = t.barLengthQuarters > 0.0 ? t.barLengthQuarters : 4.0;
    b.barAtBlockStart = (int) std::round (b.barStart / b.quartersPerBar);
    b.loop = t.looping && t.loopEnd > t.loopStart + 1.0e-9 && b.ppq < t.loopEnd;
    b.loopStart = t.loopStart;
    b.loopEnd = t.loopEnd;

    int state = 0;
    b.hostLocked = false;
    b.barLocked = false;
    if (t.playing && b.barMode)
    {
        state = clipRunActive ? 3 : 0;
        b.barLocked = t.hasPpqPosition;
    }
    else if (! clipOn)
    {
        state = 0;
    }
    else if (b.noteMode)
    {
        if (t.playing || clipRunActive)
            state = clipRunActive ? 3 : 0;
        else
            state = clipPreview.load (std::memory_order_relaxed) ? 1 : 0;
    }
    else if (t.playing)
    {
        state = 2;
        b.hostLocked = t.hasPpqPosition;
    }
    else
    {
        state = clipPreview.load (std::memory_order_relaxed) ? 1 : 0;
    }

    b.state = state;
    b.preview = state == 1;
    clipNoteMode = b.noteMode;

    clipPlayState.store (state, std::memory_order_relaxed);
    clipTranspose.store (clipRunTranspose, std::memory_order_relaxed);
    hostPlaying.store (t.playing, std::memory_order_relaxed);

    if (state != clipStateBefore && state != 3 && (clipStateBefore == 1 || clipStateBefore == 2))
    {
        releaseVoice();
        clipGateCountdown = 0.0;
        slidePending = false;
        clipTick.exchange (-1);
    }

    bool restart = false;
    if (state != 0 && clipPreviewRestart.exchange (false))
        restart = true;
    if (state == 2 && ! b.hostLocked && clipStateBefore != 2)
        restart = true;
    if (restart)
    {
        // One sample short of a full sixteenth, like a note-triggered start: step 0 plays at the
        // block's first sample and every later tick lands on its own sample, the first sixteenth
        // as long as the others.
        freeRunStep = -1;
        freeRunSamples = b.samplesPer16th - 1.0;
        clipGateCountdown = 0.0;
    }

    clipStateBefore = state;

    if (! (b.hostLocked || (b.barLocked && clipRunActive)))
        hostTickBefore = -1;
}

void NolvBassSynthAudioProcessor::clipStepAtSample (int i, const BlockTransport&)
{
    auto& b = clipBlock;

    if (b.noteMode)
    {
        const bool keys = triggerKeyCount > 0;
        if (! keys)
        {
            if (clipRunActive)
                endClipRun();
            if (b.preview)
                clipFreeClock();
        }
        else if (clipRunActive)
        {
            if (b.barLocked)
                clipHostClock (i);
            else
                clipFreeClock();
        }
        else
        {
            clipRunActive = true;
            clipPreview.store (false, std::memory_order_relaxed);
            clipGateCountdown = 0.0;
            b.preview = false;
            if (b.barLocked)
            {
                hostTickBefore = -1;
                shortCatchUp = true;
                clipHostClock (i);
            }
            else
            {
                // One sample short of a full sixteenth: the first step plays at this very sample.
                freeRunStep = -1;
                freeRunSamples = b.samplesPer16th - 1.0;
                freeRunSubTick = 24;
                clipFreeClock();
            }
        }

        if (clipRunActive || b.preview)
            clipGateStep();
        return;
    }

    if (b.state == 2 && b.hostLocked)
        clipHostClock (i);
    else if (b.state == 1 || b.state == 2)
        clipFreeClock();

    if (b.state != 0)
        clipGateStep();
}

void NolvBassSynthAudioProcessor::endClipRun()
{
    if (clipGateCountdown > 0.0)
        releaseVoice();
    clipGateCountdown = 0.0;
    clipRunActive = false;
    shortCatchUp = false;
    hostTickBefore = -1;
    clipTick.exchange (-1);
}

void NolvBassSynthAudioProcessor::clipGateStep()
{
    if (clipGateCountdown > 0.0)
    {
        clipGateCountdown -= 1.0;
        if (clipGateCountdown <= 0.0)
            releaseVoice();
    }
}

void NolvBassSynthAudioProcessor::clipFreeClock()
{
    const double sp = clipBlock.samplesPer16th;
    freeRunSamples += 1.0;

    if (freeRunSamples >= sp)
    {
        freeRunSamples -= sp;
        const int stepsInClip = 16 * clipSlots[(size_t) clipSlotFront].bars;
        freeRunStep = (freeRunStep + 1) % juce::jmax (1, stepsInClip);
        freeRunSubTick = 1;
        playClipTick (freeRunStep * nolvclip::kTicksPerSixteenth);
    }
    else if (freeRunStep >= 0)
    {
        while (freeRunSubTick <= 23 && freeRunSamples >= freeRunSubTick * sp / 24.0)
        {
            playClipTick (freeRunStep * nolvclip::kTicksPerSixteenth + freeRunSubTick);
            ++freeRunSubTick;
        }
    }
}

void NolvBassSynthAudioProcessor::clipHostClock (int i)
{
    const auto& b = clipBlock;
    const auto& c = clipSlots[(size_t) clipSlotFront];

    double p = b.ppq + i * b.quartersPerSample;
    if (b.loop && p >= b.loopEnd - 1.0e-9)
    {
        const double loopLength = b.loopEnd - b.loopStart;
        double r = std::fmod (p - b.loopStart, loopLength);
        if (r < 0.0 || r > loopLength - 1.0e-9)
            r = 0.0;
        p = b.loopStart + r;
    }

    const double d = p - b.barStart;
    double pos = std::fmod (d, b.quartersPerBar);
    if (pos < 0.0)
        pos += b.quartersPerBar;

    int clipBar = 0;
    if (c.bars == 2 || c.bars == 4)
    {
        const long long bar = (long long) std::floor (d / b.quartersPerBar) + b.barAtBlockStart;
        clipBar = (int) (((bar % c.bars) + c.bars) % c.bars);
    }

    // The clip's bar is always four quarters: a shorter host bar cuts it, a longer one repeats
    // its start.
    const double q = std::fmod (pos, 4.0);
    const int step = juce::jlimit (0, 15, (int) std::floor (4.0 * q + 1.0e-7));
    const double f = juce::jmax (0.0, q - step / 4.0);
    const bool half = (int) std::floor (8.0 * f + 1.0e-7) > 0;
    const double g = half ? f - 0.125 : f;
    const int fineRaw = (int) std::floor (96.0 * g + 1.0e-7);
    const int fine = juce::jlimit (0, 11, fineRaw);
    const int base = (16 * clipBar + step) * nolvclip::kTicksPerSixteenth;
    const int tick = base + (half ? 12 : 0) + fine;

    auto noteStartsAt = [&c] (int t)
    {
        if (t < 0 || t >= nolvclip::kMaxTicks)
            return false;
        const int idx = c.startIndex[(size_t) t];
        return idx >= 0 && idx < c.count;
    };

    if (hostTickBefore >= 0 && std::abs (p - (hostPpqBefore + b.quartersPerSample)) < 0.125)
    {
        if (tick != hostTickBefore)
        {
            shortCatchUp = false;
            playClipTick (tick);
        }
    }
    else
    {
        // A jump: the first sample of a start, a relocation or a loop wrap.
        if (clipGateCountdown > 0.0)
        {
            releaseVoice();
            clipGateCountdown = 0.0;
            slidePending = false;
        }
        const double window = shortCatchUp ? 1.0 / 16.0 : b.catchUpWindow;
        shortCatchUp = false;

        if (fineRaw > 0 && noteStartsAt (tick) && g - fine / 96.0 <= window)
            playClipTick (tick);
        else if (half && noteStartsAt (base + 12) && f - 0.125 <= window)
            playClipTick (base + 12);
        else if (f <= window)
            playClipTick (base);
        else
            clipTick.exchange (tick);
    }

    hostPpqBefore = p;
    hostTickBefore = tick;
}

void NolvBassSynthAudioProcessor::playClipTick (int tick)
{
    clipTick.exchange (tick);
    if (tick < 0 || tick >= nolvclip::kMaxTicks)
        return;

    const auto& c = clipSlots[(size_t) clipSlotFront];
    const int idx = c.startIndex[(size_t) tick];
    if (idx < 0 || idx >= c.count)
        return;
    const auto& note = c.notes[(size_t) idx];

    int pitch = note.pitch;
    if (clipRunActive)
    {
        pitch += clipRunTranspose;
        while (pitch > 127)
            pitch -= 12;
        while (pitch < 0)
            pitch += 12;
    }

    const bool accent = (note.flags & nolvclip::kFlagAccent) != 0;
    const bool slide = (note.flags & nolvclip::kFlagSlide) != 0;

    if (slidePending && voiceGate)
    {
        // Slide into this note: pitch moves from where it sounds now, no envelope restart.
        float now = glideTarget;
        if (glideLength > 0.0 && glidePos < glideLength)
            now = glideStart
                * (float) std::pow ((double) juce::jmax (0.1f, glideTarget) / (double) juce::jmax (0.1f, glideStart),
                                    glidePos / glideLength);
        glideStart = now;
        glideLength = (glideTime > 0.01f ? glideTime * 0.5 : 0.06) * sampleRate;
        glidePos = 0.0;
        glideTarget = noteHz (pitch);
        voiceNote = pitch;
        voiceGate = true;
    }
    else
    {
        keepAmpLevel = prevStepAccent;
        triggerNote (pitch, note.velocity / 100.0f);
        if (accent)
        {
            velocityGain *= 1.4125f;
            accentActive = true;
            accentTarget = 1.0f;
        }
        prevStepAccent = accent;
    }

    slidePending = slide;
    if (slide)
        clipGateCountdown = kNeverEnds;
    else
        clipGateCountdown = juce::jmax (kMinGateSamples,
                                        (note.length / 24.0 * 0.95 - 0.13) * clipBlock.samplesPer16th);
}
