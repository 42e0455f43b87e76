#pragma once
#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

// One entry of the processor's preset list. A factory entry carries its whole sound: a fixed set of
// base values (one per parameter it names, in that parameter's plain unit), a list of parameter
// overrides and an output trim. A user entry only names its file; its sound is read from there.
//
// The record is a plain value: the list holds copies, and copying shares the JUCE strings and file
// by reference count while deep-copying the overrides.
struct Preset
{
    juce::String name { "INIT" };
    bool isUser = false;
    juce::File file;                  // the user preset file; empty for factory entries
    std::string nativePath;           // that file's path byte for byte (a name need not be UTF-8)
    juce::String category { "Bass" };

    // Base values, named after the parameter they feed. Nothing changes them after construction,
    // so every record holds these; a loaded preset takes them where it has no override.
    int osc1Wave = 0;
    int osc2Wave = 0;
    float pulseWidth = 0.5f;
    float pulseWidth2 = 0.5f;
    int octave = 0;
    int octave2 = 0;
    int coarse1 = 0;
    int coarse = 0;
    float detune1 = 0.0f;
    float detune = 0.2f;
    float level1 = 1.0f;
    float level2 = 1.0f;
    float sub = 0.4f;
    float noise = 0.0f;
    int subOct = -1;
    int subWave = 0;
    float oscMix = 0.5f;
    float cutoff = 800.0f;
    float resonance = 4.0f;
    float filterEnvAmt = 0.35f;
    bool filterLP = true;
    int filterSlope = 1;
    float drive = 0.3f;
    float satMix = 1.0f;
    float output = 1.0f;
    int satMode = 0;
    float glide = 0.0f;
    float lfoRate = 2.0f;
    float lfoDepth = 0.0f;
    float filterBody = 1.0f;
    int lfoShape = 0;
    int lfoDest = 0;
    float attack = 0.007f;
    float decay = 0.08f;
    float sustain = 0.75f;
    float release = 0.06f;
    float fAttack = 0.004f;
    float fDecay = 0.22f;
    float fSustain = 0.0f;
    float fRelease = 0.2f;
    float ampAtkCrv = 0.0f;
    float ampDecCrv = -0.5f;
    float ampRelCrv = -0.5f;
    float filtAtkCrv = 0.0f;
    float filtDecCrv = -0.5f;
    float filtRelCrv = -0.5f;
    float reverb = 0.2f;
    float pan = 0.0f;
    float reverbSize = 0.75f;
    float reverbDamp = 0.78f;
    float delayTime = 0.3f;
    float delayFb = 0.35f;
    float delayMix = 0.0f;
    bool delayPingPong = false;
    float chorusRate = 1.2f;
    float chorusDepth = 0.4f;
    float chorusFb = 0.0f;
    float chorusMix = 0.0f;
    float distDrive = 0.4f;
    float distTone = 0.5f;
    float distMix = 0.0f;
    float velAmt = 0.5f;
    int unisonVoices = 1;
    float unisonDetune = 0.3f;
    int modwheelDest = 0;
    float modwheelAmt = 0.5f;
    float compThr = 0.0f;
    float compRatio = 4.0f;
    float compAtk = 0.01f;
    float compRel = 0.1f;
    float compMakeup = 0.0f;
    bool arpOn = false;
    int arpPattern = 0;
    int arpRate = 4;
    int arpOctaves = 1;
    float arpGate = 0.5f;
    float arpSwing = 0.0f;
    bool arpLatch = false;
    float haloAmount = 0.0f;
    float haloBloom = 0.4f;
    float haloRes = 0.5f;
    float haloTone = 0.5f;
    float haloWidth = 0.6f;
    bool haloOn = true;
    bool haloModLfo = false;
    bool haloModFilter = false;
    bool haloModEnv = false;

    // Parameter ID and plain value; the IDs point at static text and are not owned.
    std::vector<std::pair<const char*, float>> overrides;

    float trim = 1.0f;   // linear output gain that loading stores as the preset trim

    static constexpr int numBaseValues = 87;

