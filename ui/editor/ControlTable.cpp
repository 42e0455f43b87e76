// The editor's knobs and faders: one table row per control (caption, parameter, value format, LFO
// flag, fader or knob, panel look), in the order they are set up.
#include "ui/editor/ControlTable.h"

namespace nolvui::editor
{
using F = ControlTable::Fmt;
using P = nolvparams::ParamId;
using R = ControlTable::PanelRole;

// Saying constexpr here, where the header says only const, lets the duplicate check below read the
// rows during compilation. The bound is fixed at 79: an extra row does not compile, but a missing
// one is filled with zeros, giving a null caption and the look large, since large is 0 and none is
// -1. Captions repeat (MIX, and LFO RATE for both lfoRate and lfoDiv), so only the parameter
// identifies a row. The fader rows use just Time and Percent, which faderText passes on to
// knobText; a format such as Semitones would show two decimals there.
constexpr ControlTable::ControlRow ControlTable::kControlTable[ControlTable::kNumControls] = {
    // caption     parameter           format        lfo    fader  panel look
    { "WAVE",      P::osc1Wave,        F::OscWave,   false, false, R::standard },   //  1
    { "OCT",       P::octave,          F::Octave,    false, false, R::standard },
    { "COARSE",    P::coarse1,         F::Semitones, false, false, R::standard },
    { "DETUNE",    P::detune1,         F::Cents,     false, false, R::standard },
    { "PW",        P::pulseWidth,      F::Percent,   false, false, R::standard },   //  5
    { "LEVEL",     P::level1,          F::Percent,   false, false, R::standard },
    { "WAVE",      P::osc2Wave,        F::OscWave,   false, false, R::standard },
    { "OCT",       P::octave2,         F::Octave,    false, false, R::standard },
    { "COARSE",    P::coarse,          F::Semitones, false, false, R::standard },
    { "DETUNE",    P::detune,          F::Cents,     false, false, R::standard },   // 10
    { "PW",        P::pulseWidth2,     F::Percent,   false, false, R::standard },
    { "LEVEL",     P::level2,          F::Percent,   false, false, R::standard },
    { "SUB",       P::sub,             F::Percent,   false, false, R::standard },
    { "SUB OCT",   P::subOct,          F::Octave,    false, false, R::standard },
    { "SUB WV",    P::subWave,         F::SubWave,   false, false, R::standard },   // 15
    { "NOISE",     P::noise,           F::Percent,   false, false, R::standard },
    { "VOICES",    P::unisonVoices,    F::Voices,    false, false, R::standard },
    { "SPREAD",    P::unisonDetune,    F::Percent,   false, false, R::standard },
    { "CUTOFF",    P::cutoff,          F::Hz,        false, false, R::large    },
    { "RESO",      P::resonance,       F::Q,         false, false, R::standard },   // 20
    { "ENV AMT",   P::filterEnvAmt,    F::Percent,   false, false, R::standard },
    { "BODY",      P::filterBody,      F::Percent,   false, false, R::standard },
    { "AMOUNT",    P::haloAmount,      F::Percent,   false, false, R::large    },
    { "BLOOM",     P::haloBloom,       F::Time,      false, false, R::standard },
    { "RING",      P::haloRes,         F::Percent,   false, false, R::standard },   // 25
    { "TONE",      P::haloTone,        F::Percent,   false, false, R::standard },
    { "WIDTH",     P::haloWidth,       F::Percent,   false, false, R::standard },
    { "PITCH",     P::haloPitch,       F::Semitones, false, false, R::standard },
    { "GLIDE",     P::glide,           F::Percent,   false, false, R::small    },
    { "LFO RATE",  P::lfoRate,         F::Hz,        true,  false, R::small    },   // 30
    { "LFO DEPTH", P::lfoDepth,        F::Percent,   true,  false, R::small    },
    { "LFO SHAPE", P::lfoShape,        F::LfoShape,  true,  false, R::small    },
    { "LFO DEST",  P::lfoDest,         F::LfoDest,   true,  false, R::small    },
    { "LFO RATE",  P::lfoDiv,          F::LfoDiv,    true,  false, R::small    },
    { "MW DEST",   P::modwheelDest,    F::WheelDest, false, false, R::small    },   // 35
    { "MW AMT",    P::modwheelAmt,     F::Percent,   false, false, R::small    },
    { "DRIVE",     P::drive,           F::Percent,   false, false, R::standard },
    { "MIX",       P::satMix,          F::Percent,   false, false, R::standard },
    { "MODE",      P::satMode,         F::SatMode,   false, false, R::small    },
    { "THRESH",    P::compThr,         F::Decibels,  false, false, R::none     },   // 40
    { "RATIO",     P::compRatio,       F::Ratio,     false, false, R::none     },
    { "ATK",       P::compAtk,         F::Time,      false, false, R::none     },
    { "REL",       P::compRel,         F::Time,      false, false, R::none     },
    { "MAKEUP",    P::compMakeup,      F::Decibels,  false, false, R::none     },
    { "MIX",       P::reverb,          F::Percent,   false, false, R::none     },   // 45
    { "SIZE",      P::reverbSize,      F::Percent,   false, false, R::none     },
    { "DAMP",      P::reverbDamp,      F::Percent,   false, false, R::none     },
    { "TIME",      P::delayTime,       F::Time,      false, false, R::none     },
    { "FB",        P::delayFb,         F::Percent,   false, false, R::none     },
    { "MIX",       P::delayMix,        F::Percent,   false, false, R::none     },   // 50
    { "RATE",      P::chorusRate,      F::Hz,        false, false, R::none     },
    { "DEPTH",     P::chorusDepth,     F::Percent,   false, false, R::none     },
    { "FB",        P::chorusFb,        F::Percent,   false, false, R::none     },
    { "MIX",       P::chorusMix,       F::Percent,   false, false, R::none     },
    { "DRIVE",     P::distDrive,       F::Percent,   false, false, R::none     },   // 55
    { "TONE",      P::distTone,        F::Percent,   false, false, R::none     },
    { "MIX",       P::distMix,         F::Percent,   false, false, R::none     },
    { "PRE DLY",   P::reverbPreDelay,  F::Time,      false, false, R::none     },
    { "LO CUT",    P::reverbLowCut,    F::LowCut,    false, false, R::none     },
    { "HI CUT",    P::reverbHighCut,   F::HighCut,   false, false, R::none     },   // 60
    { "BASS MONO", P::reverbBassMono,  F::LowCut,    false, false, R::none     },
    { "DIV",       P::delayDiv,        F::DelayDiv,  false, false, R::none     },
    { "LO CUT",    P::delayLowCut,     F::LowCut,    false, false, R::none     },
    { "HI CUT",    P::delayHighCut,    F::HighCut,   false, false, R::none     },
    { "BASS MONO", P::delayBassMono,   F::LowCut,    false, false, R::none     },   // 65
    { "BASS MONO", P::chorusBassMono,  F::LowCut,    false, false, R::none     },
    { "OUTPUT",    P::distOut,         F::Decibels,  false, false, R::none     },
    { "MIX",       P::compMix,         F::Percent,   false, false, R::none     },
    { "A",         P::attack,          F::Time,      false, true,  R::none     },
    { "D",         P::decay,           F::Time,      false, true,  R::none     },   // 70
    { "S",         P::sustain,         F::Percent,   false, true,  R::none     },
    { "R",         P::release,         F::Time,      false, true,  R::none     },
    { "VEL",       P::velAmt,          F::Percent,   false, true,  R::none     },
    { "A",         P::fAttack,         F::Time,      false, true,  R::none     },
    { "D",         P::fDecay,          F::Time,      false, true,  R::none     },   // 75
    { "S",         P::fSustain,        F::Percent,   false, true,  R::none     },
    { "R",         P::fRelease,        F::Time,      false, true,  R::none     },
    { "MASTER",    P::output,          F::Level,     false, false, R::large    },
    { "PAN",       P::pan,             F::Pan,       false, false, R::standard },   // 79
};

namespace
{
// A parameter bound to two controls would have two attachments fighting over it, and the lookups
// by parameter would find only the first.
constexpr bool eachParameterAtMostOnce()
{
    // One flag per parameter, not per row, since indexOf supplies the subscript. The braces start
    // every flag at false, which the first test of each parameter relies on. During compilation an
    // index outside the array is a compile error, not a stray read.
    bool seen[nolvparams::kNumParameters] {};
    for (const auto& row : ControlTable::kControlTable)
    {
        // The test has to come before the mark, or each row would find its own flag and the first
        // would already fail. If row 50 named P::reverb instead of P::delayMix, the flag set at
        // row 45 would still be true and the check would end here. Sharing the caption MIX does
        // not matter.
        if (seen[nolvparams::indexOf (row.param)])
            return false;
        // Marks stay set for the rest of the walk, so two rows for one parameter are caught
        // however far apart they stand.
        seen[nolvparams::indexOf (row.param)] = true;
    }
    // Getting here proves that no parameter repeats, not that each one has a row: flags still
    // false at the end are not looked at. A parameter may therefore be left out of the table
    // without failing the build.
    return true;
}
// Has to stand after both the table's definition and the function's body, because the compiler
// needs the two of them to work out the answer. It costs nothing at run time.
static_assert (eachParameterAtMostOnce(), "a parameter has two rows in the control table");
} // namespace

// Walks the rows from the top and stops at the first match, so P::cutoff takes 19 comparisons and
// a parameter without a row takes all 79. The pointer leads into the constant table: it stays
// valid for the life of the program, and the caller must not delete it.
const ControlTable::ControlRow* ControlTable::controlRowOf (ParamId param) noexcept
{
    // The row is taken by reference because its address is returned; a copy would be gone once the
    // function ended. The first match is also the only one, thanks to the assertion above.
    for (const auto& row : kControlTable)
        if (row.param == param)
            return &row;
    // Leaving a parameter out of the table shows up only here, at run time, so a caller has to
    // test for null before it reads the caption or format.
    return nullptr;
}
} // namespace nolvui::editor
