// Note input: host MIDI, the on-screen keyboard queue, and MIDI learn.
//
// Everything here except pushUiNote, the keyboard callbacks and the MIDI-learn text functions runs
// on the render thread and must not allocate: the held-note list has room for every note number,
// the trigger keys and the drained UI events live in fixed arrays.
#include "processor/PluginProcessor.h"

using P = nolvparams::ParamId;

#include <algorithm>
#include <cmath>

namespace
{
// Scales velocityGain in triggerNote; a clip accent multiplies the result afterwards, so an
// accented note can exceed this value.
constexpr float kVoicePeak = 0.85f;   // amplitude peak of a full-velocity note

// Uses floor rather than truncation, so negative input wraps upwards too: -0.25 gives 0.75.
inline double frac (double x) noexcept { return x - std::floor (x); }
} // namespace

//==============================================================================
void NolvBassSynthAudioProcessor::prepareNotes()
{
    voiceGate = false;
    voiceNote = -1;
    bendSemitones = 0.0f;
    bendRatio = 1.0f;
    modWheel = 0.0f;
    sustainDown = false;
    sustainReleasePending = false;
    accentActive = false;
    accentTarget = 0.0f;
    keepAmpLevel = false;
    // Clearing a vector keeps its capacity, so later note-ons can append on the render thread
    // without allocating.
    heldNotes.clear();
    triggerKeyCount = 0;
    clipRunTranspose = 0;
    // -1 stands for no audition running; uiEventsAtSample counts down just while this is 0 or
    // more.
    auditionNote = -1;
    auditionCountdown = 0.0;
    // Events already drained but not yet acted on are kept for the next block.
}

//==============================================================================
// Host MIDI, one message at its sample.

