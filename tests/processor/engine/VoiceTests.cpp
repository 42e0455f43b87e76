// The voice as a musician hears it: pitch, envelopes, waves, glide, unison, LFO sync, velocity.
// Effects and halo are switched off where the test listens to the voice alone; assertions are
// about pitch, timing and silence, which the filter's settings do not change.
#include "tests/TestSupport.h"
#include "tests/DspProbes.h"
#include "tests/EngineAccess.h"

#include <cmath>

using nolvtest::Host;

namespace
{
// Twelve semitones to the octave: a ratio of 2 gives 12, 1 gives 0 and 0.5 gives -12. The ratio
// must be above zero, so callers pass a measured frequency over a reference.
double semitones (double ratio) { return 12.0 * std::log2 (ratio); }

// Holds a note-on and no note-off, so the note sounds to the end of the render unless the caller
// adds its end. The position counts in samples from the start of the render call that is given the
// buffer.
juce::MidiBuffer heldNote (int note, int velocity = 100, int at = 0)
{
    juce::MidiBuffer m;
    nolvtest::noteOn (m, at, note, velocity);
    return m;
}
} // namespace

//==============================================================================
// Band-limited waves.

TEST (VoiceOscillator, PulseAtHalfWidthIsTheSquareAndWidthIsClamped)
{
    // The phase step of 0.0137 gives 73 phases in a cycle and passes over the falling edge at 0.5:
    // 36 steps reach 0.4932 and 37 reach 0.5069.
    for (double d : { 0.001, 0.01, 0.1, 0.3 })
        for (double a = 0.0; a < 1.0; a += 0.0137)
        {
            EXPECT_NEAR (nolvdsp::oscWave (a, d, nolvdsp::wavePulse, 0.5f),
                         nolvdsp::oscWave (a, d, nolvdsp::waveSquare, 0.5f), 1e-6);
            // Exact equality is right here: a width of 0.01 is raised to 0.05 before it is used,
            // so both calls do the same arithmetic. The same holds for 0.99 and 0.95 at the upper
            // end.
            EXPECT_EQ (nolvdsp::oscWave (a, d, nolvdsp::wavePulse, 0.01f),
                       nolvdsp::oscWave (a, d, nolvdsp::wavePulse, 0.05f));
            EXPECT_EQ (nolvdsp::oscWave (a, d, nolvdsp::wavePulse, 0.99f),
                       nolvdsp::oscWave (a, d, nolvdsp::wavePulse, 0.95f));
        }
}

TEST (VoiceOscillator, IncrementsAtOrAboveNyquistGiveTheRawWave)
{
    // Besides the increments from half a cycle up, zero and a negative one must also turn the edge
    // smoothing off. The aliasing test below relies on the zero case to get its naive wave.
    for (double d : { 0.5, 0.7, 0.0, -0.1 })
        for (double a : { 0.0, 0.01, 0.49, 0.5, 0.51, 0.99 })
        {
            EXPECT_FLOAT_EQ (nolvdsp::oscWave (a, d, nolvdsp::waveSaw, 0.5f), (float) (2.0 * a - 1.0));
            // Phase 0.5 belongs to the second half of the cycle, so the square is already -1
            // there; 0.49 still gives 1.
            EXPECT_FLOAT_EQ (nolvdsp::oscWave (a, d, nolvdsp::waveSquare, 0.5f), a < 0.5 ? 1.0f : -1.0f);
        }
    // A wave number that names no wave gives silence.
    EXPECT_EQ (nolvdsp::oscWave (0.3, 0.01, 9, 0.5f), 0.0f);
}

TEST (VoiceOscillator, BandLimitingCutsAliasingOfSawAndSquare)
{
    // A 2.9 kHz tone at 48 kHz: the naive waves fold many harmonics back between the real ones.
    const double sr = 48000.0, f = 2900.0, d = f / sr;
    for (int wave : { nolvdsp::waveSaw, nolvdsp::waveSquare })
    {
        std::vector<float> smooth, naive;
        double phase = 0.0;
        // One second of sound, in which the tone makes exactly 2900 whole cycles.
        for (int i = 0; i < 48000; ++i)
        {
            smooth.push_back (nolvdsp::oscWave (phase, d, wave, 0.5f));
            // Zero goes in as the increment only to switch the smoothing off. The phase itself
            // still advances by d below, so both signals have the same pitch and differ only at
            // their edges.
            naive.push_back (nolvdsp::oscWave (phase, 0.0, wave, 0.5f));
            phase += d;
            // One subtraction is enough because d is about 0.06, and it keeps the fraction past
            // the wrap. Setting the phase to zero instead would shift the pitch.
            if (phase >= 1.0)
                phase -= 1.0;
        }
        // Energy at frequencies that are not harmonics (between the 1st and 2nd harmonic).
        auto aliasRatio = [&] (const std::vector<float>& x)
        {
            double alias = 0.0;
            // Searches from 3190 Hz up to just below 5510 Hz, clear of the harmonics at 2900 and
            // 5800 Hz. Folded energy lands inside: harmonic 15 of both waves lies at 43.5 kHz and
            // folds to 48 - 43.5 = 4.5 kHz.
            for (double g = f * 1.1; g < f * 1.9; g += 37.0)
                alias = std::max (alias, nolvtest::harmonicMagnitude (x, 0, x.size(), sr, g));
            // Taken relative to the fundamental, so a wave cannot pass merely by being quieter.
            return alias / nolvtest::harmonicMagnitude (x, 0, x.size(), sr, f);
        };
        const double smoothDb = nolvtest::toDb (aliasRatio (smooth));
        const double naiveDb = nolvtest::toDb (aliasRatio (naive));
        // Two bounds are needed: this one shows that the smoothing gains at least 12 dB over the
        // naive wave, the next that what remains is low in itself.
        EXPECT_LT (smoothDb, naiveDb - 12.0) << "wave " << wave;
        EXPECT_LT (smoothDb, -40.0) << "wave " << wave;
    }
}

