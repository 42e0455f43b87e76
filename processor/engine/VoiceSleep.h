#pragma once
// The voice asleep (render thread only). Once the voice path (oscillators, filter stage,
// amplitude stage, halo, pan) has given +0 for kSilentSamples with nothing of it sounding or
// moving but what runs free (no key, no gate, idle envelopes, resting smoothers, no glide), the
// engine stops running it: its state stays exactly as it was, and the blocks give +0 before the
// effects. The next block that brings the voice anything (a note or any other MIDI it acts on, a
// keyboard or audition note, a parameter, the preset trim, the tempo or metre it reads, the
// host's position for an LFO that follows it, the clip, a reset, prepare) runs it again from that
// state. What it plays then is what it would have played had that block come when it fell
// asleep: the blocks it slept through are taken out of its time, as a free-running oscillator is
// met at another, equally arbitrary, phase.
#include <cstdint>
#include <cstring>

namespace nolvengine
{
class VoiceSleep
{
public:
    static constexpr int kSilentSamples = 4096;

    // What of a block the voice path reads besides the block record, the notes and its own state.
    struct Inputs
    {
        double bpm = 0.0;                 // the LFO's tempo sync and the halo's hold
        double barLengthQuarters = 0.0;   // the LFO's divisions in bars
        float presetTrim = 0.0f;
        bool lfoFollowsHost = false;      // a synced LFO locked to a playing host's position
    };

    bool asleep() const noexcept { return sleeping; }

    // Whether a block sleeps: the voice is asleep, the block brings it nothing new (nothingNew:
    // no record read, no note, no clip or reset) and its inputs are those it fell asleep with.
    bool sleepsThrough (bool nothingNew, const Inputs& in) const noexcept
    {
        return sleeping && nothingNew && same (in, atSleep);
    }

    // Awake, knowing nothing of how long it has been silent (prepare).
    void forget() noexcept
    {
        sleeping = false;
        silentFor = 0;
    }

    // The voice runs this block (it may have been asleep).
    void wake() noexcept { sleeping = false; }

    // After a block the voice ran, whether its n samples were all +0: whether it has now been
    // silent long enough to sleep (afterwards, the caller asks whether it may).
    bool heardSilence (bool blockPlusZero, int n) noexcept
    {
        silentFor = blockPlusZero ? (silentFor < kSilentSamples ? silentFor + n : silentFor) : 0;
        return silentFor >= kSilentSamples;
    }

    // Asleep from the next block on, with the inputs of the block just run: once nothing of the
    // voice sounds or moves but what runs free, and unless its LFO follows a playing host (whose
    // position moves on while it would sleep).
    void fallAsleep (const Inputs& in) noexcept
    {
        if (in.lfoFollowsHost)
            return;
        sleeping = true;
        atSleep = in;
    }

private:
    // Bit for bit: a value that moved is news, even a NaN or a zero's sign.
    static bool same (const Inputs& a, const Inputs& b) noexcept
    {
        return std::memcmp (&a.bpm, &b.bpm, sizeof a.bpm) == 0
            && std::memcmp (&a.barLengthQuarters, &b.barLengthQuarters, sizeof a.barLengthQuarters) == 0
            && std::memcmp (&a.presetTrim, &b.presetTrim, sizeof a.presetTrim) == 0 && a.lfoFollowsHost == b.lfoFollowsHost;
    }

    bool sleeping = false;
    int silentFor = 0;   // samples of +0 from the voice path, counted up to kSilentSamples
    Inputs atSleep;
};
} // namespace nolvengine
