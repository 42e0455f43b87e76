// The HALO section's buttons, ring and screen: their looks, links and places on the canvas.
#include "ui/keys/HaloSection.h"

#include "ui/toolkit/ParamAccess.h"
#include "ui/toolkit/PropertyNames.h"

namespace nolvui::keys
{
using P = nolvparams::ParamId;

// Sets up the section's four toggle buttons, a glow ring tied to the AMOUNT knob and a screen, and
// hands out six knobs by parameter. The knob members are declared before the ring, so AMOUNT
// exists when the ring's constructor receives it. AMOUNT must be in the editor before
// addRingAndButtons puts the ring behind it. The buttons get their looks there and their
// parameters in linkButtons, which adds the links to a list the caller owns. layOut then derives
// the ring's and the screen's geometry from one shared inset.
HaloSection::HaloSection (const nolvprocessor::EngineShared& shared, juce::AudioProcessorValueTreeState& state)
    : apvts (state), ring (amountKnob, shared, state), screen (shared, state)
{
}

nolvui::ControlRef HaloSection::control (nolvparams::ParamId param) noexcept
{
    const std::pair<P, nolvui::ControlRef> owned[] = {
        { P::haloAmount, { &amountKnob, &amountCaption } }, { P::haloBloom, { &bloomKnob, &bloomCaption } },
        { P::haloRes, { &resKnob, &resCaption } },          { P::haloTone, { &toneKnob, &toneCaption } },
        { P::haloWidth, { &widthKnob, &widthCaption } },    { P::haloPitch, { &pitchKnob, &pitchCaption } },
    };
    for (const auto& [p, ref] : owned)
        if (p == param)
            return ref;
    return {};
}

void HaloSection::addRingAndButtons (juce::Component& editor)
{
    // The amount ring lies directly under the AMOUNT knob.
    editor.addAndMakeVisible (ring);
    // JUCE reorders only siblings here, so AMOUNT must already be a child of the editor. The line
    // above put the ring on top, where it would otherwise stay over the knob.
    ring.toBehind (&amountKnob);

    onButton.setButtonText ("ON");
    onButton.setClickingTogglesState (true);
    onButton.setTooltip ("HALO on / off");
    onButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff340c0c));
    onButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff2ad07c));
    onButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffff2840));
    onButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff081008));
    // The same text names the parameter in linkButtons, so a button's property and its link must
    // change together.
    onButton.getProperties().set (props::paramID, nolvui::paramText (P::haloOn));
    editor.addAndMakeVisible (onButton);
    struct AmberKey
    {
        juce::TextButton& button;
        const char *text, *tip;
        P param;
    };
    // These three set no colours of their own, unlike ON; they carry the amberButton property
    // instead.
    for (const auto& k : { AmberKey { lfoButton, "LFO", "HALO level follows the LFO (RATE, DEPTH, SHAPE)", P::haloModLfo },
                           AmberKey { filterButton, "FILTER", "HALO tone follows the filter CUTOFF and its envelope", P::haloModFilter },
                           AmberKey { envButton, "ENV", "HALO level follows the filter envelope", P::haloModEnv } })
    {
        k.button.setButtonText (k.text);
        k.button.setClickingTogglesState (true);
        k.button.setTooltip (k.tip);
        k.button.getProperties().set (props::paramID, nolvui::paramText (k.param));
        k.button.getProperties().set (props::amberButton, true);
        editor.addAndMakeVisible (k.button);
    }
    for (auto* b : { &onButton, &lfoButton, &filterButton, &envButton })
        b->getProperties().set (props::panelButton, true);
}

void HaloSection::addScreen (juce::Component& editor)
{
    editor.addAndMakeVisible (screen);
}

void HaloSection::linkButtons (std::vector<std::unique_ptr<nolvui::ButtonLink>>& links)
{
    // None of these buttons gets an onClick in this class; their tie to the parameters is left to
    // the links appended here.
    const std::pair<P, juce::Button*> buttons[] = {
        { P::haloOn, &onButton }, { P::haloModLfo, &lfoButton }, { P::haloModFilter, &filterButton }, { P::haloModEnv, &envButton }
    };
    for (const auto& [id, button] : buttons)
        links.push_back (nolvui::linkButton (apvts, nolvui::paramText (id), *button));
}

void HaloSection::layOut (int W)
{
    onButton.setBounds (44, 524, 42, 16);
    lfoButton.setBounds (44, 544, 42, 13);
    filterButton.setBounds (44, 560, 42, 13);
    envButton.setBounds (44, 576, 42, 13);
    amountKnob.setBounds (113, 505, 74, 74);
    amountCaption.setBounds (112, 579, 76, 14);
    // The inset leaves 33 at either side. The pixel rectangle below lies one pixel further in: for
    // W = 1100 the inset spans x 33 to 1067 and the pixels 34 to 1066. The jmax stops a narrow
    // canvas from giving a negative width.
    const juce::Rectangle<float> inset (33.0f, 500.0f, (float) W - 66.0f, 96.0f);
    const auto insetPixels = juce::Rectangle<int>::leftTopRightBottom (
        34, 501, 34 + (int) std::ceil (juce::jmax (0.0f, (float) W - 68.0f)), 595);
    // The ring glows around the AMOUNT knob but never outside the inset.
    const auto glow = amountKnob.getBounds().expanded (16).getIntersection (insetPixels);
    // Growing AMOUNT's bounds by 16 gives x 97 to 203 and y 489 to 595; the inset cuts the top to
    // 501. At W = 100 the pixels end at x = 66, left of the glow, so the ring gets empty bounds.
    ring.setBounds (glow.isEmpty() ? juce::Rectangle<int>() : glow);
    screen.setBounds (226, 506, 444, 72);
    // The inset is moved into the screen's own coordinates, so the bounds must be set first: (33,
    // 500) becomes (-193, -6).
    screen.setInset (inset.translated ((float) -screen.getX(), (float) -screen.getY()));
    // The two arrays are matched by index and fix the order on the panel from left to right, so
    // they must be changed together, along with the loop's count.
    juce::Slider* small[] = { &pitchKnob, &bloomKnob, &resKnob, &toneKnob, &widthKnob };
    juce::Label* smallCaptions[] = { &pitchCaption, &bloomCaption, &resCaption, &toneCaption, &widthCaption };
    for (int i = 0; i < 5; ++i)
    {
        // Knob and caption share a centre: for i = 0, 698 + 22 and 690 + 30 are both 720.
        small[i]->setBounds (698 + 72 * i, 520, 44, 44);
        smallCaptions[i]->setBounds (690 + 72 * i, 579, 60, 14);
    }
}
} // namespace nolvui::keys
