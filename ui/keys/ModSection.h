#pragma once
// The KEYS page's modulation section: GLIDE, the LFO (RATE in Hz or its beat division, DEPTH,
// SHAPE, DEST) with the Hz and BEAT buttons, the mod wheel's DEST and AMT, and the saturator's DRIVE,
// MIX and MODE. The knobs are set up and bound from the editor's control table like every other
// knob (control() hands them out by parameter); the Hz and BEAT buttons are this section's: they
// write the LFO's sync switch, and the section shows the RATE knob or the division to match it.
// Message thread only.
#include <juce_audio_processors/juce_audio_processors.h>

#include "params/ParamIds.h"
#include "ui/toolkit/ControlRef.h"
#include "ui/toolkit/EnumTag.h"

struct EditorProbe;

namespace nolvui::keys
{
class ModSection
{
public:
    explicit ModSection (juce::AudioProcessorValueTreeState&);

    // The knob and caption of one of the section's parameters; nulls for any other parameter.
    nolvui::ControlRef control (nolvparams::ParamId) noexcept;

    // The division knob hidden until the sync switch is on; the Hz and BEAT buttons added to the
    // editor above what it holds so far, as one radio pair.
    void addRateButtons (juce::Component& editor);
    // The value tag under the division knob (shown with it); then the rate mode shown afresh.
    void setDivisionTag (EnumTag*);
    // The Hz and BEAT buttons as engraved panel buttons.
    void styleButtonsForPanel();
    // The poll and the buttons: Hz or BEAT lit, and RATE or the division shown, as the sync switch
    // stands (read without a lock: a learned controller may move it at any time).
    void showRateMode();
    // The knobs on the panel's modulation row, the saturator's, and the buttons under LFO RATE.
    void layOut();

private:
    friend struct ::EditorProbe;

    juce::AudioProcessorValueTreeState& apvts;

    juce::Slider glideKnob, lfoRateKnob, lfoDepthKnob, lfoShapeKnob, lfoDestKnob;
    juce::Label glideCaption, lfoRateCaption, lfoDepthCaption, lfoShapeCaption, lfoDestCaption;
    juce::Slider lfoDivKnob;
    juce::Label lfoDivCaption;
    juce::TextButton lfoHzButton { "Hz" }, lfoBeatButton { "BEAT" };
    int lfoRateModeShown = -1;   // the sync state the buttons last showed, -1 none yet
    EnumTag* divisionTag = nullptr;
    juce::Slider modwheelDestKnob, modwheelAmtKnob;
    juce::Label modwheelDestCaption, modwheelAmtCaption;
    juce::Slider driveKnob, satMixKnob, satModeKnob;
    juce::Label driveCaption, satMixCaption, satModeCaption;
};
} // namespace nolvui::keys
