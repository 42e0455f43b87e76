#pragma once
// The KEYS page's HALO section: AMOUNT with the glow ring under it, PITCH, BLOOM, RING, TONE and
// WIDTH, the ON button, the three amber buttons that let the LFO, the filter and the filter envelope
// move the halo, and the halo's screen. The knobs are set up and bound from the editor's control
// table like every other knob (control() hands them out by parameter); this class sets up and
// places what is the section's own. Message thread only.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

#include "params/ParamIds.h"
#include "processor/EngineShared.h"
#include "ui/displays/HaloDisplay.h"
#include "ui/displays/HaloRing.h"
#include "ui/toolkit/ControlLinks.h"
#include "ui/toolkit/ControlRef.h"

struct EditorProbe;

namespace nolvui::keys
{
class HaloSection
{
public:
    HaloSection (const nolvprocessor::EngineShared&, juce::AudioProcessorValueTreeState&);

    // The knob and caption of one of the section's parameters; nulls for any other parameter.
    nolvui::ControlRef control (nolvparams::ParamId) noexcept;

    // After the knobs: the ring right under AMOUNT, then the four buttons, added to the editor.
    void addRingAndButtons (juce::Component& editor);
    // The screen, added with the editor's other screens (its place in their stacking order).
    void addScreen (juce::Component& editor);
    void linkButtons (std::vector<std::unique_ptr<nolvui::ButtonLink>>& links);
    // Places the section on a canvas of the given width: the buttons, the knobs, the ring (clipped to
    // the section's inset) and the screen.
    void layOut (int canvasWidth);

private:
    friend struct ::EditorProbe;

    juce::AudioProcessorValueTreeState& apvts;

    juce::Slider amountKnob, bloomKnob, resKnob, toneKnob, widthKnob, pitchKnob;
    juce::Label amountCaption, bloomCaption, resCaption, toneCaption, widthCaption, pitchCaption;
    juce::TextButton onButton, lfoButton, filterButton, envButton;
    displays::HaloRing ring;
    displays::HaloDisplay screen;
};
} // namespace nolvui::keys
