#pragma once
// The editor's pictures, drawn procedurally at their exact pixel sizes. Each colour picture that
// needs transparency comes with a grey mask of the same size (grey level = alpha, opaque PNG).
#include "processor/fx/FxUnits.h"
#include "tools/art/ArtKit.h"

namespace nolvart
{
struct Pair
{
    juce::Image colour; // opaque RGB
    juce::Image mask;   // opaque ARGB, equal red, green and blue
};

// An effect unit's faceplate, drawn from its description.
Pair faceplate (int unit, const Faces& faces);
// The distortion unit's knob art, the face at the description's scale: the gear-shaped large knob
// and the hexagonal small one.
Pair foundryKnob (const nolvfx::FxKnobPictures& knobs, bool main);

juce::Image panelBackground();                         // 3312 x 2480, RGB
juce::Image rearPanel (const Faces& faces);    // 1620 x 1200, RGB
juce::Image logo (const Faces& faces);         // 1500 x 1080, white with the shape in alpha
} // namespace nolvart
