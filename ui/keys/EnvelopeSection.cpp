// The envelope section's panel look and places on the canvas.
#include "ui/keys/EnvelopeSection.h"

#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PropertyNames.h"

namespace nolvui::keys
{
using P = nolvparams::ParamId;

namespace
{
// The order is the link to the controls: entry i belongs to faders[i] and captions[i], and layOut
// puts the first kAmp in the left group and the next kFilter in the right one.
constexpr P kFaderParams[] = { P::attack, P::decay, P::sustain, P::release, P::velAmt,
                               P::fAttack, P::fDecay, P::fSustain, P::fRelease };
} // namespace

EnvelopeSection::EnvelopeSection (const nolvprocessor::EngineShared& shared, juce::AudioProcessorValueTreeState& apvts,
                                  const nolvprocessor::StateGeneration& generation)
    : ampView (shared, apvts, generation, false), filterView (shared, apvts, generation, true)
{
}

// A parameter that matches no fader's entry gets a default ControlRef.
nolvui::ControlRef EnvelopeSection::control (nolvparams::ParamId param) noexcept
{
    for (size_t i = 0; i < faders.size(); ++i)
        if (kFaderParams[i] == param)
            return { &faders[i], &captions[i] };
    return {};
}

void EnvelopeSection::addScreens (juce::Component& editor)
{
    editor.addAndMakeVisible (ampView);
    editor.addAndMakeVisible (filterView);
}

void EnvelopeSection::styleForPanel()
{
    for (auto& f : faders)
        f.getProperties().set (props::panelSlider, true);
    for (auto& c : captions)
    {
        c.setColour (juce::Label::textColourId, kPanelCaptionInk);
        c.getProperties().set (props::engraved, true);
    }
}

void EnvelopeSection::layOut()
{
    // Fader and caption share a centre line: for i = 1 they start at 94 and 80 and are 26 and 54
    // wide, so both centre on 107.
    for (int i = 0; i < kAmp; ++i)
    {
        faders[(size_t) i].setBounds (44 + 50 * i, 264, 26, 96);
        captions[(size_t) i].setBounds (30 + 50 * i, 249, 54, 14);
    }
    for (int i = 0; i < kFilter; ++i)
    {
        faders[(size_t) (kAmp + i)].setBounds (552 + 46 * i, 264, 26, 96);
        captions[(size_t) (kAmp + i)].setBounds (538 + 46 * i, 249, 54, 14);
    }
    ampView.setBounds (300, 264, 218, 96);
    filterView.setBounds (718, 264, 238, 96);
    // Raises the views above their siblings without taking keyboard focus; filterView goes last
    // and so ends on top.
    ampView.toFront (false);
    filterView.toFront (false);
}
} // namespace nolvui::keys
