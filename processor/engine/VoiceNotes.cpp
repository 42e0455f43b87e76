// The voice's notes: held notes with last-note priority, the sustain pedal, legato glide, pitch
// bend, and the note forms the clip player uses (slide, accent). Render thread; the held-note
// list has room for every note number, so nothing here allocates.
#include "processor/engine/Voice.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kVoicePeak = 0.85f;   // amplitude peak of a full-velocity note

inline double frac (double x) noexcept { return x - std::floor (x); }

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
    modWheel = 0.0f;
    bendSemitones = 0.0f;
    bendRatio = 1.0f;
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

void Voice::pitchBend (int value14bit)
{
    const int v = juce::jlimit (-8192, 8191, value14bit - 8192);
    bendSemitones = (float) v / 8192.0f * 2.0f;
    bendRatio = std::pow (2.0f, bendSemitones / 12.0f);
}

//==============================================================================
void Voice::triggerNote (int note, float velocity)
{
    const float f = noteHz (note);
    const bool ampWasIdle = ampEnv.currentStage() == nolvdsp::envIdle;

    if (gateListener != nullptr)
        gateListener->voiceGateOpened();

    if (voiceGate && glideTime > 0.01f && glideTarget > 0.0f)
    {
        // Legato: glide from whatever pitch sounds now, also from the middle of a glide.
        if (glideLength > 0.0 && glidePos < glideLength)
            glideStart = glideStart * std::pow (juce::jmax (0.1f, glideTarget) / juce::jmax (0.1f, glideStart),
                                                (float) (glidePos / glideLength));
        else
            glideStart = glideTarget;
        glideLength = glideTime * 0.5 * sampleRate;
        glidePos = 0.0;
    }
    else
    {
        glideStart = f;
        glidePos = 0.0;
        glideLength = 0.0;
    }

    glideTarget = f;
    voiceNote = note;
    voiceGate = true;

    noteVelocity = juce::jlimit (0.0f, 1.0f, velocity);
    velocityGain = (1.0f + velAmount * (noteVelocity - 1.0f)) * kVoicePeak;
    accentActive = false;
    accentTarget = 0.0f;

    if (ampWasIdle)
    {
        filterEnv.setLevel (0.0f);
        if (subPhaseResetOn)
        {
            // A note from silence starts every oscillator at a fixed, spread-out phase.
            subPhase = 0.0;
            subHeldInc = 0.0;
            for (size_t k = 0; k < (size_t) nolvdsp::UnisonBank::kCopies; ++k)
            {
                unison.phase[0][k] = unison.phase[1][k] = frac (0.5 + 0.6180339887 * (double) k);
                unison.held[0][k] = unison.held[1][k] = 0.0;
            }
        }
    }
    else if (ampEnv.currentLevel() > velocityGain && ! keepAmpLevel)
    {
        ampEnv.setLevel (velocityGain);
    }

    keepAmpLevel = false;
    filterEnv.start();
    ampEnv.start();
}

void Voice::releaseVoice()
{
    voiceGate = false;
    if (gateListener != nullptr)
        gateListener->voiceGateClosed();
    ampEnv.release();
    filterEnv.release();
}

void Voice::slideTo (int note)
{
    // Pitch moves from where it sounds now; no envelope restarts.
    float sounding = glideTarget;
    if (glideLength > 0.0 && glidePos < glideLength)
        sounding = glideStart
            * (float) std::pow ((double) juce::jmax (0.1f, glideTarget) / (double) juce::jmax (0.1f, glideStart),
                                glidePos / glideLength);
    glideStart = sounding;
    glideLength = (glideTime > 0.01f ? glideTime * 0.5 : 0.06) * sampleRate;
    glidePos = 0.0;
    glideTarget = noteHz (note);
    voiceNote = note;
    voiceGate = true;
}

void Voice::accent()
{
    velocityGain *= 1.4125f;
    accentActive = true;
    accentTarget = 1.0f;
}