//==============================================================================
// Pitch.

struct PitchCase
{
    // The octave counts whole octaves and coarse counts semitones, both added to the note. Note 69
    // two octaves down is 440 / 4 = 110 Hz, and note 40 with coarse -12 sounds as note 28, 41.2034
    // Hz.
    int note, octave, coarse;
    double hz;
};

TEST (VoicePitch, NoteOctaveAndCoarseGiveTheRightFrequency)
{
    const PitchCase cases[] = {
        { 33, 0, 0, 55.0 },
        { 45, 0, 0, 110.0 },
        { 57, 1, 0, 440.0 },
        { 69, -2, 0, 110.0 },
        { 33, 0, 7, 55.0 * std::pow (2.0, 7.0 / 12.0) },
        { 40, 0, -12, 41.2034 },
    };
    for (const auto& c : cases)
    {
        Host h;
        h.cleanTone (nolvdsp::waveSine);
        // Both octave parameters, and both coarse ones below, get the same value, so that each
        // case has a single expected frequency.
        h.set ("octave", (float) c.octave);
        h.set ("octave2", (float) c.octave);
        h.set ("coarse1", (float) c.coarse);
        h.set ("coarse", (float) c.coarse);
        h.render (h.samples (0.6), heldNote (c.note));
        // The first 0.1 s is left out so that the start of the note does not disturb the count.
        // The tolerance of 0.5 % is under 9 cents, far less than the semitone by which a wrong
        // note would differ.
        const double f = nolvtest::zeroCrossingFrequency (h.left, (size_t) h.samples (0.1), h.size(), h.sampleRate);
        EXPECT_NEAR (f, c.hz, c.hz * 0.005) << "note " << c.note << " octave " << c.octave << " coarse " << c.coarse;
    }
}

TEST (VoicePitch, DefaultSoundOfNote33HasA55HzFundamental)
{
    Host h;   // every parameter at its default: saws, sub, filter with envelope, effects
    h.render (h.samples (1.5), heldNote (33));
    // Stops here on a NaN or infinity, since a spectral peak found in such data would mean
    // nothing.
    ASSERT_TRUE (nolvtest::allFinite (h.left));
    // Zero crossings would mislead with this many partials, so the peak is sought in the spectrum.
    // The range of 40 to 80 Hz shuts out the sub an octave below at 27.5 Hz and the second
    // harmonic at 110 Hz, either of which might be louder.
    const double f = nolvtest::fftPeakFrequency (h.left, (size_t) h.samples (0.2), h.size(), h.sampleRate, 40.0, 80.0);
    EXPECT_NEAR (f, 55.0, 55.0 * 0.005);
}

TEST (VoicePitch, BendMovesThePitchByUpToTwoSemitones)
{
    struct Case { int wheel; double semis; };
    // The wheel has 14 bits with its centre at 8192, so semitones are 2 * (wheel - 8192) / 8192.
    // 12288 gives 1 and 0 gives -2, but the top value 16383 stops just short of 2, at about
    // 1.99976.
    for (const auto c : { Case { 0, -2.0 }, Case { 16383, 2.0 * 8191.0 / 8192.0 }, Case { 8192, 0.0 }, Case { 12288, 1.0 } })
    {
        Host h;
        h.cleanTone (nolvdsp::waveSine);
        juce::MidiBuffer m = heldNote (45);
        nolvtest::pitchWheel (m, 0, c.wheel);
        h.render (h.samples (0.5), m);
        EXPECT_NEAR (nolvtest::voiceProbeOf (h.p()).bendSemitones(), c.semis, 1e-5);
        if (c.wheel == 8192)
        {
            // Compared exactly: a wheel at rest must not detune the voice even by a rounding
            // error.
            EXPECT_EQ (nolvtest::voiceProbeOf (h.p()).bendRatio(), 1.0f);
        }
        const double f = nolvtest::zeroCrossingFrequency (h.left, (size_t) h.samples (0.1), h.size(), h.sampleRate);
        EXPECT_NEAR (semitones (f / 110.0), c.semis, 0.02) << "wheel " << c.wheel;
    }
}

