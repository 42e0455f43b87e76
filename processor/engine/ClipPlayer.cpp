// The clip player: transport state, clocks, note-triggered runs and the gate. Render thread;
// nothing here allocates.
#include "processor/engine/ClipPlayer.h"
#include "processor/EngineShared.h"
#include "processor/engine/Voice.h"

#include <cmath>

namespace nolvengine
{
using P = nolvparams::ParamId;

namespace
{
// A clip note's gate counts down on the note's own sample too, so a countdown of 2 keeps the voice
// gated for exactly one sample: the shortest note still sounds and still ends.
constexpr double kMinGateSamples = 2.0;

constexpr double kNeverEnds = 1.0e18;   // a sliding note is held until the next note or a stop
} // namespace

ClipPlayer::ClipPlayer (nolvprocessor::EngineShared& engineShared, Voice& theVoice) : shared (engineShared), voice (theVoice) {}

void ClipPlayer::takePublishedClip() noexcept
{
    shared.clipHandOver.take();
}

void ClipPlayer::prepare (double sr)
{
    sampleRate = sr;
    triggerKeyCount = 0;
    clipRunTranspose = 0;
    shared.clipPlayState.store (0, std::memory_order_relaxed);
    shared.clipTranspose.store (0, std::memory_order_relaxed);
    shared.clipTick.store (-1, std::memory_order_relaxed);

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

void ClipPlayer::transportBlock (const nolvprocessor::BlockParams& p, const nolvprocessor::BlockTransport& t)
{
    auto& b = clipBlock;

    const bool clipOn = p[P::clipOn] > 0.5f;
    if (clipOnBefore && ! clipOn)
        shared.clipPreview.store (false, std::memory_order_relaxed);
    clipOnBefore = clipOn;
    if (t.playing && clipOn)
        shared.clipPreview.store (false, std::memory_order_relaxed);

    const int trigger = shared.clipTrigger.load (std::memory_order_relaxed);
    const int noteSync = shared.clipNoteSync.load (std::memory_order_relaxed);
    b.noteMode = clipOn && trigger == 1;
    b.barMode = b.noteMode && noteSync == 1;
    const bool resetTaken = shared.resetRequested.exchange (false);

    // A change of mode or sub-mode, the clip switched off or a reset ends a note-triggered run
    // and forgets its keys.
    if ((clipRunActive || triggerKeyCount > 0)
        && ! (b.noteMode && clipTriggerBefore == 1 && noteSync == clipNoteSyncBefore && ! resetTaken))
    {
        endRun();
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
            state = shared.clipPreview.load (std::memory_order_relaxed) ? 1 : 0;
    }
    else if (t.playing)
    {
        state = 2;
        b.hostLocked = t.hasPpqPosition;
    }
    else
    {
        state = shared.clipPreview.load (std::memory_order_relaxed) ? 1 : 0;
    }

    b.state = state;
    b.preview = state == 1;
    clipNoteMode = b.noteMode;

    shared.clipPlayState.store (state, std::memory_order_relaxed);
    shared.clipTranspose.store (clipRunTranspose, std::memory_order_relaxed);
    shared.hostPlaying.store (t.playing, std::memory_order_relaxed);

    if (state != clipStateBefore && state != 3 && (clipStateBefore == 1 || clipStateBefore == 2))
    {
        voice.releaseVoice();
        clipGateCountdown = 0.0;
        slidePending = false;
        shared.clipTick.exchange (-1);
    }

    bool restart = false;
    if (state != 0 && shared.clipPreviewRestart.exchange (false))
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

void ClipPlayer::stepAtSample (int i)
{
    auto& b = clipBlock;

    if (b.noteMode)
    {
        const bool keys = triggerKeyCount > 0;
        if (! keys)
        {
            if (clipRunActive)
                endRun();
            if (b.preview)
                freeClock();
        }
        else if (clipRunActive)
        {
            if (b.barLocked)
                hostClock (i);
            else
                freeClock();
        }
        else
        {
            clipRunActive = true;
            shared.clipPreview.store (false, std::memory_order_relaxed);
            clipGateCountdown = 0.0;
            b.preview = false;
            if (b.barLocked)
            {
                hostTickBefore = -1;
                shortCatchUp = true;
                hostClock (i);
            }
            else
            {
                // One sample short of a full sixteenth: the first step plays at this very sample.
                freeRunStep = -1;
                freeRunSamples = b.samplesPer16th - 1.0;
                freeRunSubTick = 24;
                freeClock();
            }
        }

        if (clipRunActive || b.preview)
            gateStep();
        return;
    }

    if (b.state == 2 && b.hostLocked)
        hostClock (i);
    else if (b.state == 1 || b.state == 2)
        freeClock();

    if (b.state != 0)
        gateStep();
}

// Ends a note-triggered run (or nothing, when none runs): the note the run sounds is released,
// a preview's or the host's note is left to the change of state that ends it (transportBlock).
void ClipPlayer::endRun()
{
    if (clipRunActive && clipGateCountdown > 0.0)
        voice.releaseVoice();
    clipGateCountdown = 0.0;
    clipRunActive = false;
    shortCatchUp = false;
    hostTickBefore = -1;
    shared.clipTick.exchange (-1);
}

void ClipPlayer::gateStep()
{
    if (clipGateCountdown > 0.0)
    {
        clipGateCountdown -= 1.0;
        if (clipGateCountdown <= 0.0)
            voice.releaseVoice();
    }
}

void ClipPlayer::freeClock()
{
    const double sp = clipBlock.samplesPer16th;
    freeRunSamples += 1.0;

    if (freeRunSamples >= sp)
    {
        freeRunSamples -= sp;
        const int stepsInClip = 16 * shared.clipHandOver.playing().bars;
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

void ClipPlayer::hostClock (int i)
{
    const auto& b = clipBlock;
    const auto& c = shared.clipHandOver.playing();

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
    int step = juce::jlimit (0, 15, (int) std::floor (4.0 * q + 1.0e-7));
    // The allowance rounds a position a hair short of a sixteenth up to it. A sixteenth that
    // would start where the host's bar ends (a bar of 3/4 ends where step 12 begins, 7.5/8 where
    // step 15 does) is not in this bar: the position is still in the step before, and the next
    // bar's first step follows on the next sample.
    if (step > 0 && pos - q + step / 4.0 >= b.quartersPerBar)
        --step;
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
            voice.releaseVoice();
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
            shared.clipTick.exchange (tick);
    }

    hostPpqBefore = p;
    hostTickBefore = tick;
}

void ClipPlayer::playClipTick (int tick)
{
    shared.clipTick.exchange (tick);
    if (tick < 0 || tick >= nolvclip::kMaxTicks)
        return;

    const auto& c = shared.clipHandOver.playing();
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

    if (slidePending && voice.gateOpen())
    {
        // Slide into this note: pitch moves from where it sounds now, no envelope restart.
        voice.slideTo (pitch);
    }
    else
    {
        voice.setKeepAmpLevel (prevStepAccent);
        voice.triggerNote (pitch, note.velocity / 100.0f);
        if (accent)
            voice.accent();
        prevStepAccent = accent;
    }

    slidePending = slide;
    if (slide)
        clipGateCountdown = kNeverEnds;
    else
        clipGateCountdown = juce::jmax (kMinGateSamples,
                                        (note.length / 24.0 * 0.95 - 0.13) * clipBlock.samplesPer16th);
}
} // namespace nolvengine
