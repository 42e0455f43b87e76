// The editor's knobs and faders: one table row per control (caption, parameter, value format, LFO
// flag, fader or knob), in the order they are set up, and the members behind the rows.
#include "ui/editor/PluginEditor.h"
#include "ui/fx/FxPage.h"

using Editor = NolvBassSynthAudioProcessorEditor;
using F = Editor::Fmt;

// Row order matters: bindControls links kControlTable[row] to controlRefs()[row] by index alone,
// so a row added, moved or removed here needs the same change at the same place there, or a knob
// drives another parameter. The numbers at the right edge count from 1 and the array from 0:
// CUTOFF is row 19 and kControlTable[18]. Captions repeat (LFO RATE heads both lfoRate and lfoDiv,
// MIX heads satMix and reverb among others), so only the parameter ID identifies a row. Too many
// rows for kNumControls do not compile; too few leave empty rows at the end.
const Editor::ControlRow Editor::kControlTable[Editor::kNumControls] = {
    // caption        parameter          format          lfo    fader
    { "WAVE",      "osc1Wave",       F::OscWave,    false, false },   //  1
    { "OCT",       "octave",         F::Octave,     false, false },
    { "COARSE",    "coarse1",        F::Semitones,  false, false },
    { "DETUNE",    "detune1",        F::Cents,      false, false },
    { "PW",        "pulseWidth",     F::Percent,    false, false },   //  5
    { "LEVEL",     "level1",         F::Percent,    false, false },
    { "WAVE",      "osc2Wave",       F::OscWave,    false, false },
    { "OCT",       "octave2",        F::Octave,     false, false },
    { "COARSE",    "coarse",         F::Semitones,  false, false },
    { "DETUNE",    "detune",         F::Cents,      false, false },   // 10
    { "PW",        "pulseWidth2",    F::Percent,    false, false },
    { "LEVEL",     "level2",         F::Percent,    false, false },
    { "SUB",       "sub",            F::Percent,    false, false },
    { "SUB OCT",   "subOct",         F::Octave,     false, false },
    { "SUB WV",    "subWave",        F::SubWave,    false, false },   // 15
    { "NOISE",     "noise",          F::Percent,    false, false },
    { "VOICES",    "unisonVoices",   F::Voices,     false, false },
    { "SPREAD",    "unisonDetune",   F::Percent,    false, false },
    { "CUTOFF",    "cutoff",         F::Hz,         false, false },
    { "RESO",      "resonance",      F::Q,          false, false },   // 20
    { "ENV AMT",   "filterEnvAmt",   F::Percent,    false, false },
    { "BODY",      "filterBody",     F::Percent,    false, false },
    { "AMOUNT",    "haloAmount",     F::Percent,    false, false },
    { "BLOOM",     "haloBloom",      F::Time,       false, false },
    { "RING",      "haloRes",        F::Percent,    false, false },   // 25
    { "TONE",      "haloTone",       F::Percent,    false, false },
    { "WIDTH",     "haloWidth",      F::Percent,    false, false },
    { "PITCH",     "haloPitch",      F::Semitones,  false, false },
    { "GLIDE",     "glide",          F::Percent,    false, false },
    { "LFO RATE",  "lfoRate",        F::Hz,         true,  false },   // 30
    { "LFO DEPTH", "lfoDepth",       F::Percent,    true,  false },
    { "LFO SHAPE", "lfoShape",       F::LfoShape,   true,  false },
    { "LFO DEST",  "lfoDest",        F::LfoDest,    true,  false },
    { "LFO RATE",  "lfoDiv",         F::LfoDiv,     true,  false },
    { "MW DEST",   "modwheelDest",   F::WheelDest,  false, false },   // 35
    { "MW AMT",    "modwheelAmt",    F::Percent,    false, false },
    { "DRIVE",     "drive",          F::Percent,    false, false },
    { "MIX",       "satMix",         F::Percent,    false, false },
    { "MODE",      "satMode",        F::SatMode,    false, false },
    { "THRESH",    "compThr",        F::Decibels,   false, false },   // 40
    { "RATIO",     "compRatio",      F::Ratio,      false, false },
    { "ATK",       "compAtk",        F::Time,       false, false },
    { "REL",       "compRel",        F::Time,       false, false },
    { "MAKEUP",    "compMakeup",     F::Decibels,   false, false },
    { "MIX",       "reverb",         F::Percent,    false, false },   // 45
    { "SIZE",      "reverbSize",     F::Percent,    false, false },
    { "DAMP",      "reverbDamp",     F::Percent,    false, false },
    { "TIME",      "delayTime",      F::Time,       false, false },
    { "FB",        "delayFb",        F::Percent,    false, false },
    { "MIX",       "delayMix",       F::Percent,    false, false },   // 50
    { "RATE",      "chorusRate",     F::Hz,         false, false },
    { "DEPTH",     "chorusDepth",    F::Percent,    false, false },
    { "FB",        "chorusFb",       F::Percent,    false, false },
    { "MIX",       "chorusMix",      F::Percent,    false, false },
    { "DRIVE",     "distDrive",      F::Percent,    false, false },   // 55
    { "TONE",      "distTone",       F::Percent,    false, false },
    { "MIX",       "distMix",        F::Percent,    false, false },
    { "PRE DLY",   "reverbPreDelay", F::Time,       false, false },
    { "LO CUT",    "reverbLowCut",   F::LowCut,     false, false },
    { "HI CUT",    "reverbHighCut",  F::HighCut,    false, false },   // 60
    { "BASS MONO", "reverbBassMono", F::LowCut,     false, false },
    { "DIV",       "delayDiv",       F::DelayDiv,   false, false },
    { "LO CUT",    "delayLowCut",    F::LowCut,     false, false },
    { "HI CUT",    "delayHighCut",   F::HighCut,    false, false },
    { "BASS MONO", "delayBassMono",  F::LowCut,     false, false },   // 65
    { "BASS MONO", "chorusBassMono", F::LowCut,     false, false },
    { "OUTPUT",    "distOut",        F::Decibels,   false, false },
    { "MIX",       "compMix",        F::Percent,    false, false },
    { "A",         "attack",         F::Time,       false, true },
    { "D",         "decay",          F::Time,       false, true },    // 70
    { "S",         "sustain",        F::Percent,    false, true },
    { "R",         "release",        F::Time,       false, true },
    { "VEL",       "velAmt",         F::Percent,    false, true },
    { "A",         "fAttack",        F::Time,       false, true },
    { "D",         "fDecay",         F::Time,       false, true },    // 75
    { "S",         "fSustain",       F::Percent,    false, true },
    { "R",         "fRelease",       F::Time,       false, true },
    { "MASTER",    "output",         F::Level,      false, false },
    { "PAN",       "pan",            F::Pan,        false, false },   // 79
};

