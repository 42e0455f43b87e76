/*
 * Limits an effect knob's mouse area to a circle: hitTest measures the pointer's distance from the
 * axis kept in the component properties, and hitRadius sizes the circle from the face size and the
 * unit's kind of knob.
 */
#include "ui/fx/FxKnob.h"

#include <cmath>

#include "processor/fx/FxUnits.h"
#include "ui/toolkit/PropertyNames.h"

namespace nolvui::fx
{
FxKnob::~FxKnob() = default;

float FxKnob::hitRadius (float F, int art)
{
    // A picture knob's value ring is the thin one of its look.
    if (nolvfx::descriptionOf (art / 2).knobPictures != nullptr)
    {
        // At face size 100 the ring is held at 2.2 and the radius comes to 55.5.
        const auto ring = juce::jlimit (2.2f, 3.0f, 0.02f * F);
        return 0.502f * F + 2.0f + 1.5f * ring;
    }
    return 0.545f * F + juce::jmax (0.03f * F, 2.0f);
}

bool FxKnob::hitTest (int x, int y)
{
    const auto& p = getProperties();
    const auto* face = p.getVarPointer (props::fxFace);
    if (face == nullptr)
        return juce::Slider::hitTest (x, y);

    const auto* art = p.getVarPointer (props::fxArt);
    const auto* axisTop = p.getVarPointer (props::fxAxisTop);
    const auto F = (float) (double) *face;
    const auto a = axisTop != nullptr ? (float) (double) *axisTop : 0.0f;
    const juce::Point<float> axis ((float) getWidth() / 2.0f, a);
    const auto d = axis.getDistanceFrom ({ (float) x, (float) y });
    return d <= hitRadius (F, art != nullptr ? (int) *art : 0);
}
} // namespace nolvui::fx
