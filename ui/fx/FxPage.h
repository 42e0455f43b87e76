#pragma once
// The FX page's rules for the effect controls the editor window owns: which knobs each unit has
// (in the order of its faceplate's control row), how each unit's captions are lettered, and where
// a unit's knobs, captions, lamp, display and switches go on its faceplate, and the chain rows on
// the panel's left. The editor builds, binds and shows the controls; these functions only place
// and letter them, from the faceplate geometry of FXPanel. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

#include "params/ParamIds.h"
#include "ui/fx/FXPanel.h"
#include "ui/fx/FXSlot.h"
#include "ui/fx/FxKnob.h"

namespace fxpage
{
// The knobs' parameters of unit 0 delay, 1 chorus, 2 distortion, 3 reverb, 4 compressor (clamped),
// at most seven, in the order of the faceplate's control row. Their captions are the editor's
// control table's.
const std::vector<nolvparams::ParamId>& knobsOf (int unit);

// The on-switch of unit 0 delay, 1 chorus, 2 distortion, 3 reverb, 4 compressor (clamped).
nolvparams::ParamId onSwitchOf (int unit);

// Each unit's captions are lettered like its faceplate: ink, face and spacing.
struct Lettering
{
    juce::uint32 ink;
    bool serif;
    float kerning;
};
const Lettering& letteringOf (int unit);
// The caption font at its set-up size (serif 14 or bold 10) with the unit's spacing; and the
// same face at a laid-out text height.
juce::Font captionFont (int unit);
juce::Font captionFont (int unit, float height);

// The parts of one unit the layout places; a null entry is skipped.
struct UnitParts
{
    std::array<FxKnob*, 7> knobs {};
    std::array<juce::Label*, 7> captions {};
    juce::Component* lamp = nullptr;
    juce::Component* display = nullptr;
    juce::Button* sync = nullptr;       // the delay's two switch lamps
    juce::Button* pingPong = nullptr;
};

// Places one unit on its face rectangle (FXPanel::faceRect of the panel): each knob at its
// placement's box rounded to whole pixels and grown by its ring margin, with the properties the
// look-and-feel and the knob's hit test read ("fxArt", "fxPad", "fxFace", "fxAxisTop"); each
// caption at its caption box in the unit's lettering at the placement's caption height (the font
// replaced only when it differs); the lamp in the plate's top-right square; the display at the
// faceplate's display rectangle; and for the delay the SYNC and PP lamps with their lamp metrics.
void layOutUnit (juce::Rectangle<float> face, int unit, const UnitParts&);

// Lays out the chain rows on a panel of the panel's size from the effect order word: position k
// shows unit (order >> 3k) & 7, marked selected when it is the shown unit; rows 110 high at most,
// spread from y 62 to the panel's height - 24. Writes the panel's chain and shown unit, repainting
// it only when they changed; every row is repainted.
void layOutChain (FXPanel&, const std::array<FXSlot*, 5>& rows, int orderWord, int shownUnit);
} // namespace fxpage
