#pragma once
// The FX page's rules for the effect controls the editor window owns: which knobs each unit has
// (in the order of its faceplate's control row), how each unit's captions are lettered, and where
// a unit's knobs, captions, lamp, display and switches go on its faceplate, and the chain rows on
// the panel's left. What they are for each unit is its description (processor/fx/FxUnits.h). The
// editor builds, binds and shows the controls; these functions only place and letter them, from
// the faceplate geometry of FxPanel. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

#include "params/ParamIds.h"
#include "processor/fx/FxUnits.h"
#include "ui/fx/FxPanel.h"
#include "ui/fx/FxSlot.h"
#include "ui/fx/FxKnob.h"

namespace nolvui::fx
{
// The knobs' parameters of a unit (a number that is no unit's: the nearest unit's), at most
// kMostFxKnobs, in the order of the faceplate's control row. Their captions are the editor's
// control table's.
const std::vector<nolvparams::ParamId>& knobsOf (int unit);

// The on-switch of a unit (clamped to a unit).
nolvparams::ParamId onSwitchOf (int unit);

// Each unit's captions are lettered like its faceplate: ink, face and spacing.
using Lettering = nolvfx::FxLettering;
const Lettering& letteringOf (int unit);
// The caption font at its set-up size (serif 14 or bold 10) with the unit's spacing; and the
// same face at a laid-out text height.
juce::Font captionFont (int unit);
juce::Font captionFont (int unit, float height);

// The parts of one unit the layout places; a null entry is skipped.
struct UnitParts
{
    std::array<FxKnob*, nolvfx::kMostFxKnobs> knobs {};
    std::array<juce::Label*, nolvfx::kMostFxKnobs> captions {};
    juce::Component* lamp = nullptr;
    juce::Component* display = nullptr;
    juce::Button* sync = nullptr;       // the switch lamps of a row that has them (the delay's)
    juce::Button* pingPong = nullptr;
};

// Places one unit on its face rectangle (FxPanel::faceRect of the panel): each knob at its
// placement's box rounded to whole pixels and grown by its ring margin, with the properties the
// look-and-feel and the knob's hit test read ("fxArt", "fxPad", "fxFace", "fxAxisTop"); each
// caption at its caption box in the unit's lettering at the placement's caption height (the font
// replaced only when it differs); the lamp in the plate's top-right square; the display at the
// faceplate's display rectangle; and the switch lamps given (the delay's SYNC and PP) in their
// columns, with their lamp metrics.
void layOutUnit (juce::Rectangle<float> face, int unit, const UnitParts&);

// Lays out the chain rows on a panel of the panel's size from the effect order word: position k
// shows the word's unit at k, marked selected when it is the shown unit; rows 110 high at most,
// spread from y 62 to the panel's height - 24. Writes the panel's chain and shown unit, repainting
// it only when they changed; every row is repainted.
void layOutChain (FxPanel&, const std::array<FxSlot*, nolvfx::kNumFxUnits>& rows, int orderWord, int shownUnit);
} // namespace nolvui::fx
