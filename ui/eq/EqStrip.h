#pragma once
// The EQ page's band strip: one band of the eight-band EQ at a time, with four knobs (FREQ, GAIN,
// Q, MODE) under captions and value boxes, the band's ON button, RESET, eight band buttons and the
// band lamps. Choosing a band (a band button, or a node pressed on the EQ graph) re-binds the strip
// to that band's five parameters. Controls that have no audible effect in the band's state are
// drawn subdued and say why in their tooltips.
//
// What the editor does with it: own it after the graph (EqStrip eqStrip { processor.apvts(),
// processor.generation(), processor.uiSettings().eqBand, eqGraph }), give it canvasArea() in
// resized(), show it with the EQ page and hide it otherwise (it paints no backdrop: the editor's
// panel shows through), and register itself as mouse listener on the four knobs() for its
// parameter menu. While visible the strip polls on its own 33 ms timer (band lamps and cues);
// calling updateEqStripCues() from the editor's cue pass as well is harmless.
// The strip installs the graph's onBandSelected hook and clears it when it goes.
// Message thread only.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

#include "params/ParamIds.h"
#include "ui/displays/EqBandLamps.h"
#include "ui/toolkit/ControlLinks.h"
#include "ui/toolkit/EnumTag.h"

namespace nolvui::displays
{
class Eq8Display;
} // namespace nolvui::displays

namespace nolvui::eq
{
class EqStrip : public juce::Component, private juce::Timer
{
public:
    enum Knob { freqKnob = 0, gainKnob, qKnob, modeKnob };

    // keptBand: the band the instance keeps between editors (-1 none chosen yet).
    // generation: the processor's count of whole-sound replacements (its knobs' drags end at one).
    EqStrip (juce::AudioProcessorValueTreeState&, const nolvprocessor::StateGeneration& generation, int& keptBand, displays::Eq8Display& graph);
    ~EqStrip() override;

    // Where the strip sits on the editor's 1080 x 904 canvas; its children are laid out for it.
    static juce::Rectangle<int> canvasArea() { return { 805, 640, 242, 234 }; }

    // Shows a band (any int, clamped to 0..7): remembers it in keptBand, highlights it on the
    // graph and its button, re-binds the five controls, refreshes texts, tooltips and cues.
    void selectEqBand (int band);
    int selectedBand() const noexcept { return selectedEqBand; }
    // Dims the controls that have no effect in the shown band's state and sets their tooltips.
    void updateEqStripCues();
    // One poll: band lamps from the bands' switches, then the cues.
    void refresh();

    // Typed text for a value box of the shown band (the parameter named by band 0's of its kind:
    // eqFreq0, eqGain0, eqQ0); one change gesture. Text that reads as NaN or infinity is refused.
    void applyTypedValue (nolvparams::ParamId ofBand0, const juce::String& text);
    // RESET: the shown band to BELL, its default gain and Q, each as one change gesture;
    // frequency and switch stay.
    void resetBand();

    //== The parts (the editor's parameter menu and tests) ===================================
    std::array<juce::Slider*, 4> knobs() noexcept { return { &stripFreq, &stripGain, &stripQ, &stripMode }; }
    juce::Slider& knob (Knob k) noexcept { return *knobs()[(size_t) k]; }
    juce::Label& caption (Knob k) noexcept { return stripCaptions[(size_t) k]; }
    EnumTag* valueBox (Knob k) noexcept { return stripValues[(size_t) k].get(); }
    juce::TextButton& bandButton (int band) noexcept { return eqBandButtons[(size_t) juce::jlimit (0, 7, band)]; }
    juce::TextButton& onButton() noexcept { return stripOnButton; }
    juce::TextButton& resetButton() noexcept { return eqResetButton; }
    displays::EqBandLamps& lamps() noexcept { return eqBandLamps; }

    void resized() override;
    void visibilityChanged() override;

private:
    void timerCallback() override;
    void setUpKnob (juce::Slider&, juce::Label& caption, const char* captionText, int panelRole);
    int initialBand() const;

    juce::AudioProcessorValueTreeState& apvts;
    const nolvprocessor::StateGeneration& generation;
    int& keptBand;
    displays::Eq8Display& graph;
    int selectedEqBand = 0;

    std::array<juce::TextButton, 8> eqBandButtons;
    displays::EqBandLamps eqBandLamps;
    juce::Slider stripFreq, stripGain, stripQ, stripMode;
    std::array<juce::Label, 4> stripCaptions;
    std::array<std::unique_ptr<EnumTag>, 4> stripValues;   // ValueWindow for FREQ, GAIN, Q; EnumTag for MODE
    juce::TextButton stripOnButton { "ON" }, eqResetButton { "RESET" };

    // Declared after the controls they bind, so they go first; replaced on every band change.
    std::array<std::unique_ptr<nolvui::SliderLink>, 4> knobAttachments;
    std::unique_ptr<nolvui::ButtonLink> onAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqStrip)
};
} // namespace nolvui::eq
