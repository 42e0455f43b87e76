/*
 * Gives an effect unit's controls their bounds, fonts and properties, with rectangles from FxPanel
 * and facts from the unit descriptions. layOutUnit handles one faceplate and layOutChain the chain
 * rows. Values that painting and hit testing need later are stored as component properties, so
 * they have to be renewed together with the bounds.
 */
#include "ui/fx/FxPage.h"

#include <cmath>

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/PropertyNames.h"

namespace nolvui::fx
{
namespace
{
using P = nolvparams::ParamId;

// Nearest integer, ties to even (the default floating-point rounding mode).
int roundEven (float v) { return (int) std::nearbyint ((double) v); }

// Width and height are rounded apart from the position, so equal boxes keep equal pixel sizes
// wherever they stand.
juce::Rectangle<int> rounded (juce::Rectangle<float> r)
{
    return { roundEven (r.getX()), roundEven (r.getY()), roundEven (r.getWidth()), roundEven (r.getHeight()) };
}
} // namespace

const std::vector<P>& knobsOf (int unit)
{
    // Built once, on the first call, so the returned references stay valid and later calls only
    // look up.
    static const auto lists = []
    {
        std::array<std::vector<P>, nolvfx::kNumFxUnits> knobs;
        for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
        {
            const auto& row = nolvfx::kFxUnits[u].row;
            for (int k = 0; k < row.count; ++k)
                if (nolvfx::isKnob (row.columns[k]))
                    knobs[(size_t) u].push_back (row.columns[k].param);
        }
        return knobs;
    }();
    return lists[(size_t) nolvfx::clampedUnit (unit)];
}

nolvparams::ParamId onSwitchOf (int unit) { return nolvfx::descriptionOf (unit).onSwitch; }

const Lettering& letteringOf (int unit) { return nolvfx::descriptionOf (unit).lettering; }

juce::Font captionFont (int unit)
{
    const auto& l = letteringOf (unit);
    const auto face = l.serif ? nolvFontSerif (14.0f) : nolvFont (10.0f, true);
    return face.withExtraKerningFactor (l.kerning);
}

juce::Font captionFont (int unit, float height)
{
    const auto& l = letteringOf (unit);
    auto font = l.serif ? nolvFontSerif (height) : nolvFont (height, true);
    font.setHeight (height);
    return font.withExtraKerningFactor (l.kerning);
}

void layOutUnit (juce::Rectangle<float> face, int unit, const UnitParts& parts)
{
    const auto u = nolvfx::clampedUnit (unit);
    const auto P = FxPanel::place (face, u);
    // Picture knobs are drawn in a square of the box's rounded width.
    const bool pictures = nolvfx::descriptionOf (u).knobPictures != nullptr;

    // Stops at the shorter list, so spare entries in parts keep their old bounds.
    for (size_t j = 0; j < P.placed.size() && j < parts.knobs.size(); ++j)
    {
        auto* knob = parts.knobs[j];
        // A missing knob also skips its caption, since the rest of the pass is left out.
        if (knob == nullptr)
            continue;
        const auto& placed = P.placed[j];
        const auto R = placed.box;
        const auto r = rounded (R);
        const auto pad = placed.pad;
        knob->setBounds (r.getX() - pad, r.getY() - pad, juce::jmax (0, r.getWidth() + 2 * pad),
                         juce::jmax (0, r.getHeight() + 2 * pad));
        auto& properties = knob->getProperties();
        // Unit 2 gives 4 for its main knob and 5 for a small one; FxKnob::hitRadius gets the unit
        // back by halving.
        properties.set (props::fxArt, 2 * u + (placed.main ? 0 : 1));
        properties.set (props::fxPad, pad);
        properties.set (props::fxFace, pictures ? (double) r.getWidth() : (double) placed.size);
        // For a knob without pictures, the shift from rounding is taken back out: a top of 50.6
        // becomes 51, so -0.4 is added and the axis stays where the faceplate has it.
        properties.set (props::fxAxisTop, pictures ? (double) pad + (double) r.getWidth() / 2.0
                                              : (double) placed.axisOffset + (double) (R.getY() - (float) r.getY()));

        if (auto* caption = parts.captions[j])
        {
            caption->setBounds (rounded (placed.label));
            const auto font = captionFont (u, P.captionHeight);
            if (! (caption->getFont() == font))
                caption->setFont (font);
        }
    }

    if (parts.lamp != nullptr)
        parts.lamp->setBounds (rounded (FxPanel::lampSquare (face, u)));
    if (parts.display != nullptr)
        parts.display->setBounds (rounded (FxPanel::displayRect (face, u)));

    const std::pair<juce::Button*, juce::Rectangle<float>> switches[] = { { parts.pingPong, P.switchArea2 },
                                                                        { parts.sync, P.switchArea1 } };
    for (const auto& [button, area] : switches)
    {
        if (button == nullptr)
            continue;
        // Bounds come first because the lamp axis below is worked out from the button's new top.
        button->setBounds (rounded (area));
        auto& properties = button->getProperties();
        properties.set (props::fxCaptionH, (double) P.captionHeight);
        properties.set (props::fxCaptionBoxH, (double) P.captionBoxHeight);
        properties.set (props::fxLampD, (double) P.lampDiameter);
        // The lamp's axis in the button's own coordinates.
        properties.set (props::fxLampAxisY, (double) P.lampAxisY - (double) button->getY());
    }
}

void layOutChain (FxPanel& panel, const std::array<FxSlot*, nolvfx::kNumFxUnits>& rows, int orderWord, int shownUnit)
{
    // Only the swap rule writes the word, so it always holds a permutation of the unit numbers.
    auto chain = nolvfx::chainOf (orderWord);
    for (auto& unit : chain)
        unit = nolvfx::clampedUnit (unit);
    panel.showUnit (nolvfx::clampedUnit (shownUnit));

    // The rows follow the panel's current height, so the panel needs its bounds before this call,
    // which is the order FxPageControls::layOut keeps.
    const auto H = (float) panel.getHeight();
    const auto rowH = FxPanel::chainRowHeight (H), step = FxPanel::chainRowPitch (H);
    for (size_t k = 0; k < rows.size(); ++k)
    {
        auto* row = rows[k];
        if (row == nullptr)
            continue;
        row->setUnit (chain[k], chain[k] == shownUnit);
        // Each top is rounded from the full multiple of the step, so rounding errors don't add up:
        // with a step of 110.4, row 3 would start at 62 + 331.
        row->setBounds (16, 62 + (int) std::round ((float) k * step), 200, (int) rowH);
        row->repaint();
    }
}
} // namespace nolvui::fx