void NolvBassSynthAudioProcessor::handleMidiMessage (const juce::MidiMessage& message)
{
    const auto* d = message.getRawData();
    const int size = message.getRawDataSize();

    // Every message that acts here is a channel message with two data bytes; the channel is ignored.
    if (d == nullptr || size < 3)
        return;

    // The upper four bits hold the message type; masking off the lower four is what drops the
    // channel.
    const int status = d[0] & 0xf0;
    const int d1 = d[1];
    const int d2 = d[2];

    if (status == 0x90 || status == 0x80)
    {
        // A note number outside the MIDI range would index past the key masks and the held-note
        // bookkeeping: such a malformed message is dropped whole.
        if (d1 > 127)
            return;

        // The 128 keys are spread over two 64-bit words: note 69 lands in word 1, bit 5.
        auto& word = midiKeyBits[(size_t) (d1 >> 6)];
        const uint64_t bit = uint64_t { 1 } << (d1 & 63);

        // By MIDI convention a note-on with velocity 0 is a note-off, so it takes the other
        // branch.
        if (status == 0x90 && d2 > 0)
        {
            word.fetch_or (bit, std::memory_order_relaxed);
            noteOnEvent (d1, (float) juce::jmin (d2, 127) / 127.0f, false);
        }
        else
        {
            word.fetch_and (~bit, std::memory_order_relaxed);
            noteOffEvent (d1, false);
        }
        return;
    }

    if (status == 0xe0)
    {
        // The bend is a 14-bit number, low byte first, centred on 8192: bytes 0 and 64 give 0,
        // bytes 127 and 127 give 8191. The limit catches data bytes above 127.
        const int v = juce::jlimit (-8192, 8191, d2 * 128 + d1 - 8192);
        // Full travel is two semitones each way: -8192 gives -2 and a ratio of about 0.891.
        bendSemitones = (float) v / 8192.0f * 2.0f;
        bendRatio = std::pow (2.0f, bendSemitones / 12.0f);
        return;
    }

    // From here on d1 is a controller number that indexes ccMap, so values above 127 must stop
    // here.
    if (status != 0xb0 || d1 > 127)
        return;

    const int cc = d1;
    const int value = juce::jmin (d2, 127);

    // Forgets keys and pedal but leaves the voice alone; the caller has to release or silence it.
    // A pending release is dropped as well, so a later pedal-up cannot act on a note that is gone.
    auto clearNoteLists = [this]
    {
        midiKeyBits[0].store (0, std::memory_order_relaxed);
        midiKeyBits[1].store (0, std::memory_order_relaxed);
        sustainDown = false;
        sustainReleasePending = false;
        heldNotes.clear();
        triggerKeyCount = 0;
    };

    // Drops the trigger keys let go while the pedal was down.
    auto dropSustainedTriggerKeys = [this]
    {
        // Compacts the list in place: kept is at most k, so no entry is overwritten before it is
        // read. Press order survives, which keeps the newest key last.
        int kept = 0;
        for (int k = 0; k < triggerKeyCount; ++k)
        {
            if (triggerKeySustained[(size_t) k] != 0)
                continue;
            triggerKeys[(size_t) kept] = triggerKeys[(size_t) k];
            triggerKeySustained[(size_t) kept] = 0;
            ++kept;
        }
        const bool changed = kept != triggerKeyCount;
        triggerKeyCount = kept;
        // The newest remaining key sets the transposition, with note 33 as zero. If no key remains
        // the old value stays, and clipStepAtSample ends the run at its next call.
        if (changed && kept > 0)
            clipRunTranspose = triggerKeys[(size_t) (kept - 1)] - 33;
    };

    // Carries out the note-off that the pedal held back: the newest key still down takes the voice
    // over, otherwise the voice is released.
    auto pedalUpRelease = [this]
    {
        sustainReleasePending = false;
        if (! heldNotes.empty())
            triggerNote (heldNotes.back().first, heldNotes.back().second);
        else
            releaseVoice();
    };

    switch (cc)
    {
        case 123:   // all notes off
            clearNoteLists();
            releaseVoice();
            return;

        case 120:   // all sound off: silence at once, the filter envelope keeps running
            clearNoteLists();
            // Bypasses releaseVoice, which would start a fade. With the amplitude stage idle, the
            // next triggerNote counts as a start from silence.
            voiceGate = false;
            ampEnvStage = nolvvoice::envIdle;
            ampEnvLevel = 0.0f;
            silenceHalo();
            return;

        case 121:   // reset all controllers; held notes stay held
            modWheel = 0.0f;
            bendSemitones = 0.0f;
            bendRatio = 1.0f;
            if (sustainDown)
            {
                sustainDown = false;
                if (sustainReleasePending)
                    pedalUpRelease();
            }
            dropSustainedTriggerKeys();
            break;

        case 64:    // sustain pedal
        {
            const bool wasDown = sustainDown;
            // Values from 64 up mean down. The release work runs just on the change from down to
            // up, so repeated pedal-up messages do nothing more.
            sustainDown = value >= 64;
            if (wasDown && value <= 63)
            {
                dropSustainedTriggerKeys();
                if (sustainReleasePending)
                    pedalUpRelease();
            }
            break;
        }

        case 1:     // mod wheel
            modWheel = (float) value / 127.0f;
            return;

        default:
            break;
    }

    // Controllers 64 and 121 also arrive here after their own handling, but are refused there and
    // so can neither be learnt nor drive a parameter.
    learnOrApplyController (cc, value);
}

//==============================================================================
// The two note handlers shared by host MIDI, the keyboard queue and auditions.