// Pairs each table row with the slider and caption label that stand for it, as pointers to this
// editor's own members. Nothing is created or handed over: the pointers hold as long as the editor
// lives, and the array is built anew on each call, so callers keep it in a local while they loop.
// The editor members have no index of their own; this list is what turns a row number into a
// control.
std::array<Editor::ControlRef, Editor::kNumControls> Editor::controlRefs()
{
    // Two controls to a line, read left to right in the order of kControlTable: the first line
    // covers rows 1 and 2, the tenth rows 19 and 20 (cutoff and resonance), and the pan knob
    // stands alone as row 79. The compiler checks neither the order nor a short list. A missing
    // entry would shift the ones after it and leave null pointers at the end, which bindControls
    // dereferences without a test.
    return { {
        { &osc1WaveKnob, &osc1WaveCaption },          { &octaveKnob, &octaveCaption },
        { &coarse1Knob, &coarse1Caption },            { &detune1Knob, &detune1Caption },
        { &pulseWidthKnob, &pulseWidthCaption },      { &level1Knob, &level1Caption },
        { &osc2WaveKnob, &osc2WaveCaption },          { &octave2Knob, &octave2Caption },
        { &coarseKnob, &coarseCaption },              { &detuneKnob, &detuneCaption },
        { &pulseWidth2Knob, &pulseWidth2Caption },    { &level2Knob, &level2Caption },
        { &subKnob, &subCaption },                    { &subOctKnob, &subOctCaption },
        { &subWaveKnob, &subWaveCaption },            { &noiseKnob, &noiseCaption },
        { &unisonVoicesKnob, &unisonVoicesCaption },  { &unisonDetuneKnob, &unisonDetuneCaption },
        { &cutoffKnob, &cutoffCaption },              { &resonanceKnob, &resonanceCaption },
        { &filterEnvAmtKnob, &filterEnvAmtCaption },  { &filterBodyKnob, &filterBodyCaption },
        { &haloAmountKnob, &haloAmountCaption },      { &haloBloomKnob, &haloBloomCaption },
        { &haloResKnob, &haloResCaption },            { &haloToneKnob, &haloToneCaption },
        { &haloWidthKnob, &haloWidthCaption },        { &haloPitchKnob, &haloPitchCaption },
        { &glideKnob, &glideCaption },                { &lfoRateKnob, &lfoRateCaption },
        { &lfoDepthKnob, &lfoDepthCaption },          { &lfoShapeKnob, &lfoShapeCaption },
        { &lfoDestKnob, &lfoDestCaption },            { &lfoDivKnob, &lfoDivCaption },
        { &modwheelDestKnob, &modwheelDestCaption },  { &modwheelAmtKnob, &modwheelAmtCaption },
        { &driveKnob, &driveCaption },                { &satMixKnob, &satMixCaption },
        { &satModeKnob, &satModeCaption },            { &compThrKnob, &compThrCaption },
        { &compRatioKnob, &compRatioCaption },        { &compAtkKnob, &compAtkCaption },
        { &compRelKnob, &compRelCaption },            { &compMakeupKnob, &compMakeupCaption },
        { &reverbKnob, &reverbCaption },              { &reverbSizeKnob, &reverbSizeCaption },
        { &reverbDampKnob, &reverbDampCaption },      { &delayTimeKnob, &delayTimeCaption },
        { &delayFbKnob, &delayFbCaption },            { &delayMixKnob, &delayMixCaption },
        { &chorusRateKnob, &chorusRateCaption },      { &chorusDepthKnob, &chorusDepthCaption },
        { &chorusFbKnob, &chorusFbCaption },          { &chorusMixKnob, &chorusMixCaption },
        { &distDriveKnob, &distDriveCaption },        { &distToneKnob, &distToneCaption },
        { &distMixKnob, &distMixCaption },            { &reverbPreDelayKnob, &reverbPreDelayCaption },
        { &reverbLowCutKnob, &reverbLowCutCaption },  { &reverbHighCutKnob, &reverbHighCutCaption },
        { &reverbBassMonoKnob, &reverbBassMonoCaption }, { &delayDivKnob, &delayDivCaption },
        { &delayLowCutKnob, &delayLowCutCaption },    { &delayHighCutKnob, &delayHighCutCaption },
        { &delayBassMonoKnob, &delayBassMonoCaption }, { &chorusBassMonoKnob, &chorusBassMonoCaption },
        { &distOutKnob, &distOutCaption },            { &compMixKnob, &compMixCaption },
        { &attackFader, &attackCaption },             { &decayFader, &decayCaption },
        { &sustainFader, &sustainCaption },           { &releaseFader, &releaseCaption },
        { &velAmtFader, &velAmtCaption },             { &fAttackFader, &fAttackCaption },
        { &fDecayFader, &fDecayCaption },             { &fSustainFader, &fSustainCaption },
        { &fReleaseFader, &fReleaseCaption },         { &outputKnob, &outputCaption },
        { &panKnob, &panCaption },
    } };
}

