#pragma once
// The EQ page's graph: on a phosphor screen with a logarithmic axis of 20 Hz .. 20 kHz and a gain
// axis of +-24 dB, a live analyser of the instrument's output, the summed magnitude response of
// the eight EQ bands (from the coefficients the render thread runs at that moment), and one node
// per band that is a handle: press to select, drag for frequency and gain, wheel for Q,
// right-click for the on switch and the filter mode.
//
// The analyser runs on a 33 ms timer only while the graph is visible. Everything here runs on the
// message thread; the scope ring and the band coefficients are read without locks, each value as
// one atomic load, so a copy may mix two blocks - which the picture shows unchanged.
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "params/ParamIds.h"
#include "processor/EngineShared.h"
#include "ui/toolkit/CrtFace.h"

struct Eq8DisplayProbe;

namespace nolvui::displays
{
class Eq8Display : public juce::Component,
                   public juce::SettableTooltipClient,
                   public juce::Timer
{
public:
    static constexpr int kBands = 8;
    static constexpr int kFftOrder = 11;
    static constexpr int kFftSize = 1 << kFftOrder;   // 2048 points: the scope ring's length
    static constexpr int kBins = kFftSize / 2;        // levels shown, bins 0..1023
    static constexpr float kFloorDb = -90.0f;         // the analyser's floor (silence)
    static constexpr float kFallDbPerTick = 1.5f;     // release of the analyser, per 33 ms tick
    static constexpr float kNodeRadius = 10.0f;
    static constexpr float kHitRadius = 14.0f;        // a press strictly closer than this picks a node

    Eq8Display (const nolvprocessor::EngineShared& shared, juce::AudioProcessorValueTreeState& apvts);
    ~Eq8Display() override;

    //== Editing (Eq8DisplayEditing.cpp) ======================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    // Every 33 ms while visible: one analyser frame, then a repaint when the spectrum or anything
    // else the picture shows changed since the last one.
    void timerCallback() override;

    //== Axes (W, H: the graph's size) =========================================================
    // 0 at 20 Hz (and below), 1 at 20 kHz (and above), logarithmic between.
    static float freqPosition (float hz);
    // The frequency column x stands for.
    static float freqAt (float x, float W);
    // +24 dB on the top edge, -24 dB on the bottom edge.
    static float gainY (float db, float H);
    // A node's centre for a band at hz and db, kept clear of the label strips.
    static juce::Point<float> nodeCentreFor (float hz, float db, float W, float H);

    //== Bands ===================================================================================
    // The band's mode is LOW PASS, HI PASS or NOTCH: a cut, which has no gain.
    bool bandIsCut (int band) const;
    // The node centre of a band from its parameters now.
    juce::Point<float> nodeCentre (int band) const;
    // The lowest band whose node centre lies strictly closer than 14 px to (x, y); -1 when none.
    int hitTestNode (float x, float y) const;

    // The summed response in dB at hz of the bands switched on (onMask bit b), from the published
    // coefficients at the processor's rate. A rate that is not above 0 (an unprepared processor)
    // adds nothing: 0 dB.
    float responseDb (float hz, unsigned onMask) const;
    // Bit b set while band b's switch is on.
    unsigned bandsOnMask() const;

    // The analyser bin column x shows at sample rate sr; -1 when sr is not above 0 (no spectrum).
    static int binForColumn (float x, float W, double sr);

    //== The band menu ===========================================================================
    static constexpr int kMenuToggleOn = 100;   // menu ids 1..6 choose mode id - 1
    juce::PopupMenu modeMenu (int band) const;
    // Acts on the menu's result for the band it was opened for (0: dismissed, nothing).
    void applyModeMenuResult (int band, int result);
    void showModeMenu (int band);
    // The hover text for a node: the cut-mode explanation for a band that is on and cut; else empty.
    juce::String tooltipForBand (int band) const;

    std::function<void (int band)> onBandSelected;   // the user picked a node (after the selection is set)

    // The band drawn as selected; -1 none.
    int selection() const noexcept { return selectedBand; }
    // Draws the band as selected (-1: none); repaints when it changed.
    void showSelected (int band)
    {
        if (selectedBand != band)
        {
            selectedBand = band;
            repaint();
        }
    }

private:
    friend struct ::Eq8DisplayProbe;   // tests read the analyser's levels and the drag

    CrtFace crt;
    const nolvprocessor::EngineShared& shared;                    // what the render thread publishes
    juce::AudioProcessorValueTreeState& apvts;     // the parameters it shows (and sets)
    juce::dsp::FFT fft { kFftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) kFftSize, juce::dsp::WindowingFunction<float>::hann, true };
    std::vector<float> spectrum = std::vector<float> ((size_t) kBins, kFloorDb);   // smoothed dB per bin
    int dragBand = -1;       // band whose node is being dragged; -1 none
    int selectedBand = -1;   // band drawn as selected; -1 none

    float rawValue (nolvparams::ParamId ofBand0, int band) const;   // ofBand0: eqFreq0, eqGain0, ...
    void writePlain (nolvparams::ParamId ofBand0, int band, float plain);
    void beginDragGestures (int band);
    void endDragGestures();

    // The parameters of the drag in progress, each inside an open change gesture.
    std::vector<juce::RangedAudioParameter*> gestureParams;
    // What the last repaint from the timer showed: the spectrum, and the rate, the selection and
    // per band its switch, mode, frequency, gain and five coefficients.
    using Inputs = std::array<float, 2 + kBands * 9>;
    std::vector<float> shownSpectrum;
    Inputs shownInputs {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Eq8Display)
};
} // namespace nolvui::displays