void NolvBassSynthAudioProcessor::noteOnEvent (int note, float velocity, bool direct)
{
    if (note < 0 || note > 127)
        return;

    // Auditions set direct and skip this branch, so they sound as plain notes even in note-trigger
    // mode.
    if (! direct && clipNoteMode)
    {
        // In note-trigger mode a key transposes and drives the clip instead of sounding.
        int found = -1;
        for (int k = 0; k < triggerKeyCount; ++k)
            if (triggerKeys[(size_t) k] == note)
                found = k;

        // A key already listed is taken out and appended again as the newest. A seventeenth key
        // pushes out the oldest one at index 0, which keeps the list at 16 entries.
        const int removeAt = found >= 0 ? found : (triggerKeyCount >= 16 ? 0 : -1);
        if (removeAt >= 0)
        {
            for (int k = removeAt; k + 1 < triggerKeyCount; ++k)
            {
                triggerKeys[(size_t) k] = triggerKeys[(size_t) k + 1];
                triggerKeySustained[(size_t) k] = triggerKeySustained[(size_t) k + 1];
            }
            --triggerKeyCount;
        }

        triggerKeys[(size_t) triggerKeyCount] = note;
        triggerKeySustained[(size_t) triggerKeyCount] = 0;
        ++triggerKeyCount;
        // Key 45 gives +12; playClipTick adds this to the clip's pitches while a run is active.
        clipRunTranspose = note - 33;
        return;
    }

    // A new note cancels the release that was waiting for the pedal; otherwise pedal-up would
    // retrigger or cut this note.
    sustainReleasePending = false;
    // Removing an earlier entry first keeps note numbers unique and puts the latest press at the
    // back, where the fallback on release looks for it.
    heldNotes.erase (std::remove_if (heldNotes.begin(), heldNotes.end(),
                                     [note] (const std::pair<int, float>& h) { return h.first == note; }),
                     heldNotes.end());
    heldNotes.emplace_back (note, velocity);   // at most 128 distinct notes: the reserve holds them
    triggerNote (note, velocity);
}

void NolvBassSynthAudioProcessor::noteOffEvent (int note, bool direct)
{
    if (note < 0 || note > 127)
        return;

    // A key that is not among the trigger keys falls through to the held notes below, so a note
    // pressed before the mode was switched on can still be released.
    if (! direct && clipNoteMode)
    {
        for (int k = 0; k < triggerKeyCount; ++k)
        {
            if (triggerKeys[(size_t) k] != note)
                continue;

            if (sustainDown)
            {
                // The key stays in the list and keeps driving the clip until
                // dropSustainedTriggerKeys removes it at pedal-up.
                triggerKeySustained[(size_t) k] = 1;
            }
            else
            {
                for (int j = k; j + 1 < triggerKeyCount; ++j)
                {
                    triggerKeys[(size_t) j] = triggerKeys[(size_t) j + 1];
                    triggerKeySustained[(size_t) j] = triggerKeySustained[(size_t) j + 1];
                }
                --triggerKeyCount;
                // With older keys still down the run goes on at the newest one's transposition;
                // with none left clipStepAtSample ends it.
                if (triggerKeyCount > 0)
                    clipRunTranspose = triggerKeys[(size_t) (triggerKeyCount - 1)] - 33;
            }
            return;
        }
    }

    heldNotes.erase (std::remove_if (heldNotes.begin(), heldNotes.end(),
                                     [note] (const std::pair<int, float>& h) { return h.first == note; }),
                     heldNotes.end());

    // Letting go of a key that is not sounding just shortens the list. With 40 then 43 held,
    // releasing 40 changes nothing audible, while releasing 43 brings 40 back.
    if (note != voiceNote)
        return;

    if (sustainDown)
    {
        sustainReleasePending = true;
        return;
    }

    if (! heldNotes.empty())
        triggerNote (heldNotes.back().first, heldNotes.back().second);
    else
        releaseVoice();
}

//==============================================================================
// The voice's two entry points.