// Finds a control by its parameter ID instead of its row, for callers that know only the ID: the
// cue table looks up its knobs and captions this way, and fxUnitControls its faceplate rows. The
// comparison is by exact text, upper and lower case included, so an ID spelled differently from
// the table is simply not found.
Editor::ControlRef Editor::controlFor (const juce::String& paramID)
{
    // Built once before the search, since a call to controlRefs() inside the loop would assemble
    // all the pairs again for each row.
    const auto refs = controlRefs();
    // A linear search where the first match wins, so an ID must stand in the table once. "cutoff"
    // matches at i = 18 and returns refs[18], the cutoff knob with its caption; this relies on
    // both lists sharing one order.
    for (int i = 0; i < kNumControls; ++i)
        if (paramID == kControlTable[i].paramID)
            return refs[(size_t) i];
    // An unknown ID is answered with two null pointers, not an assertion, so a caller has to test
    // the slider or caption before using it, as updateNoEffectCues does.
    return { nullptr, nullptr };
}

// Collects the controls of one effect unit by asking fxpage for the unit's knob list and resolving
// each entry through controlFor. The place in the result is the place on the faceplate, which is
// independent of the row order in kControlTable, so a faceplate can be rearranged without touching
// the table.
std::array<Editor::ControlRef, 7> Editor::fxUnitControls (int unit)
{
    // The controls of each unit in the order of its faceplate row; the rest of the seven is empty.
    std::array<ControlRef, 7> slots {};
    // The page's list names its knobs by parameter ID only; the sliders themselves belong to the
    // editor, which is why each ID has to be resolved here.
    const auto& knobs = fxpage::knobsOf (unit);
    // Bounded by both sizes: a unit with four knobs fills slots 0 to 3 and leaves 4 to 6 null,
    // while an eighth knob in a list would be dropped without notice. Raising the limit means
    // changing the array size in the return type as well.
    for (size_t s = 0; s < slots.size() && s < knobs.size(); ++s)
        slots[s] = controlFor (knobs[s].paramID);
    // Callers must expect null sliders, past the end of the unit's list and also in the middle of
    // it if an ID there has no row in the control table.
    return slots;
}
