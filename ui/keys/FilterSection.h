#pragma once
// The KEYS page's filter section: CUTOFF, RESO, ENV AMT and BODY, and the keys that choose the
// filter's type (LPF / HPF) and slope (12 / 24 dB per octave). The knobs are set up and bound from
// the editor's control table like every other knob (control() hands them out by parameter); the
// buttons are this section's: each writes its parameter in one step, and the poll shows the
// parameters on them. Message thread only.
#include <juce_audio_processors/juce_audio_processors.h>

#include "params/ParamIds.h"
#include "ui/toolkit/ControlRef.h"

struct EditorProbe;

namespace nolvui::keys
{
class FilterSection
{
public:
    explicit FilterSection (juce::AudioProcessorValueTreeState&);

    // The knob and caption of one of the section's parameters; nulls for any other parameter.
    nolvui::ControlRef control (nolvparams::ParamId) noexcept;

    // The four buttons, added to the editor as two radio pairs.
    void addButtons (juce::Component& editor);
    // The poll: the buttons show the filter's type and slope as the parameters stand.
    void showChoices();
    // The knobs on the panel's filter row and the buttons under them.
    void layOut();

private:
    friend struct ::EditorProbe;

    juce::AudioProcessorValueTreeState& apvts;

    juce::Slider cutoffKnob, resonanceKnob, envAmountKnob, bodyKnob;
    juce::Label cutoffCaption, resonanceCaption, envAmountCaption, bodyCaption;
    juce::TextButton lowPassButton { "LPF" }, highPassButton { "HPF" }, slope12Button { "12" }, slope24Button { "24" };
};
} // namespace nolvui::keys
