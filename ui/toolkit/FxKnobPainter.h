#pragma once
// Machined knobs in eight materials, lit from the upper left, with grip ticks that turn with the
// knob. Angles are JUCE rotary angles: radians, 0 at 12 o'clock, clockwise. Stateless.
#include <juce_graphics/juce_graphics.h>

namespace nolvui
{
// One material: body, skirt and cap gradients, rim and pointer, and the cap's decorations.
struct KnobMaterial
{
    juce::uint32 bodyLight, bodyDark, skirtLight, skirtDark, capLight, capDark, rim, pointer;
    bool lightShadow;  // the pointer's shadow is a light line
    int ticksMain, ticksSmall;
    float tickShade;
    bool machined;     // turning rings and a radial sheen on the cap
    float glint;       // alpha of the cap's highlight
    bool insetCap;     // a black inset cap inside the body
    bool patina;       // twelve soft spots on the cap
};

// The material of row k (clamped to 0..7): 0 to 4 the effect units' looks (each unit's
// description names its own; 2 is the distortion's, whose knobs are pictures: all zero), 5 panel
// knob without ticks, 6 with ticks, 7 dark panel knob.
const KnobMaterial& knobMaterial (int k);

// A knob of the given diameter centred at centre with its pointer at angle. main picks the large
// knob's tick count (and the patina's seed); dim tints the pointer towards the cap (a control
// that has no audible effect now).
void drawFxKnob (juce::Graphics& g, juce::Point<float> centre, float diameter, float angle, int material,
                 bool main, bool dim);

// Strokes an arc (a new sub-path) with curved joints and the given end caps; nothing when the
// clip is empty.
void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float fromAngle, float toAngle,
                float thickness, juce::PathStrokeType::EndCapStyle cap);

// The 48-bit linear congruential sequence the patina spots draw from (the one POSIX drand48
// uses), with its own state so that every knob shows the same spots on every paint.
class PatinaRandom
{
public:
    explicit PatinaRandom (juce::uint64 seed) : state (seed & kMask) {}
    double next() noexcept
    {
        state = (state * 0x5DEECE66Dull + 11u) & kMask;
        return juce::jmin ((double) (state >> 16) / 4294967296.0, 0.99999988);
    }

private:
    static constexpr juce::uint64 kMask = (juce::uint64 (1) << 48) - 1;
    juce::uint64 state;
};
} // namespace nolvui
