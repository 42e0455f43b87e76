// Notes into the engine: host MIDI at its sample offsets, and the keyboard and audition queue at
// the block's first sample. They go to the voice, or to the clip player while the clip is
// triggered by notes; other controllers go to MIDI learn. Render thread; nothing here allocates.
#include "processor/engine/RenderEngine.h"
#include "processor/EngineShared.h"
#include "processor/MidiLearn.h"

namespace nolvengine
{
void RenderEngine::handleMidiMessage (const juce::MidiMessage& message)
{
    const auto* d = message.getRawData();
    const int size = message.getRawDataSize();

    // Every message that acts here is a channel message with two data bytes; the channel is ignored.
    if (d == nullptr || size < 3)
        return;

    const int status = d[0] & 0xf0;
    const int d1 = d[1];
    const int d2 = d[2];

    if (status == 0x90 || status == 0x80)
    {
        // A note number outside the MIDI range would index past the key masks and the held-note
        // bookkeeping: such a malformed message is dropped whole.
        if (d1 > 127)
            return;

        auto& word = shared.midiKeyBits[(size_t) (d1 >> 6)];
        const uint64_t bit = uint64_t { 1 } << (d1 & 63);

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
        voice.pitchBend (d2 * 128 + d1);
        return;
    }

    if (status != 0xb0 || d1 > 127)
        return;

    const int cc = d1;
    const int value = juce::jmin (d2, 127);

    auto clearKeys = [this]
    {
        shared.midiKeyBits[0].store (0, std::memory_order_relaxed);
        shared.midiKeyBits[1].store (0, std::memory_order_relaxed);
        clipPlayer.forgetKeys();
    };

    switch (cc)
    {
        case 123:   // all notes off
            clearKeys();
            voice.allNotesOff();
            return;

        case 120:   // all sound off: silence at once, the filter envelope keeps running
            clearKeys();
            voice.allSoundOff();
            halo.silence();
            return;

        case 121:   // reset all controllers; held notes stay held
            voice.resetControllers();
            clipPlayer.dropSustainedKeys();
            break;

        case 64:    // sustain pedal
            if (voice.sustainPedalDown() && value <= 63)
                clipPlayer.dropSustainedKeys();
            voice.pedal (value >= 64);
            break;

        case 1:     // mod wheel
            voice.setModWheel ((float) value / 127.0f);
            return;

        default:
            break;
    }

    midiLearn.learnOrApplyController (cc, value);
}

void RenderEngine::noteOnEvent (int note, float velocity, bool direct)
{
    if (note < 0 || note > 127)
        return;

    // In note-trigger mode a key transposes and drives the clip instead of sounding.
    if (! direct && clipPlayer.noteMode())
        clipPlayer.keyDown (note);
    else
        voice.noteOn (note, velocity);
}

void RenderEngine::noteOffEvent (int note, bool direct)
{
    if (note < 0 || note > 127)
        return;

    if (! direct && clipPlayer.noteMode() && clipPlayer.keyUp (note, voice.sustainPedalDown()))
        return;
    voice.noteOff (note);
}

//==============================================================================
// The keyboard and audition queue: producers on the message thread, drained here once per block.

void RenderEngine::drainUiNotes()
{
    const uint32_t now = juce::Time::getMillisecondCounter();
    const bool clipBusy = shared.clipPlayState.load (std::memory_order_relaxed) != 0 || clipPlayer.busy();
    auto& fifo = shared.uiNoteFifo;
    const int32_t ready = fifo.numReady();

    // Whether the on-screen key pressed by waiting event k was let go again by a later one.
    const auto releasedLater = [&fifo, ready] (int32_t k)
    {
        const auto& press = fifo.peek (k);
        for (int32_t j = k + 1; j < ready; ++j)
        {
            const auto& later = fifo.peek (j);
            if (later.isOn == 0 && later.audition == 0 && later.note == press.note)
                return true;
        }
        return false;
    };

    int32_t taken = 0;
    for (; taken < ready; ++taken)
    {
        const auto& e = fifo.peek (taken);

        bool keep = true;
        if (e.isOn != 0)
        {
            // A press that waited over 500 ms (audio held up) must not sound long after it was
            // made, unless its key is still down: then the key shows lit and must sound now, or
            // it would stay silent until let go. An audition is a click, never held.
            if ((uint32_t) (now - e.msCounter) > 500u)
                keep = e.audition == 0 && ! releasedLater (taken);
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

    fifo.pop (taken);
}

void RenderEngine::uiEventsAtSample (int i)
{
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
                    auditionCountdown = 1.5 * sampleRate;
                }
            }
            else
            {
                noteOffEvent (e.note, direct);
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
} // namespace nolvengine