//==============================================================================
// Envelopes.

TEST (VoiceEnvelope, SilentWithinTheReleaseTimeAfterTheNoteEnds)
{
    for (float release : { 0.06f, 0.5f })
    {
        Host h;
        h.quiet();
        h.set ("release", release);
        juce::MidiBuffer m = heldNote (40);
        const int off = h.samples (0.3);
        nolvtest::noteOff (m, off, 40);
        h.render (off + h.samples (release + 0.2), m);

        // Shows that the note was sounding before its end; without this a voice that never started
        // would pass the silence checks below.
        EXPECT_GT (nolvtest::toDb (nolvtest::rms (h.left, (size_t) h.samples (0.1), (size_t) off)), -30.0);
        // Half-way through the release the note is still heard ...
        const size_t halfway = (size_t) (off + h.samples (release * 0.4));
        // For the release of 0.06 s this window runs from 24 to 54 ms after the note-off, so it
        // ends before the release does.
        EXPECT_GT (nolvtest::peak (h.left, halfway, halfway + (size_t) h.samples (0.03)), 1e-3) << "release " << release;
        // ... and shortly after the release time it is gone.
        const size_t after = (size_t) (off + h.samples (release + 0.02));
        EXPECT_LT (nolvtest::peak (h.left, after, h.size()), 1e-4) << "release " << release;
        EXPECT_LT (nolvtest::peak (h.right, after, h.size()), 1e-4) << "release " << release;
        // Stage 0 is the idle envelope. The tests here read 1 as attack, 2 as decay, 3 as sustain
        // and 4 as release.
        EXPECT_EQ (nolvtest::voiceProbeOf (h.p()).ampEnv().currentStage(), 0);
    }
}

TEST (VoiceEnvelope, LevelsAndStageTimes)
{
    Host h;
    h.quiet();
    h.set ("attack", 0.001f);
    h.set ("decay", 0.1f);
    h.set ("sustain", 0.75f);
    h.set ("velAmt", 0.5f);
    auto& p = h.p();

    // The renders are cut to land on the stage borders: 47 + 1 samples end the attack, and (4800 -
    // 2) + 2 more end the decay of 0.1 s. A stage that came a sample early at the attack's end, or
    // a few samples late at the decay's, would fail.
    h.render (47, heldNote (40, 127));
    EXPECT_EQ (nolvtest::voiceProbeOf (p).ampEnv().currentStage(), 1) << "a 1 ms attack at 48 kHz takes 48 samples";
    h.render (1);
    EXPECT_EQ (nolvtest::voiceProbeOf (p).ampEnv().currentStage(), 2);
    // The envelope level includes the velocity gain, which is 0.85 at velocity 127, so the attack
    // peaks there and not at 1.
    EXPECT_FLOAT_EQ (nolvtest::voiceProbeOf (p).ampEnv().currentLevel(), 0.85f);
    h.render (h.samples (0.1) - 2);
    EXPECT_EQ (nolvtest::voiceProbeOf (p).ampEnv().currentStage(), 2);
    h.render (2);
    EXPECT_EQ (nolvtest::voiceProbeOf (p).ampEnv().currentStage(), 3);
    h.render (h.blockSize);
    // Sustain times velocity gain: 0.75 * 0.85 = 0.6375. The level shown to the interface, checked
    // next, leaves the velocity gain out and so reads 0.75.
    EXPECT_NEAR (nolvtest::voiceProbeOf (p).ampEnv().currentLevel(), 0.6375f, 1e-5);
    EXPECT_NEAR (p.shared().ampEnvLevelShown.load(), 0.75f, 1e-5);
    EXPECT_EQ (p.shared().ampEnvStageShown.load(), 3);
}

TEST (VoiceEnvelope, FilterEnvelopePeaksAtOneAndVelocityScalesItsDepth)
{
    Host h;
    h.quiet();
    h.set ("fAttack", 0.001f);
    h.set ("fDecay", 0.5f);
    h.set ("velAmt", 1.0f);
    // The attack of 1 ms takes 48 samples, so after 60 the decay has run for only 12 of its 24000
    // and the level is still within 0.01 of the peak.
    h.render (60, heldNote (40, 32));
    EXPECT_EQ (nolvtest::voiceProbeOf (h.p()).filterEnv().currentStage(), 2);
    EXPECT_NEAR (nolvtest::voiceProbeOf (h.p()).filterEnv().currentLevel(), 1.0f, 0.01f);
    h.render (h.samples (0.02));
    // Velocity 32 gives 1 - 0.6 * (1 - 0.252), about 0.551. Full velocity gives 1, and with the
    // full amount the scale cannot go below 0.4. It is held apart from the envelope, whose own
    // peak stays at 1 whatever the velocity.
    const float expected = 1.0f - 0.6f * 1.0f * (1.0f - 32.0f / 127.0f);
    EXPECT_NEAR (nolvtest::voiceProbeOf (h.p()).filterEnvVelScale(), expected, 1e-5);
}

