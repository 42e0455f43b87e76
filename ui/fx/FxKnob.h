#pragma once
// The knob of an effect faceplate: a rotary slider that takes clicks only on its round face, so
// that knobs placed close together on the plate do not steal each other's clicks. It reads the
// face size, art and axis the page's layout sets as component properties ("fxFace", "fxArt",
// "fxAxisTop"); without "fxFace" its whole bounds are clickable.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nolvui::fx
{
class FxKnob : public juce::Slider
{
public:
    FxKnob() = default;
    ~FxKnob() override;

    bool hitTest (int x, int y) override;

    // The clickable radius around the axis for a face size F and art value (2 x unit + 1 for a
    // small knob): the knob's face plus one ring width of its value arc.
    static float hitRadius (float face, int art);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxKnob)
};
} // namespace nolvui::fx