void NolvBassSynthAudioProcessor::triggerNote (int note, float velocity)
{
    const float f = 440.0f * std::pow (2.0f, (float) (note - 69) / 12.0f);
    // Read before the stage is set to attack below; it decides whether this note starts from
    // silence.
    const bool ampWasIdle = ampEnvStage == nolvvoice::envIdle;

    if (haloOnset <= 0)
        haloRestart = true;
    haloGate = true;

    // Needs the gate of the previous note, so it must run before voiceGate is set. The pitch
    // inside a glide is interpolated by ratio: halfway from 100 Hz to 400 Hz is 200 Hz. The 0.1
    // floors keep the division and the power away from zero.
    if (voiceGate && glideTime > 0.01f && glideTarget > 0.0f)
    {
        // Legato: glide from whatever pitch sounds now, also from the middle of a glide.
        if (glideLength > 0.0 && glidePos < glideLength)
            glideStart = glideStart * std::pow (juce::jmax (0.1f, glideTarget) / juce::jmax (0.1f, glideStart),
                                                (float) (glidePos / glideLength));
        else
            glideStart = glideTarget;
        // Length in samples: a glideTime of 0.2 at 48000 Hz gives 4800.
        glideLength = glideTime * 0.5 * sampleRate;
        glidePos = 0.0;
    }
    else
    {
        glideStart = f;
        glidePos = 0.0;
        // A zero length marks that no glide is running; the pitch calculations here and in
        // playClipTick test for it.
        glideLength = 0.0;
    }

    glideTarget = f;
    voiceNote = note;
    voiceGate = true;

    // Clip notes arrive as velocity / 100, so a stored 110 comes in as 1.1 and is limited to 1.
    noteVelocity = juce::jlimit (0.0f, 1.0f, velocity);
    // velAmount blends between fixed and velocity-driven level: at 0 the gain is 0.85 whatever the
    // velocity, and at 0.5 a velocity of 0.5 gives 0.75 * 0.85 = 0.6375.
    velocityGain = (1.0f + velAmount * (noteVelocity - 1.0f)) * kVoicePeak;
    // playClipTick applies its accent after this call; set earlier, the accent would be wiped
    // here.
    accentActive = false;
    accentTarget = 0.0f;

    if (ampWasIdle)
    {
        // Starting over at zero is limited to notes from silence. A voice that still sounds keeps
        // its filter level and phases, so its waveform does not jump.
        filterEnvLevel = 0.0f;
        if (subPhaseResetOn)
        {
            // A note from silence starts every oscillator at a fixed, spread-out phase.
            subPhase = 0.0;
            subHeldInc = 0.0;
            for (size_t k = 0; k < unisonOsc.size(); ++k)
            {
                auto& u = unisonOsc[k];
                // Steps of the golden ratio spread the phases without repeating: 0.5, then about
                // 0.118, then about 0.736.
                u.phase1 = u.phase2 = frac (0.5 + 0.6180339887 * (double) k);
                u.heldInc1 = u.heldInc2 = 0.0;
            }
        }
    }
    else if (ampEnvLevel > velocityGain && ! keepAmpLevel)
    {
        // A softer note drops to its own peak at once, so its attack does not begin above the
        // level it aims for. After an accented clip step keepAmpLevel prevents this drop.
        ampEnvLevel = velocityGain;
    }

    // The flag holds for one note; left set, it would leak into the next key press.
    keepAmpLevel = false;
    // Both attacks start from the present level, so a retrigger does not fall back to zero first.
    filterEnvAttackFrom = filterEnvLevel;
    ampEnvAttackFrom = ampEnvLevel;
    ampEnvPos = 0.0;
    filterEnvPos = 0.0;
    ampEnvStage = nolvvoice::envAttack;
    filterEnvStage = nolvvoice::envAttack;
}

void NolvBassSynthAudioProcessor::releaseVoice()
{
    voiceGate = false;
    haloGate = false;
    haloHold = haloHoldTime;

    // An idle envelope must stay idle, or a silent voice would enter its release. Starting from
    // the current level lets a note end in mid-attack without a step.
    if (ampEnvStage != nolvvoice::envIdle)
    {
        ampEnvPos = 0.0;
        ampEnvReleaseFrom = ampEnvLevel;
        ampEnvStage = nolvvoice::envRelease;
    }
    if (filterEnvStage != nolvvoice::envIdle)
    {
        filterEnvPos = 0.0;
        filterEnvReleaseFrom = filterEnvLevel;
        filterEnvStage = nolvvoice::envRelease;
    }
}

//==============================================================================
// UI note queue. Producers run on the message thread, the drain and the events on the render thread.

bool NolvBassSynthAudioProcessor::pushUiNote (int note, uint8_t velocity, bool isOn, bool audition)
{
    if (note < 0 || note > 127)
        return false;

    nolvnotes::UiNoteEvent e;
    // The time stamp lets drainUiNotes judge how old a key press is when audio gets round to it.
    e.msCounter = juce::Time::getMillisecondCounter();
    e.note = (int16_t) note;
    e.velocity = (uint8_t) juce::jmin ((int) velocity, 127);
    e.isOn = isOn ? 1 : 0;
    e.audition = audition ? 1 : 0;
    return uiNoteFifo.push (e);
}

