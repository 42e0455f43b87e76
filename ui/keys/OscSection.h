#pragma once
// The KEYS page's oscillator section: the two oscillators' rows (WAVE, OCT, COARSE, DETUNE, PW,
// LEVEL), and the common section beside the scope (VOICES, SPREAD, SUB with its octave, wave and
// on button, NOISE). The knobs are set up and bound from the editor's control table like every other
// knob (control() hands them out by parameter); this class gives them the section's panel look,
// sets up and links the SUB button and places them. Message thread only.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

#include "params/ParamIds.h"
#include "ui/toolkit/ControlLinks.h"
#include "ui/toolkit/ControlRef.h"

struct EditorProbe;

namespace nolvui::keys
{
class OscSection
{
public:
    explicit OscSection (juce::AudioProcessorValueTreeState&);

    // The knob and caption of one of the section's parameters; nulls for any other parameter.
    nolvui::ControlRef control (nolvparams::ParamId) noexcept;

    // The wave selectors' sweep (after the shared set-up).
    void styleForPanel();
    // The SUB button, added to the editor and linked to its switch.
    void addSubButton (juce::Component& editor, std::vector<std::unique_ptr<nolvui::ButtonLink>>& links);
    // The oscillator rows and the common section.
    void layOut();

private:
    friend struct ::EditorProbe;

    juce::AudioProcessorValueTreeState& apvts;

    static constexpr int kNumKnobs = 18;
    // In the control table's order: the two oscillators' rows, SUB, SUB OCT, SUB WV, NOISE, VOICES, SPREAD.
    std::array<juce::Slider, kNumKnobs> knobs;
    std::array<juce::Label, kNumKnobs> captions;
    juce::TextButton subOnButton;
};
} // namespace nolvui::keys