TEST (VoiceEnvelope, ReleaseDuringAttackStartsFromTheLevelReached)
{
    Host h;
    h.quiet();
    h.set ("attack", 1.0f);
    h.set ("ampAtkCrv", 0.0f);
    h.set ("release", 0.2f);
    juce::MidiBuffer m = heldNote (40, 127);
    nolvtest::noteOff (m, h.samples (0.25), 40);
    // The extra sample lets the note-off at sample 12000 take effect: the release has then run for
    // one sample, so its starting level is recorded and the current level is already below it.
    h.render (h.samples (0.25) + 1, m);
    auto& p = h.p();
    EXPECT_EQ (nolvtest::voiceProbeOf (p).ampEnv().currentStage(), 4);
    // A quarter of the way up a straight attack of 1 s is 0.85 * 0.25 = 0.2125. A release that
    // started from the full level would read 0.85 here.
    EXPECT_NEAR (nolvdsp::EnvelopeProbe { nolvtest::voiceProbeOf (p).ampEnv() }.releaseFrom(), 0.85f * 0.25f, 0.002f);   // linear attack curve
    EXPECT_LT (nolvtest::voiceProbeOf (p).ampEnv().currentLevel(), nolvdsp::EnvelopeProbe { nolvtest::voiceProbeOf (p).ampEnv() }.releaseFrom());
    h.render (h.samples (0.21));
    EXPECT_EQ (nolvtest::voiceProbeOf (p).ampEnv().currentStage(), 0);
}

//==============================================================================
// Waves as heard.

TEST (VoiceWaves, SawHasEvenHarmonicsAndSquareHasNone)
{
    // Indexed by wave number, 0 for the saw and 1 for the square: the second and third harmonics,
    // each over the fundamental of the same render.
    double ratio2[2] {}, ratio3[2] {};
    for (int wave : { 0, 1 })
    {
        Host h;
        h.cleanTone (wave);
        h.render (h.samples (0.8), heldNote (33));
        const size_t from = (size_t) h.samples (0.2), to = h.size();
        const double h1 = nolvtest::harmonicMagnitude (h.left, from, to, h.sampleRate, 55.0);
        ratio2[wave] = nolvtest::harmonicMagnitude (h.left, from, to, h.sampleRate, 110.0) / h1;
        ratio3[wave] = nolvtest::harmonicMagnitude (h.left, from, to, h.sampleRate, 165.0) / h1;
    }
    // The saw's 1/n series and the square's odd-only series; the filter and saturator colour the
    // exact ratios a little, so the bounds leave room for that.
    EXPECT_GT (ratio2[0], 0.35);
    EXPECT_NEAR (ratio3[0], 1.0 / 3.0, 0.08);
    EXPECT_LT (ratio2[1], 0.02);
    EXPECT_NEAR (ratio3[1], 1.0 / 3.0, 0.08);
}

TEST (VoiceWaves, OscMixChangesNothing)
{
    std::vector<float> out[2];
    for (int k = 0; k < 2; ++k)
    {
        Host h;
        h.quiet();
        h.set ("oscMix", k == 0 ? 0.0f : 1.0f);
        h.render (h.samples (0.2), heldNote (36));
        out[k] = h.left;
    }
    // Every sample must match exactly, so this also needs two new hosts given the same note to
    // render identically.
    EXPECT_EQ (out[0], out[1]);
}

//==============================================================================
// Glide.

TEST (VoiceGlide, LegatoNotesGlideInEqualRatiosAndDetachedNotesJump)
{
    Host h;
    h.cleanTone (nolvdsp::waveSine);
    h.set ("glide", 0.2f);   // 0.1 s
    auto& p = h.p();

    juce::MidiBuffer m = heldNote (33);
    const int second = h.samples (0.2);
    nolvtest::noteOn (m, second, 45);
    // Both notes are held, which makes the second one legato. The 2400 samples after its start
    // cover glide positions 0 to 2399, hence the exponent 2399 / 4800 below and a pitch near 77.8
    // Hz.
    h.render (second + 2400, m);
    EXPECT_NEAR (nolvtest::voiceProbeOf (p).glideLength(), 4800.0, 1e-3);
    // Half-way in time is half-way in pitch: the geometric mean of 55 and 110 Hz.
    EXPECT_NEAR (NolvEngineAccess::voiceNow (nolvtest::engine (p)).voiceBaseFreq, 55.0 * std::pow (2.0, 2399.0 / 4800.0), 0.05);

    // A third note interrupts the glide and starts from the pitch sounding now.
    const float sounding = nolvtest::voiceProbeOf (p).glideStart() * std::pow (nolvtest::voiceProbeOf (p).glideTarget() / nolvtest::voiceProbeOf (p).glideStart(), (float) (nolvtest::voiceProbeOf (p).glidePos() / nolvtest::voiceProbeOf (p).glideLength()));
    juce::MidiBuffer third;
    // Notes 33 and 45 are still down, so this one is legato too and must glide from the pitch
    // worked out above, not from either key's own pitch.
    nolvtest::noteOn (third, 0, 40);
    h.render (h.samples (0.3), third);
    EXPECT_NEAR (nolvtest::voiceProbeOf (p).glideStart(), sounding, 0.01);
    // The output grows from render to render, so the window is counted back from its end. It opens
    // 0.15 s after the third note, when the glide of 0.1 s is over.
    const double f = nolvtest::zeroCrossingFrequency (h.left, h.size() - (size_t) h.samples (0.15), h.size(), h.sampleRate);
    EXPECT_NEAR (f, 82.4069, 82.4069 * 0.005);

    // After a release the next note never glides.
    juce::MidiBuffer detached;
    // All three keys must be released: one still held would make the next note legato.
    nolvtest::noteOff (detached, 0, 33);
    nolvtest::noteOff (detached, 0, 45);
    nolvtest::noteOff (detached, 0, 40);
    nolvtest::noteOn (detached, 1000, 57);
    h.render (1100, detached);
    // A length of zero is how the voice shows that it jumped; the frequency below must then be
    // note 57's, 220 Hz, after only 100 samples.
    EXPECT_EQ (nolvtest::voiceProbeOf (p).glideLength(), 0.0);
    EXPECT_NEAR (NolvEngineAccess::voiceNow (nolvtest::engine (p)).voiceBaseFreq, 220.0f, 0.01f);
}

