#include "ui/fx/FxPage.h"

#include <cmath>

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/PropertyKeys.h"

namespace
{
using P = nolvparams::ParamId;

// Nearest integer, ties to even (the default floating-point rounding mode).
int roundEven (float v) { return (int) std::nearbyint ((double) v); }

juce::Rectangle<int> rounded (juce::Rectangle<float> r)
{
    return { roundEven (r.getX()), roundEven (r.getY()), roundEven (r.getWidth()), roundEven (r.getHeight()) };
}
} // namespace

namespace fxpage
{
const std::vector<P>& knobsOf (int unit)
{
    static const std::vector<P> lists[5] = {
        { P::delayTime, P::delayDiv, P::delayFb, P::delayLowCut, P::delayHighCut, P::delayBassMono, P::delayMix },
        { P::chorusRate, P::chorusDepth, P::chorusFb, P::chorusBassMono, P::chorusMix },
        { P::distDrive, P::distTone, P::distOut, P::distMix },
        { P::reverbPreDelay, P::reverbSize, P::reverbDamp, P::reverbLowCut, P::reverbHighCut, P::reverbBassMono, P::reverb },
        { P::compThr, P::compRatio, P::compAtk, P::compRel, P::compMakeup, P::compMix },
    };
    return lists[juce::jlimit (0, 4, unit)];
}

nolvparams::ParamId onSwitchOf (int unit)
{
    static constexpr P switches[] = { P::delayOn, P::chorusOn, P::distOn, P::reverbOn, P::compOn };
    return switches[juce::jlimit (0, 4, unit)];
}

const Lettering& letteringOf (int unit)
{
    static const Lettering lettering[] = { { 0xffeee3cb, false, 0.12f }, { 0xff17171a, true, 0.20f },
                                           { 0xfff1e4c8, false, 0.26f }, { 0xfff4ead4, true, 0.10f },
                                           { 0xfff6f4ef, false, 0.06f } };
    return lettering[juce::jlimit (0, 4, unit)];
}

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
    const auto u = juce::jlimit (0, 4, unit);
    const auto P = FXPanel::place (face, u);

    for (size_t j = 0; j < P.placed.size() && j < parts.knobs.size(); ++j)
    {
        auto* knob = parts.knobs[j];
        if (knob == nullptr)
            continue;
        const auto& placed = P.placed[j];
        const auto R = placed.box;
        const auto r = rounded (R);
        const auto pad = placed.pad;
        knob->setBounds (r.getX() - pad, r.getY() - pad, juce::jmax (0, r.getWidth() + 2 * pad),
                         juce::jmax (0, r.getHeight() + 2 * pad));
        auto& props = knob->getProperties();
        props.set (nolvkeys::fxArt, 2 * u + (placed.main ? 0 : 1));
        props.set (nolvkeys::fxPad, pad);
        // The distortion's knobs are pictures drawn in a square of the box's rounded width.
        props.set (nolvkeys::fxFace, u == 2 ? (double) r.getWidth() : (double) placed.size);
        props.set (nolvkeys::fxAxisTop, u == 2 ? (double) pad + (double) r.getWidth() / 2.0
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
        parts.lamp->setBounds (rounded (FXPanel::lampSquare (face, u)));
    if (parts.display != nullptr)
        parts.display->setBounds (rounded (FXPanel::displayRect (face, u)));

    if (u != 0)
        return;
    const std::pair<juce::Button*, juce::Rectangle<float>> switches[] = { { parts.pingPong, P.switchArea2 },
                                                                        { parts.sync, P.switchArea1 } };
    for (const auto& [button, area] : switches)
    {
        if (button == nullptr)
            continue;
        button->setBounds (rounded (area));
        auto& props = button->getProperties();
        props.set (nolvkeys::fxCaptionH, (double) P.captionHeight);
        props.set (nolvkeys::fxCaptionBoxH, (double) P.captionBoxHeight);
        props.set (nolvkeys::fxLampD, (double) P.lampDiameter);
        // The lamp's axis in the button's own coordinates.
        props.set (nolvkeys::fxLampAxisY, (double) P.lampAxisY - (double) button->getY());
    }
}

void layOutChain (FXPanel& panel, const std::array<FXSlot*, 5>& rows, int orderWord, int shownUnit)
{
    int chain[5];
    // Only the swap rule writes the word, so it always holds a permutation of 0..4.
    for (int k = 0; k < 5; ++k)
        chain[k] = juce::jlimit (0, 4, (orderWord >> (3 * k)) & 7);
    panel.showUnit (juce::jlimit (0, 4, shownUnit));

    const auto H = (float) panel.getHeight();
    const auto rowH = FXPanel::chainRowHeight (H), step = FXPanel::chainRowPitch (H);
    for (int k = 0; k < 5; ++k)
    {
        auto* row = rows[(size_t) k];
        if (row == nullptr)
            continue;
        row->setUnit (chain[k], chain[k] == shownUnit);
        row->setBounds (16, 62 + (int) std::round ((float) k * step), 200, (int) rowH);
        row->repaint();
    }
}
} // namespace fxpage
