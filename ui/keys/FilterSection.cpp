// The filter section's buttons and places on the canvas.
#include "ui/keys/FilterSection.h"

#include "ui/toolkit/ParamAccess.h"
#include "ui/toolkit/PropertyNames.h"

namespace nolvui::keys
{
using P = nolvparams::ParamId;

// Hands out four knobs by parameter and runs two pairs of radio buttons, one pair for each of two
// parameters. A click goes from the button's handler into the parameter; showChoices brings the
// parameter's value back to the buttons, so a change from elsewhere shows only after the next
// call. addButtons has to come before clicks can do anything, since it installs the handlers.
FilterSection::FilterSection (juce::AudioProcessorValueTreeState& state) : apvts (state) {}

nolvui::ControlRef FilterSection::control (nolvparams::ParamId param) noexcept
{
    // The table holds addresses of this object's members, so what it hands out is good only while
    // the section lives.
    const std::pair<P, nolvui::ControlRef> owned[] = {
        { P::cutoff, { &cutoffKnob, &cutoffCaption } },
        { P::resonance, { &resonanceKnob, &resonanceCaption } },
        { P::filterEnvAmt, { &envAmountKnob, &envAmountCaption } },
        { P::filterBody, { &bodyKnob, &bodyCaption } },
    };
    for (const auto& [p, ref] : owned)
        if (p == param)
            return ref;
    return {};
}

void FilterSection::addButtons (juce::Component& editor)
{
    struct RadioButton
    {
        juce::TextButton& button;
        int radioGroup;
        P param;
        float normalised;   // what the button writes, in one step without a gesture (like a switch the host flips)
    };
    // The two buttons of a pair write opposite ends of one parameter: LPF 1 and HPF 0, 12 writes 0
    // and 24 writes 1. JUCE applies a radio id among siblings, so with one id for both pairs,
    // picking a slope would release the type.
    for (const auto& k : { RadioButton { lowPassButton, 100, P::filterLP, 1.0f }, RadioButton { highPassButton, 100, P::filterLP, 0.0f },
                           RadioButton { slope12Button, 101, P::filterSlope, 0.0f }, RadioButton { slope24Button, 101, P::filterSlope, 1.0f } })
    {
        k.button.setClickingTogglesState (true);
        k.button.setRadioGroupId (k.radioGroup);
        k.button.getProperties().set (props::panelButton, true);
        // The parameter and value are copied into the handler because k is gone when the loop
        // ends.
        k.button.onClick = [this, param = k.param, value = k.normalised] {
            if (auto* p = nolvui::parameterOf (apvts, param))
                p->setValueNotifyingHost (value);
        };
        editor.addAndMakeVisible (k.button);
    }
}

void FilterSection::showChoices()
{
    const bool lowPass = nolvui::plainValueOf (apvts, P::filterLP) > 0.5f;
    // Both buttons are set without notification: a notified change would run onClick and write the
    // polled value back to the host.
    lowPassButton.setToggleState (lowPass, juce::dontSendNotification);
    highPassButton.setToggleState (! lowPass, juce::dontSendNotification);
    // The cast drops any fraction, and a slope other than 0 or 1 leaves both buttons unlit.
    const int slope = (int) nolvui::plainValueOf (apvts, P::filterSlope);
    slope12Button.setToggleState (slope == 0, juce::dontSendNotification);
    slope24Button.setToggleState (slope == 1, juce::dontSendNotification);
}

void FilterSection::layOut()
{
    struct Placed
    {
        juce::Slider& knob;
        juce::Label& caption;
        juce::Rectangle<int> bounds;
        int captionX;
    };
    // The knobs differ in size but share the centre line y = 418, as in 381 + 37 and 392 + 26.
    // Each captionX is the knob's centre less half the caption's 76: for cutoff, 28 + 37 - 38 =
    // 27.
    for (const auto& k : { Placed { cutoffKnob, cutoffCaption, { 28, 381, 74, 74 }, 27 },
                           Placed { resonanceKnob, resonanceCaption, { 105, 387, 62, 62 }, 98 },
                           Placed { envAmountKnob, envAmountCaption, { 180, 392, 52, 52 }, 168 },
                           Placed { bodyKnob, bodyCaption, { 251, 392, 52, 52 }, 239 } })
    {
        k.knob.setBounds (k.bounds);
        k.caption.setBounds (k.captionX, 457, 76, 14);
    }
    // Each pair is centred under a knob: 35 to 95 around cutoff's 65, and 106 to 166 around
    // resonance's 136.
    lowPassButton.setBounds (35, 472, 28, 16);
    highPassButton.setBounds (67, 472, 28, 16);
    slope12Button.setBounds (106, 472, 28, 16);
    slope24Button.setBounds (138, 472, 28, 16);
}
} // namespace nolvui::keys