TEST (VoiceGlide, GlideAtOrBelowOnePercentJumps)
{
    Host h;
    h.cleanTone (nolvdsp::waveSine);
    h.set ("glide", 0.01f);
    juce::MidiBuffer m = heldNote (33);
    nolvtest::noteOn (m, 1000, 45);
    // Only one sample of the second note is rendered, so a glide of any audible length would still
    // be near 55 Hz.
    h.render (1001, m);
    EXPECT_EQ (nolvtest::voiceProbeOf (h.p()).glideLength(), 0.0);
    EXPECT_NEAR (NolvEngineAccess::voiceNow (nolvtest::engine (h.p())).voiceBaseFreq, 110.0f, 0.01f);
}

//==============================================================================
// Unison.

TEST (VoiceUnison, CopiesSpreadEvenlyAndFadeInAndOut)
{
    Host h;
    h.cleanTone (nolvdsp::waveSine);
    h.set ("unisonDetune", 1.0f);
    auto& p = h.p();
    h.render (h.blockSize, heldNote (69));
    EXPECT_EQ (nolvtest::voiceProbeOf (p).unisonRenderCount(), 1);

    h.set ("unisonVoices", 3.0f);
    // The copies are added under a held note, so this wait lets their gain, spread and width ramps
    // reach the values read below.
    h.render (h.samples (0.05));
    EXPECT_EQ (nolvtest::voiceProbeOf (p).unisonRenderCount(), 3);
    // Spread times width is the detune of a copy: with a width of 0.04 the copies play at 0.96, 1
    // and 1.04 times the note, that is 422.4, 440 and 457.6 Hz.
    const float spreads[3] = { -1.0f, 0.0f, 1.0f };
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ (nolvtest::voiceProbeOf (p).unisonSpread()[(size_t) k].getCurrentValue(), spreads[k]);
        EXPECT_FLOAT_EQ (nolvtest::voiceProbeOf (p).unisonGain()[(size_t) k].getCurrentValue(), 1.0f);
    }
    EXPECT_FLOAT_EQ (nolvtest::voiceProbeOf (p).unisonWidth().getCurrentValue(), 0.04f);

    // Heard: three tones at 4 % below, on and 4 % above the note, nothing in between.
    h.clearOutput();
    // With the earlier output cleared, the measurement from sample 0 holds only the settled copies
    // and none of the fade-in.
    h.render (h.samples (0.5));
    auto mag = [&] (double f) { return nolvtest::harmonicMagnitude (h.left, 0, h.size(), h.sampleRate, f); };
    const double centre = mag (440.0);
    EXPECT_GT (mag (440.0 * 0.96), centre * 0.7);
    EXPECT_GT (mag (440.0 * 1.04), centre * 0.7);
    EXPECT_LT (mag (431.0), centre * 0.1);

    // Back to one copy: the others fade out over the gain ramp, then stop being computed.
    h.set ("unisonVoices", 1.0f);
    // One block is too short for the fade, so all three copies must still be computed; dropping
    // them at once would cut the sound off with a click.
    h.render (h.blockSize);
    EXPECT_EQ (nolvtest::voiceProbeOf (p).unisonRenderCount(), 3);
    h.render (h.samples (0.03));
    EXPECT_EQ (nolvtest::voiceProbeOf (p).unisonRenderCount(), 1);
    // The copy that stays was the lowest of the three, so its spread must come back from -1 to 0,
    // or a single voice would play flat.
    EXPECT_FLOAT_EQ (nolvtest::voiceProbeOf (p).unisonSpread()[0].getCurrentValue(), 0.0f);
}

