#pragma once
// The effect units, one description each, in the order of their numbers. A unit's number is its
// field in the order word, its row of meters (FxOrder.h) and its row here; nothing else writes a
// unit's number or how many there are. The engine's chain lists the unit classes in the same
// order and checks it (FxChain.h); the editor's FX page builds its controls, chain rows, screens
// and faceplates from these rows; the picture tool (tools/art) draws the faceplates from them.
// Constant data, read from any thread.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "params/ParamIds.h"

namespace nolvfx
{
// The unit numbers.
enum FxUnit : int
{
    kFxDelay = 0,
    kFxChorus = 1,
    kFxDistortion = 2,
    kFxReverb = 3,
    kFxCompressor = 4,
};

// What a column of a faceplate's control row holds.
enum class FxColumnKind : uint8_t
{
    knob,
    mainKnob,       // the unit's large knob: 1.5 times the others
    firstSwitch,    // a lamp switch with its caption (the layout's first switch area)
    secondSwitch,   // the same in the second switch area
};

// One column of a faceplate's control row, left to right.
struct FxColumn
{
    nolvparams::ParamId param;
    FxColumnKind kind;
    float width;   // in layout units (a knob's is 1)
    int group;     // the control group whose caption runs under it, 0 on the left
};

// A unit's control row: its columns in order.
struct FxRow
{
    const FxColumn* columns;
    int count;
};

template <size_t N>
constexpr FxRow rowOf (const FxColumn (&columns)[N]) noexcept
{
    return { columns, (int) N };
}

// What the unit's live screen draws, and so which of its meter row's last slot it reads.
enum class FxScreen : uint8_t
{
    echoTaps,       // the echoes of one note; reads the delay time
    chorusVoices,   // two voices swept by the LFO; reads the LFO's phase
    shapingCurve,   // output against input through the shaper, with the peaks in and out
    roomDecay,      // the room's decay over time with its filters
    gainCurve,      // output against input through the compressor; reads the gain reduction
};

// Where, as fractions of the faceplate picture, its plate, display band and knob area lie.
struct FxPlate
{
    float left, top, right, bottom;   // insets of the usable plate from the picture's edges
    float displayBottom;              // lower edge of the display band, from the picture's top
    float knobsTop;                   // where the knob area starts (before a further 0.075)
    // The maker's mark printed on the plate, which knobs keep clear of: left, top, right and
    // bottom edges as fractions of the usable plate.
    float markLeft, markTop, markRight, markBottom;
};

// How the plate is lettered: its knob captions, group captions and printing.
struct FxLettering
{
    uint32_t ink;          // ARGB
    bool serif;            // captions and group captions in the serif face (else the bold sans)
    float kerning;         // the knob captions' extra kerning
    float groupKerning;    // the group captions'
    float bandOpacity;     // the shade band behind the caption row; 0 draws none
};

// Knobs drawn from pictures (fxk_<pictures>_main and _small) rather than as vectors.
struct FxKnobPictures
{
    float mainScale, smallScale;   // the face's diameter as a fraction of the picture's width
    bool artMargin;                // the art's part outside the face is kept as a fixed ring
};

// What the picture tool paints the plate with.
struct FxPlateArt
{
    int width, height;         // the picture's size in pixels
    uint32_t metal, accent;    // ARGB: the plate and the rule under the title
    float streak, grain;       // brushing, as brightness amplitudes
    bool rust;                 // rust and scale spots on the plate
};

inline constexpr int kMaxFxGroups = 4;

struct FxUnitDescription
{
    FxUnit number;
    const char* kind;       // what it does, as the chain rows and the plate print it
    const char* title;      // the faceplate's name
    const char* pictures;   // resources/fxp_<pictures>.jpg and _a.png (and its knob pictures)
    nolvparams::ParamId onSwitch;
    FxRow row;
    const char* groups[kMaxFxGroups];   // the control groups' captions, "" past the last
    FxScreen screen;
    FxPlate plate;
    FxLettering lettering;
    float screwSlots[4];    // the display recess's screws, top left to bottom right: slot angle in degrees
    int look;               // its row in the toolkit's lamp, knob and value-meter looks
    const FxKnobPictures* knobPictures;   // null: vector knobs
    // Few large knobs, centred in the knob area and kept narrower than it (else the row fills
    // the area's width from its top).
    bool centredRow;
    FxPlateArt art;
};

// The rows and the table, written with short names kept to this namespace.
namespace detail
{
using P = nolvparams::ParamId;
using K = FxColumnKind;

inline constexpr FxColumn kDelayRow[] = {
    { P::delayTime, K::mainKnob, 1.5f, 0 },  { P::delaySync, K::firstSwitch, 1.15f, 0 },
    { P::delayDiv, K::knob, 1.0f, 0 },       { P::delayFb, K::knob, 1.0f, 1 },
    { P::delayLowCut, K::knob, 1.0f, 1 },    { P::delayHighCut, K::knob, 1.0f, 1 },
    { P::delayPingPong, K::secondSwitch, 1.5f, 2 }, { P::delayBassMono, K::knob, 1.7f, 2 },
    { P::delayMix, K::knob, 1.0f, 3 },
};
inline constexpr FxColumn kChorusRow[] = {
    { P::chorusRate, K::knob, 1.0f, 0 },     { P::chorusDepth, K::mainKnob, 1.5f, 0 },
    { P::chorusFb, K::knob, 1.0f, 0 },       { P::chorusBassMono, K::knob, 1.5f, 1 },
    { P::chorusMix, K::knob, 1.0f, 2 },
};
inline constexpr FxColumn kDistortionRow[] = {
    { P::distDrive, K::mainKnob, 1.5f, 0 },  { P::distTone, K::knob, 1.0f, 0 },
    { P::distOut, K::knob, 1.0f, 1 },        { P::distMix, K::knob, 1.0f, 1 },
};
inline constexpr FxColumn kReverbRow[] = {
    { P::reverbPreDelay, K::knob, 1.0f, 0 }, { P::reverbSize, K::mainKnob, 1.5f, 0 },
    { P::reverbDamp, K::knob, 1.0f, 1 },     { P::reverbLowCut, K::knob, 1.0f, 1 },
    { P::reverbHighCut, K::knob, 1.0f, 1 },  { P::reverbBassMono, K::knob, 1.7f, 2 },
    { P::reverb, K::knob, 1.0f, 3 },
};
inline constexpr FxColumn kCompressorRow[] = {
    { P::compThr, K::mainKnob, 1.5f, 0 },    { P::compRatio, K::knob, 1.0f, 0 },
    { P::compAtk, K::knob, 1.0f, 1 },        { P::compRel, K::knob, 1.0f, 1 },
    { P::compMakeup, K::knob, 1.0f, 2 },     { P::compMix, K::knob, 1.0f, 2 },
};

inline constexpr FxKnobPictures kFoundryKnobs { 0.7962f, 0.7732f, false };

// Each entry, line by line: number, kind, title, pictures, on switch, control row; group captions,
// screen; plate (insets left, top, right, bottom, display bottom, knobs top, the maker's mark);
// lettering (ink, serif, kerning, group kerning, band), screw slots, look, knob pictures, centred
// row; plate art (width, height, metal, accent, streak, grain, rust).
inline constexpr FxUnitDescription kFxUnits[] = {
    { kFxDelay, "DELAY", "ECHO CHAMBER", "echo_chamber", P::delayOn, rowOf (kDelayRow),
      { "TIMING", "REPEATS", "STEREO", "OUT" }, FxScreen::echoTaps,
      { 0.0492f, 0.0193f, 0.0492f, 0.0834f, 0.4015f, 0.4559f, 0.94f, 0.957f, 0.982f, 0.974f },
      { 0xffeee3cb, false, 0.12f, 0.22f, 0.14f }, { 27, -52, 71, -14 }, 0, nullptr, false,
      { 1240, 827, 0xff3d4045, 0xfff2b866, 0.10f, 0.035f, false } },
    { kFxChorus, "CHORUS", "DRIFT", "drift", P::chorusOn, rowOf (kChorusRow),
      { "MODULATION", "STEREO", "OUT", "" }, FxScreen::chorusVoices,
      { 0.0618f, 0.0218f, 0.0618f, 0.0935f, 0.3871f, 0.5129f, 0.83f, 0.957f, 0.94f, 0.973f },
      { 0xff17171a, true, 0.20f, 0.30f, 0.42f }, { -33, 62, 9, 47 }, 1, nullptr, false,
      { 1052, 1240, 0xffd3d6da, 0xff4a9cf0, 0.05f, 0.02f, false } },
    { kFxDistortion, "DISTORTION", "FOUNDRY", "foundry", P::distOn, rowOf (kDistortionRow),
      { "SHAPE", "OUT", "", "" }, FxScreen::shapingCurve,
      { 0.0617f, 0.0218f, 0.0617f, 0.0839f, 0.3597f, 0.5081f, 0.878f, 0.953f, 0.966f, 0.972f },
      { 0xfff1e4c8, false, 0.26f, 0.36f, 0.0f }, { 55, -21, -68, 33 }, 2, &kFoundryKnobs, true,
      { 1184, 1240, 0xff3a2a21, 0xffffa047, 0.14f, 0.06f, true } },
    { kFxReverb, "REVERB", "CATHEDRAL", "cathedral", P::reverbOn, rowOf (kReverbRow),
      { "SPACE", "TONE", "STEREO", "OUT" }, FxScreen::roomDecay,
      { 0.0435f, 0.0245f, 0.0435f, 0.1304f, 0.3802f, 0.4649f, 0.937f, 0.93f, 0.979f, 0.948f },
      { 0xfff4ead4, true, 0.10f, 0.20f, 0.12f }, { 12, 78, -41, -59 }, 3, nullptr, false,
      { 1240, 897, 0xff6b4527, 0xff62d6a6, 0.16f, 0.04f, false } },
    { kFxCompressor, "COMPRESSOR", "ANVIL", "anvil", P::compOn, rowOf (kCompressorRow),
      { "DYNAMICS", "TIMING", "OUT", "" }, FxScreen::gainCurve,
      { 0.0387f, 0.0141f, 0.0387f, 0.1323f, 0.4016f, 0.4696f, 0.935f, 0.94f, 0.98f, 0.96f },
      { 0xfff6f4ef, false, 0.06f, 0.16f, 0.0f }, { -72, 24, 43, -8 }, 4, nullptr, false,
      { 1240, 854, 0xff1c1c1e, 0xffff4a46, 0.18f, 0.03f, false } },
};
} // namespace detail

// The descriptions, a unit's at its number.
using detail::kFxUnits;

// How many units there are: every array of units is sized by it.
inline constexpr int kNumFxUnits = (int) std::size (kFxUnits);

constexpr bool isUnitNumber (int unit) noexcept { return unit >= 0 && unit < kNumFxUnits; }
// The nearest unit number: below the first the first, above the last the last.
constexpr int clampedUnit (int unit) noexcept { return unit < 0 ? 0 : (unit >= kNumFxUnits ? kNumFxUnits - 1 : unit); }
// A unit's description; a number that is no unit's gives the nearest unit's.
constexpr const FxUnitDescription& descriptionOf (int unit) noexcept { return kFxUnits[clampedUnit (unit)]; }

constexpr bool isKnob (const FxColumn& c) noexcept { return c.kind == FxColumnKind::knob || c.kind == FxColumnKind::mainKnob; }

// The knobs of a unit's row.
constexpr int knobCount (const FxUnitDescription& d) noexcept
{
    int n = 0;
    for (int k = 0; k < d.row.count; ++k)
        n += isKnob (d.row.columns[k]) ? 1 : 0;
    return n;
}

// The most knobs one unit has, and every unit's together.
constexpr int mostKnobs() noexcept
{
    int most = 0;
    for (const auto& d : kFxUnits)
        most = knobCount (d) > most ? knobCount (d) : most;
    return most;
}
constexpr int allKnobs() noexcept
{
    int n = 0;
    for (const auto& d : kFxUnits)
        n += knobCount (d);
    return n;
}
inline constexpr int kMostFxKnobs = mostKnobs();
inline constexpr int kNumFxKnobs = allKnobs();

// The unit whose on switch or control row holds the parameter; -1 when none does.
constexpr int unitWithControl (nolvparams::ParamId param) noexcept
{
    for (const auto& d : kFxUnits)
    {
        if (d.onSwitch == param)
            return d.number;
        for (int k = 0; k < d.row.count; ++k)
            if (d.row.columns[k].param == param)
                return d.number;
    }
    return -1;
}

namespace detail
{
constexpr bool wellFormed() noexcept
{
    for (int u = 0; u < kNumFxUnits; ++u)
    {
        const auto& d = kFxUnits[u];
        if (d.number != u || d.row.count <= 0)
            return false;
        int mains = 0;
        for (int k = 0; k < d.row.count; ++k)
        {
            const auto& c = d.row.columns[k];
            mains += c.kind == FxColumnKind::mainKnob ? 1 : 0;
            if (c.group < 0 || c.group >= kMaxFxGroups || *d.groups[c.group] == '\0')
                return false;
            if (k > 0 && c.group < d.row.columns[k - 1].group)
                return false;
            // A control belongs to one unit, once.
            for (int v = 0; v < kNumFxUnits; ++v)
                for (int j = 0; j < kFxUnits[v].row.count; ++j)
                    if ((v != u || j != k) && kFxUnits[v].row.columns[j].param == c.param)
                        return false;
        }
        if (mains != 1 || unitWithControl (d.onSwitch) != u)
            return false;
    }
    return true;
}
} // namespace detail

static_assert (detail::wellFormed(),
               "each row of kFxUnits sits at its unit's number, has one large knob, its groups in order "
               "and captioned, and controls of its own");
} // namespace nolvfx
