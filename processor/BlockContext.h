#pragma once
// Values the block frame reads once per block and hands to the render stages.

// Plain (denormalised) parameter values of one block, named by parameter ID. Integer choices are
// still floats here: stages truncate toward zero; switches count as on above 0.5.
struct BlockParams
{
    // Intake 1, read before the play head.
    float osc1Wave = 0;
    float osc2Wave = 0;
    float oscMix = 0;
    float pulseWidth = 0;
    float pulseWidth2 = 0;
    float octave = 0;
    float octave2 = 0;
    float coarse1 = 0;
    float coarse = 0;
    float detune1 = 0;
    float detune = 0;
    float level1 = 0;
    float level2 = 0;
    float sub = 0;
    float noise = 0;
    float unisonVoices = 0;
    float unisonDetune = 0;
    float cutoff = 0;
    float resonance = 0;
    float filterEnvAmt = 0;
    float filterLP = 0;
    float filterSlope = 0;
    float glide = 0;
    float lfoRate = 0;
    float lfoDepth = 0;
    float lfoShape = 0;
    float lfoDest = 0;
    float modwheelDest = 0;
    float modwheelAmt = 0;
    float drive = 0;
    float satMix = 0;
    float compThr = 0;
    float compRatio = 0;
    float compAtk = 0;
    float compRel = 0;
    float compMakeup = 0;
    float reverb = 0;
    float reverbSize = 0;
    float reverbDamp = 0;
    float delayTime = 0;
    float delayFb = 0;
    float delayMix = 0;
    float delayPingPong = 0;
    float chorusRate = 0;
    float chorusDepth = 0;
    float chorusFb = 0;
    float chorusMix = 0;
    float distDrive = 0;
    float distTone = 0;
    float distMix = 0;
    // Read through the cached raw-value pointers.
    float reverbLowCut = 0;
    float reverbHighCut = 0;
    float reverbPreDelay = 0;
    float reverbBassMono = 0;
    float delayLowCut = 0;
    float delayHighCut = 0;
    float delaySync = 0;
    float delayDiv = 0;
    float delayBassMono = 0;
    float chorusBassMono = 0;
    float distOut = 0;
    float compMix = 0;
    float delayOn = 0;
    float chorusOn = 0;
    float distOn = 0;
    float reverbOn = 0;
    float compOn = 0;
    float output = 0;
    float pan = 0;
    float attack = 0;
    float decay = 0;
    float sustain = 0;
    float release = 0;
    float velAmt = 0;
    float arpPattern = 0;
    float arpRate = 0;
    float arpOctaves = 0;
    float arpGate = 0;
    float arpSwing = 0;
    float arpLatch = 0;
    float clipOn = 0;
    // Intake 2, read after the clip transport.
    float subPhaseReset = 0;
    float satMode = 0;
    float subWave = 0;
    float subOct = 0;
    float subOn = 0;
    float ampAtkCrv = 0;
    float ampDecCrv = 0;
    float ampRelCrv = 0;
    float fAttack = 0;
    float fDecay = 0;
    float fSustain = 0;
    float fRelease = 0;
    float filtAtkCrv = 0;
    float filtDecCrv = 0;
    float filtRelCrv = 0;
    float filterBassComp = 0;
    float filterBody = 0;
    float haloAmount = 0;
    float haloRes = 0;
    float haloTone = 0;
    float haloWidth = 0;
    float haloOn = 0;
    float haloModLfo = 0;
    float haloModFilter = 0;
    float haloModEnv = 0;
    float haloPitch = 0;
    float haloBloom = 0;
};

// Host positions are kept within these many quarter notes of zero (about 58 days at 120 BPM) and
// bar lengths within a 1/16 to a 64/4 bar: the clip and LFO clocks turn positions into integer
// bar and tick counts, which must not overflow whatever a host reports.
inline constexpr double kMaxHostQuarters = 1.0e7;
inline constexpr double kMinBarQuarters = 0.0625, kMaxBarQuarters = 64.0;

inline double clampQuarters (double q) noexcept
{
    return q < -kMaxHostQuarters ? -kMaxHostQuarters : (q > kMaxHostQuarters ? kMaxHostQuarters : q);
}

// The host's transport as seen by this block.
struct BlockTransport
{
    double bpm = 120.0;            // hostBpm after this block's play-head read
    double ppqPosition = 0.0;      // quarter notes
    bool hasPpqPosition = false;
    double ppqLastBarStart = 0.0;
    bool hasLastBarStart = false;
    bool playing = false;
    bool looping = false;
    double loopStart = 0.0, loopEnd = 0.0;
    double barLengthQuarters = 4.0;
    double samplesPerQuarter = 22050.0; // 60 / max(1, bpm) * sampleRate
    int numSamples = 0;
};