TEST (VoiceUnison, DriftWandersAroundTheNoteWithoutMovingIt)
{
    Host h;
    h.cleanTone (nolvdsp::waveSine);
    h.set ("unisonVoices", 8.0f);
    auto& p = h.p();
    h.render (h.samples (0.2), heldNote (45));

    float first[8] {};
    for (int round = 0; round < 2; ++round)
    {
        double weightedCents = 0.0, maxCents = 0.0;
        for (size_t k = 0; k < 8; ++k)
        {
            // The drift is a frequency ratio, turned into cents here: 1.001 would be about 1.7
            // cents. The ramp's target is read, not its momentary value.
            const double cents = 1200.0 * std::log2 (nolvtest::voiceProbeOf (p).unisonDrift()[k].getTargetValue());
            weightedCents += cents;
            maxCents = std::max (maxCents, std::abs (cents));
            if (round == 0)
                first[k] = nolvtest::voiceProbeOf (p).unisonDrift()[k].getTargetValue();
        }
        EXPECT_NEAR (weightedCents / 8.0, 0.0, 0.01);   // the mean stays on the note
        // The lower bound shows that there is drift at all, since eight copies standing still
        // would meet the mean check above.
        EXPECT_GT (maxCents, 0.1);
        EXPECT_LT (maxCents, 3.5);
        h.render (h.samples (1.0));
    }
    // It moves slowly over time.
    bool moved = false;
    // Both rounds end with a render of one second, so this compares targets two seconds apart. One
    // copy that moved is enough.
    for (size_t k = 0; k < 8; ++k)
        moved = moved || std::abs (nolvtest::voiceProbeOf (p).unisonDrift()[k].getTargetValue() - first[k]) > 1e-6f;
    EXPECT_TRUE (moved);
}

//==============================================================================
// Phase reset: a note from silence starts every oscillator at the same place, so repeated notes
// sound identical; without the reset they start wherever the oscillators were.

TEST (VoicePhaseReset, NotesFromSilenceStartIdenticallyOnlyWithTheReset)
{
    // The oscillators run on through silence; the pre-filter signal of each sample is recorded
    // with one-sample blocks.
    for (bool reset : { true, false })
    {
        Host h (48000.0, 1);
        h.quiet();
        h.set ("subPhaseReset", reset ? 1.0f : 0.0f);
        h.set ("release", 0.01f);
        // The gap of 0.15 s is far longer than the release of 0.01 s, so the second note starts
        // from silence.
        const int length = h.samples (0.1), gap = h.samples (0.15);
        juce::MidiBuffer m;
        nolvtest::noteOn (m, 0, 38, 110);
        nolvtest::noteOff (m, length, 38);
        nolvtest::noteOn (m, length + gap, 38, 110);
        std::vector<float> pre;
        h.render (2 * length + gap + 1, m, [&] (int) { pre.push_back (NolvEngineAccess::voiceNow (nolvtest::engine (h.p())).voicePreFilter); });

        double maxDiff = 0.0, level = 0.0;
        // Compares the first 50 ms of both notes, the second lying length + gap = 12000 samples
        // later.
        for (int i = 1; i <= h.samples (0.05); ++i)
        {
            maxDiff = std::max (maxDiff, (double) std::abs (pre[(size_t) i] - pre[(size_t) (i + length + gap)]));
            level = std::max (level, (double) std::abs (pre[(size_t) i]));
        }
        // The bounds below are relative to this level, so a silent signal must stop the test here.
        ASSERT_GT (level, 0.1);
        if (reset)
            EXPECT_LT (maxDiff, 1e-4 * level);
        else
            EXPECT_GT (maxDiff, 0.05 * level);
    }
}

TEST (VoicePhaseReset, CopyZeroStartsAtHalfAndTheSubAtZero)
{
    Host h;
    h.quiet();
    // Lets the engine run a little first, so that the start phases below come from the note's
    // reset and not from a new voice's initial state.
    h.render (100);
    h.render (1, heldNote (33));
    auto& p = h.p();
    const double inc = 55.0 / h.sampleRate;
    // One sample has been rendered, so each phase reads its start value plus one increment, here
    // 55 / 48000. The second oscillator's increment is 1.004 times that, and the sub, an octave
    // lower, moves by half of it.
    EXPECT_NEAR (nolvtest::voiceProbeOf (p).unison().phase[0][0], 0.5 + inc, 1e-7);
    EXPECT_NEAR (nolvtest::voiceProbeOf (p).unison().phase[1][0], 0.5 + inc * 1.004, 1e-7);   // default detune 0.2
    EXPECT_NEAR (nolvtest::voiceProbeOf (p).subPhase(), inc * 0.5, 1e-7);
    EXPECT_NEAR (nolvtest::voiceProbeOf (p).unison().phase[0][1], 0.1180339887, 1e-7);        // not rendered: one copy
}

//==============================================================================
// LFO tempo sync.