void NolvBassSynthAudioProcessor::handleNoteOn (juce::MidiKeyboardState*, int, int midiNoteNumber, float velocity)
{
    if (keyMirroring.load (std::memory_order_relaxed) || midiNoteNumber < 0 || midiNoteNumber > 127)
        return;

    const float scaled = velocity >= 0.0f ? velocity * 127.0f : 0.0f;   // also catches NaN
    // Rounds to the nearest step, so a very light press can become velocity 0. It still counts as
    // a note-on, because isOn travels separately.
    const int v = juce::jlimit (0, 127, (int) std::nearbyint (juce::jmin (scaled, 127.0f)));
    pushUiNote (midiNoteNumber, (uint8_t) v, true, false);
}

void NolvBassSynthAudioProcessor::handleNoteOff (juce::MidiKeyboardState*, int, int midiNoteNumber, float)
{
    if (keyMirroring.load (std::memory_order_relaxed) || midiNoteNumber < 0 || midiNoteNumber > 127)
        return;

    pushUiNote (midiNoteNumber, 0, false, false);
}

void NolvBassSynthAudioProcessor::drainUiNotes()
{
    const uint32_t now = juce::Time::getMillisecondCounter();
    const bool clipBusy = clipPlayState.load (std::memory_order_relaxed) != 0 || clipRunActive;
    const int32_t ready = uiNoteFifo.numReady();

    int32_t taken = 0;
    for (; taken < ready; ++taken)
    {
        const auto& e = uiNoteFifo.peek (taken);

        bool keep = true;
        // Just note-ons are filtered. Note-offs pass regardless of age or clip playback, since
        // losing one could leave a note hanging.
        if (e.isOn != 0)
        {
            // Unsigned subtraction survives the counter's wrap: stamped 0xFFFFFF00 and read at
            // 0x40, the age is 320 ms and the press is kept.
            if ((uint32_t) (now - e.msCounter) > 500u)
                keep = false;   // a stale key press must not sound long after it was made
            else if (e.audition != 0 && clipBusy)
                keep = false;
        }

        if (keep)
        {
            // Events of an earlier block with no samples still wait here; the rest stays queued.
            if (uiBlockEventCount >= (int) uiBlockEvents.size())
                break;
            uiBlockEvents[(size_t) uiBlockEventCount++] = e;
        }
    }

    // taken counts dropped and copied events alike, but not the one that found the array full.
    // Popping comes last because e refers to the queue's own slot.
    uiNoteFifo.pop (taken);
}

void NolvBassSynthAudioProcessor::uiEventsAtSample (int i)
{
    // Queued events take effect together on the block's first sample, in the order they were
    // pushed.
    if (i == 0 && uiBlockEventCount > 0)
    {
        for (int k = 0; k < uiBlockEventCount; ++k)
        {
            const auto& e = uiBlockEvents[(size_t) k];
            const bool direct = e.audition != 0;

            if (e.isOn != 0)
            {
                noteOnEvent (e.note, (float) e.velocity / 127.0f, direct);
                if (direct)
                {
                    auditionNote = e.note;
                    // An audition ends by itself after 1.5 seconds, 72000 samples at 48000 Hz;
                    // another one restarts the count.
                    auditionCountdown = 1.5 * sampleRate;
                }
            }
            else
            {
                noteOffEvent (e.note, direct);
                // An explicit note-off for the same note cancels the countdown, so it cannot
                // release that note a second time.
                if (auditionNote == e.note)
                    auditionNote = -1;
            }
        }
        uiBlockEventCount = 0;
    }

    if (auditionNote >= 0)
    {
        auditionCountdown -= 1.0;
        if (auditionCountdown <= 0.0)
        {
            const int note = auditionNote;
            auditionNote = -1;
            noteOffEvent (note, true);
        }
    }
}

//==============================================================================
// MIDI learn.