    // Calls fn (parameterId, plainValue) for every base value, in field order (ints exactly,
    // switches as 1 or 0).
    template <typename Fn>
    void forEachBaseValue (Fn&& fn) const
    {
        const auto b = [] (bool v) { return v ? 1.0f : 0.0f; };
        fn ("osc1Wave", (float) osc1Wave);
        fn ("osc2Wave", (float) osc2Wave);
        fn ("pulseWidth", pulseWidth);
        fn ("pulseWidth2", pulseWidth2);
        fn ("octave", (float) octave);
        fn ("octave2", (float) octave2);
        fn ("coarse1", (float) coarse1);
        fn ("coarse", (float) coarse);
        fn ("detune1", detune1);
        fn ("detune", detune);
        fn ("level1", level1);
        fn ("level2", level2);
        fn ("sub", sub);
        fn ("noise", noise);
        fn ("subOct", (float) subOct);
        fn ("subWave", (float) subWave);
        fn ("oscMix", oscMix);
        fn ("cutoff", cutoff);
        fn ("resonance", resonance);
        fn ("filterEnvAmt", filterEnvAmt);
        fn ("filterLP", b (filterLP));
        fn ("filterSlope", (float) filterSlope);
        fn ("drive", drive);
        fn ("satMix", satMix);
        fn ("output", output);
        fn ("satMode", (float) satMode);
        fn ("glide", glide);
        fn ("lfoRate", lfoRate);
        fn ("lfoDepth", lfoDepth);
        fn ("filterBody", filterBody);
        fn ("lfoShape", (float) lfoShape);
        fn ("lfoDest", (float) lfoDest);
        fn ("attack", attack);
        fn ("decay", decay);
        fn ("sustain", sustain);
        fn ("release", release);
        fn ("fAttack", fAttack);
        fn ("fDecay", fDecay);
        fn ("fSustain", fSustain);
        fn ("fRelease", fRelease);
        fn ("ampAtkCrv", ampAtkCrv);
        fn ("ampDecCrv", ampDecCrv);
        fn ("ampRelCrv", ampRelCrv);
        fn ("filtAtkCrv", filtAtkCrv);
        fn ("filtDecCrv", filtDecCrv);
        fn ("filtRelCrv", filtRelCrv);
        fn ("reverb", reverb);
        fn ("pan", pan);
        fn ("reverbSize", reverbSize);
        fn ("reverbDamp", reverbDamp);
        fn ("delayTime", delayTime);
        fn ("delayFb", delayFb);
        fn ("delayMix", delayMix);
        fn ("delayPingPong", b (delayPingPong));
        fn ("chorusRate", chorusRate);
        fn ("chorusDepth", chorusDepth);
        fn ("chorusFb", chorusFb);
        fn ("chorusMix", chorusMix);
        fn ("distDrive", distDrive);
        fn ("distTone", distTone);
        fn ("distMix", distMix);
        fn ("velAmt", velAmt);
        fn ("unisonVoices", (float) unisonVoices);
        fn ("unisonDetune", unisonDetune);
        fn ("modwheelDest", (float) modwheelDest);
        fn ("modwheelAmt", modwheelAmt);
        fn ("compThr", compThr);
        fn ("compRatio", compRatio);
        fn ("compAtk", compAtk);
        fn ("compRel", compRel);
        fn ("compMakeup", compMakeup);
        fn ("arpOn", b (arpOn));
        fn ("arpPattern", (float) arpPattern);
        fn ("arpRate", (float) arpRate);
        fn ("arpOctaves", (float) arpOctaves);
        fn ("arpGate", arpGate);
        fn ("arpSwing", arpSwing);
        fn ("arpLatch", b (arpLatch));
        fn ("haloAmount", haloAmount);
        fn ("haloBloom", haloBloom);
        fn ("haloRes", haloRes);
        fn ("haloTone", haloTone);
        fn ("haloWidth", haloWidth);
        fn ("haloOn", b (haloOn));
        fn ("haloModLfo", b (haloModLfo));
        fn ("haloModFilter", b (haloModFilter));
        fn ("haloModEnv", b (haloModEnv));
    }
};