TEST (VoiceLfo, SyncedLfoLocksToTheHostPositionAt120Bpm)
{
    Host h;
    h.quiet();
    h.set ("lfoSync", 1.0f);
    h.set ("lfoDiv", 16.0f);   // a quarter note: 2 Hz at 120 BPM
    h.playHead.playing = true;
    h.playHead.ppq = 10.25;
    auto& p = h.p();

    // One cycle lasts a quarter note, so the expected phase is the fractional part of the
    // position: 10.25 gives 0.25. The position is read anew at each call.
    auto expectedPhase = [&] { double x = h.playHead.ppq; return x - std::floor (x); };
    // Wraps the difference into -0.5 to 0.5, since phases 0.99 and 0.01 are close neighbours: 0.98
    // becomes -0.02.
    auto phaseError = [&] { double d = nolvtest::voiceProbeOf (p).lfo().phase() - expectedPhase(); return d - std::floor (d + 0.5); };

    h.render (h.blockSize);   // first block: set outright
    EXPECT_NEAR (phaseError(), 0.0, 1e-9);
    h.render (h.samples (1.0));
    EXPECT_NEAR (phaseError(), 0.0, 1e-6);

    // The host relocates: the phase glides onto the new grid, its error falling by e every 25 ms.
    h.playHead.ppq += 0.2;
    // 1200 samples are 25 ms, one time constant, so the error should be 0.2 / e, about 0.074. It
    // is negative because the phase lags behind the position that jumped ahead.
    h.render (1200);
    EXPECT_NEAR (phaseError(), -0.2 * std::exp (-1.0), 0.004);
    h.render (h.samples (0.4));
    EXPECT_NEAR (phaseError(), 0.0, 1e-4);
}

TEST (VoiceLfo, SyncedLfoRunsFreeAtTheSyncedRateWhenTheHostIsStopped)
{
    // At 120 BPM a quarter lasts 0.5 s. Division 16 is a quarter, 2 cycles a second; division 10
    // is a bar, so its rate depends on the metre: 2 s in four gives 0.5, 1.5 s in three gives 2/3.
    struct Case { int div; int numerator; double cyclesPerSecond; };
    for (const auto c : { Case { 16, 4, 2.0 }, Case { 10, 4, 0.5 }, Case { 10, 3, 2.0 / 3.0 }, Case { 22, 4, 8.0 } })
    {
        Host h;
        h.quiet();
        // Nothing plays, so the voice would fall asleep with its LFO where it stands: the rate is
        // that of a voice kept running.
        NolvEngineAccess::sleepWhenSilent (nolvtest::engine (h.p()), false);
        h.set ("lfoSync", 1.0f);
        h.set ("lfoDiv", (float) c.div);
        h.playHead.numerator = c.numerator;
        h.render (h.samples (0.1));
        const double before = nolvtest::voiceProbeOf (h.p()).lfo().phase();
        h.render (h.samples (0.1));
        double advanced = nolvtest::voiceProbeOf (h.p()).lfo().phase() - before;
        // Undoes a wrap between the two readings: from 0.9 to 0.1 is -0.8, which becomes the 0.2
        // really covered.
        advanced -= std::floor (advanced);
        const double expected = std::fmod (c.cyclesPerSecond * 0.1, 1.0);
        EXPECT_NEAR (advanced, expected, 1e-6) << "division " << c.div;
    }
}

// The block's sync switch and division come from the block record taken at the block's start,
// like every other value of the block, not from the values a host may have moved since.
TEST (VoiceLfo, TempoSyncTakesTheBlockRecordNotLaterValues)
{
    struct Case { float syncInRecord, divInRecord, syncLater, divLater; bool synced; double periodQuarters; };
    for (const auto c : { Case { 0.0f, 16.0f, 1.0f, 10.0f, false, 0.0 },     // switched on after the record
                          Case { 1.0f, 16.0f, 1.0f, 10.0f, true, 1.0 },      // a quarter, then a bar
                          Case { 1.0f, 10.0f, 0.0f, 16.0f, true, 4.0 } })    // a bar, then switched off
    {
        Host h;
        h.quiet();
        h.set ("lfoSync", c.syncInRecord);
        h.set ("lfoDiv", c.divInRecord);
        h.render (h.blockSize);
        // The record is taken here, before the parameters move. The voice is then called directly
        // with it, so a read of the live values instead would show the later switch or division.
        const auto record = nolvprocessor::BlockParams::of (NolvEngineAccess::params (h.p()));
        h.set ("lfoSync", c.syncLater);
        h.set ("lfoDiv", c.divLater);

        nolvprocessor::BlockTransport transport;
        transport.numSamples = h.blockSize;
        nolvtest::voiceOf (h.p()).lfoTempoSync (record, transport);
        const auto& lfo = nolvtest::voiceProbeOf (h.p()).lfo();
        EXPECT_EQ (lfo.synced(), c.synced) << "sync " << c.syncInRecord << " division " << c.divInRecord;
        // The period is compared only while synced; the first case's 0.0 is not used.
        if (c.synced)
        {
            EXPECT_DOUBLE_EQ (lfo.periodQuarters(), c.periodQuarters) << "division " << c.divInRecord;
        }
    }
}