bool NolvBassSynthAudioProcessor::isRefusedController (int cc) noexcept
{
    // These controllers have fixed jobs in handleMidiMessage. Learning and loading both ask here,
    // so a stored map cannot bind them either.
    return cc == 1 || cc == 64 || cc == 120 || cc == 121 || cc == 123;
}

void NolvBassSynthAudioProcessor::learnOrApplyController (int cc, int value)
{
    if (cc < 0 || cc > 127 || isRefusedController (cc))
        return;

    // The exchange reads and disarms in one step, so one message binds one controller. A refused
    // controller has returned already and leaves learning armed.
    const int armed = learnArmed.exchange (-1, std::memory_order_relaxed);
    if (armed >= 0)
    {
        // The message that binds is not applied.
        ccMap[(size_t) cc].store (armed, std::memory_order_relaxed);
        return;
    }

    const int index = ccMap[(size_t) cc].load (std::memory_order_relaxed);
    // -1 marks an unbound controller; the upper check protects the table lookup.
    if (index < 0 || index >= (int) learnableParams.size())
        return;

    if (auto* param = learnableParams[(size_t) index])
        param->setValueNotifyingHost ((float) juce::jlimit (0, 127, value) / 127.0f);
}

juce::String NolvBassSynthAudioProcessor::serialiseMidiLearn() const
{
    juce::String text;
    for (int cc = 0; cc < 128; ++cc)
    {
        const int index = ccMap[(size_t) cc].load (std::memory_order_relaxed);
        // Unbound controllers are left out, the rest follow in rising controller order, as in
        // "idA:20,idB:74".
        if (index < 0 || index >= (int) learnableIds.size())
            continue;
        if (text.isNotEmpty())
            text << ",";
        text << learnableIds[(size_t) index] << ":" << cc;
    }
    return text;
}

void NolvBassSynthAudioProcessor::deserialiseMidiLearn (const juce::String& text)
{
    // Clearing first makes the text the whole truth: a binding it does not mention is gone, and
    // empty text leaves no bindings.
    for (auto& entry : ccMap)
        entry.store (-1, std::memory_order_relaxed);

    // Reads a controller number the way atoi does (blanks, an optional sign, digits), except that
    // text without any digit is no number at all rather than controller 0.
    auto readNumber = [] (juce::String::CharPointerType p, int& result) -> bool
    {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
            ++p;
        bool negative = false;
        if (*p == '+' || *p == '-')
        {
            negative = *p == '-';
            ++p;
        }
        long long n = 0;
        int digits = 0;
        // Growth stops once n reaches a million, so it peaks at 9999999 and fits an int however
        // many digits follow. Such a value then fails the range check. Text after the digits is
        // ignored.
        for (; *p >= '0' && *p <= '9'; ++p, ++digits)
            if (n < 1000000)
                n = n * 10 + (*p - '0');
        if (digits == 0)
            return false;
        result = (int) (negative ? -n : n);
        return true;
    };

    int start = 0;
    const int length = text.length();
    // The last piece has no comma, so end becomes length and start moves to length + 1, which ends
    // the loop.
    while (start <= length)
    {
        int end = text.indexOfChar (start, ',');
        if (end < 0)
            end = length;

        const auto piece = text.substring (start, end);
        start = end + 1;

        const int colon = piece.indexOfChar (':');
        // Skips pieces with no colon or with an empty id; one bad entry does not stop the others
        // from loading.
        if (colon <= 0)
            continue;

        const auto id = piece.substring (0, colon);
        int index = -1;
        for (size_t k = 0; k < learnableIds.size(); ++k)
        {
            if (learnableIds[k] == id)   // exact, case-sensitive
            {
                index = (int) k;
                break;
            }
        }
        if (index < 0)
            continue;

        int cc = -1;
        // The temporary substring lives until the call returns, so the pointer into it stays valid
        // while the number is read.
        if (! readNumber (piece.substring (colon + 1).getCharPointer(), cc))
            continue;
        if (cc < 0 || cc > 127 || isRefusedController (cc))
            continue;

        // If the text names a controller twice the later entry wins, while one parameter may be
        // bound to several controllers.
        ccMap[(size_t) cc].store (index, std::memory_order_relaxed);
    }
}
