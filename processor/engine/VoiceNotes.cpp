// The voice's notes: held notes with last-note priority, the sustain pedal, the gate and the
// amplitude envelope, and the note forms the clip player uses (slide, accent); the glide, bend and
// filter envelope a note sets are the control path's (VoiceControl). Render thread; the held-note
// list has room for every note number, so nothing here allocates.
#include "processor/engine/Voice.h"

#include <algorithm>
#include <cmath>

namespace nolvengine
{
namespace
{
constexpr float kVoicePeak = 0.85f;   // amplitude peak of a full-velocity note

inline float noteHz (int note) noexcept
{
    return 440.0f * std::pow (2.0f, (float) (note - 69) / 12.0f);
}
} // namespace

void Voice::noteOn (int note, float velocity)
{
    if (note < 0 || note > 127)
        return;
    sustainReleasePending = false;
    heldNotes.press (note, velocity);
    triggerNote (note, velocity);
}

void Voice::noteOff (int note)
{
    if (note < 0 || note > 127)
        return;
    heldNotes.release (note);

    if (note != voiceNote)
        return;

    if (sustainDown)
    {
        sustainReleasePending = true;
        return;
    }

    if (! heldNotes.empty())
        triggerNote (heldNotes.last().number, heldNotes.last().velocity);
    else
        releaseVoice();
}

void Voice::pedal (bool down)
{
    const bool wasDown = sustainDown;
    sustainDown = down;
    if (wasDown && ! down && sustainReleasePending)
    {
        sustainReleasePending = false;
        if (! heldNotes.empty())
            triggerNote (heldNotes.last().number, heldNotes.last().velocity);
        else
            releaseVoice();
    }
}

void Voice::resetControllers()
{
    control.resetControllers();
    pedal (false);
}

void Voice::allNotesOff()
{
    sustainDown = false;
    sustainReleasePending = false;
    heldNotes.reset();
    releaseVoice();
}

void Voice::allSoundOff()
{
    // Silent at once; the filter envelope keeps running.
    sustainDown = false;
    sustainReleasePending = false;
    heldNotes.reset();
    voiceGate = false;
    ampEnv.stop();
}

//==============================================================================
void Voice::triggerNote (int note, float velocity)
{
    const float f = noteHz (note);
    const bool ampWasIdle = ampEnv.currentStage() == nolvdsp::envIdle;

    if (gateListener != nullptr)
        gateListener->voiceGateOpened();

    // Legato (the gate open) glides from whatever pitch sounds now; a note from silence starts
    // every oscillator at a fixed, spread-out phase.
    const float noteVelocity = control.startNote (f, velocity, voiceGate, ampWasIdle, subPhaseResetOn);
    voiceNote = note;
    voiceGate = true;

    velocityGain = (1.0f + control.velocityAmount() * (noteVelocity - 1.0f)) * kVoicePeak;

    if (ampWasIdle)
    {
        if (subPhaseResetOn)
            unison.restartPhases();
    }
    else if (ampEnv.currentLevel() > velocityGain && ! keepAmpLevel)
    {
        ampEnv.setLevel (velocityGain);
    }

    keepAmpLevel = false;
    ampEnv.start();
}

void Voice::releaseVoice()
{
    voiceGate = false;
    if (gateListener != nullptr)
        gateListener->voiceGateClosed();
    ampEnv.release();
    control.releaseNote();
}

void Voice::slideTo (int note)
{
    control.slideTo (noteHz (note));
    voiceNote = note;
    voiceGate = true;
}

void Voice::accent()
{
    velocityGain *= 1.4125f;
    control.accent();
}
} // namespace nolvengine