TEST (VoiceLfo, SquareLfoToPitchStepsOneSemitone)
{
    Host h;
    h.cleanTone (nolvdsp::waveSine);
    h.set ("lfoShape", 3.0f);
    h.set ("lfoDest", 1.0f);
    h.set ("lfoDepth", 1.0f);
    h.set ("lfoRate", 1.0f);
    // One second is one full cycle at this rate, so the two windows below lie inside its halves.
    // Note 45 should sound near 116.5 Hz in the first and 103.8 Hz in the second.
    h.render (h.samples (1.0), heldNote (45));
    // First half of the cycle up a semitone, second half down one (away from the edges).
    const double up = nolvtest::zeroCrossingFrequency (h.left, (size_t) h.samples (0.1), (size_t) h.samples (0.4), h.sampleRate);
    const double down = nolvtest::zeroCrossingFrequency (h.left, (size_t) h.samples (0.6), (size_t) h.samples (0.9), h.sampleRate);
    EXPECT_NEAR (semitones (up / 110.0), 1.0, 0.02);
    EXPECT_NEAR (semitones (down / 110.0), -1.0, 0.02);
}

//==============================================================================
// Velocity.

TEST (VoiceVelocity, VelocityGainFollowsVelocityAndAmount)
{
    // The gain is 0.85 * (1 + amount * (velocity / 127 - 1)). An amount of 0 ignores velocity, and
    // 1 makes the gain proportional to it. Velocity 1 at amount 0.5 gives 0.85 * 0.504, about
    // 0.428.
    struct Case { int velocity; float amount; float gain; };
    const Case cases[] = {
        { 127, 0.5f, 0.85f },
        { 127, 1.0f, 0.85f },
        { 64, 0.0f, 0.85f },
        { 64, 1.0f, 0.85f * 64.0f / 127.0f },
        { 1, 0.5f, 0.85f * (1.0f + 0.5f * (1.0f / 127.0f - 1.0f)) },
    };
    for (const auto& c : cases)
    {
        Host h;
        h.quiet();
        h.set ("velAmt", c.amount);
        h.render (10, heldNote (40, c.velocity));
        EXPECT_NEAR (nolvtest::voiceProbeOf (h.p()).velocityGain(), c.gain, 1e-6) << "velocity " << c.velocity << " amount " << c.amount;
    }

    // Velocity 0 (only possible from the keyboard queue) with full amount gives no level at all.
    Host h;
    h.quiet();
    h.set ("velAmt", 1.0f);
    // In MIDI a note-on with velocity 0 means note-off, so this path is the one that can start
    // such a note. The voice must still take note 40, and simply give it no level.
    h.p().pushUiNote (40, 0, true, false);
    h.render (h.blockSize);
    EXPECT_EQ (nolvtest::voiceProbeOf (h.p()).voiceNote(), 40);
    EXPECT_EQ (nolvtest::voiceProbeOf (h.p()).velocityGain(), 0.0f);
    EXPECT_LT (nolvtest::peak (h.left, 0, h.size()), 1e-6);
}

TEST (VoiceVelocity, HalfVelocityIsHalfTheLevelAtFullAmount)
{
    double level[2] {};
    const int velocities[2] = { 127, 64 };
    for (int k = 0; k < 2; ++k)
    {
        Host h;
        h.cleanTone (0);
        h.set ("velAmt", 1.0f);
        h.render (h.samples (0.4), heldNote (40, velocities[k]));
        level[k] = nolvtest::rms (h.left, (size_t) h.samples (0.2), h.size());
    }
    // 64 / 127 is about 0.504. The ratio holds at the output only if nothing after the velocity
    // gain bends the level noticeably.
    EXPECT_NEAR (level[1] / level[0], 64.0 / 127.0, 0.01);
}

//==============================================================================
// Pan and output.

TEST (VoiceOutput, PanHardLeftPutsTheVoiceOnTheLeft)
{
    // A high tone, so that the output stage's bass-mono filter leaves the stereo image alone.
    Host h;
    h.cleanTone (nolvdsp::waveSine);
    h.set ("pan", -1.0f);
    h.render (h.samples (0.2), heldNote (93));
    const double l = nolvtest::rms (h.left, (size_t) h.samples (0.1), h.size());
    // Gives the comparison below a real signal to measure against; with silence on both sides it
    // would say nothing about pan.
    EXPECT_GT (l, 0.01);
    // Only the output stage's bass-mono high-pass, with its phase shift, leaks a little across.
    EXPECT_LT (nolvtest::rms (h.right, (size_t) h.samples (0.1), h.size()), 0.05 * l);
}

TEST (VoiceOutput, CentredVoiceIsEqualOnBothChannels)
{
    Host h;
    h.quiet();
    h.render (h.samples (0.2), heldNote (40));
    // Checks every 97th sample, 99 of the 9600 in 0.2 s, starting with the attack.
    for (size_t i = 0; i < h.size(); i += 97)
        EXPECT_NEAR (h.left[i], h.right[i], 1e-6);
}
