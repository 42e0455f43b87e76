#pragma once
// The FX page: the effects rack as one component the editor owns. It holds the faceplate panel
// and, as the panel's children, every effect control (29 knobs with their captions, the five
// power lamps, the delay's PING-PONG and SYNC lamps, the five live displays and the five chain
// rows), binds them to their parameters, lays them out on the faceplates, shows the controls of
// the unit chosen in the chain, and writes a drop of one chain row on another into the
// processor's effect order.
//
// What the editor does with it: give it its whole area (setBounds (getLocalBounds()) in
// resized()), show it and bring it to the front for the FX page (setVisible), hide it for the
// other pages, and set onClose. The chain rows start their drags from the nearest
// juce::DragAndDropContainer above the page, so the editor must be one.
// Message thread only.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "ui/fx/FXPanel.h"
#include "ui/fx/FXSlot.h"
#include "ui/fx/FxDisplay.h"
#include "ui/fx/FxKnob.h"

class NolvBassSynthAudioProcessor;

class FxPage : public juce::Component, private juce::Timer
{
public:
    // One knob of a unit, in the order of the faceplate's control row.
    struct KnobSpec
    {
        const char* paramID;
        const char* caption;
    };
    static const std::vector<KnobSpec>& knobsOf (int unit);

    explicit FxPage (NolvBassSynthAudioProcessor&);
    ~FxPage() override;

    // The page's CLOSE key; the editor returns to its last main page.
    std::function<void()> onClose;

    // A chain row was clicked: show that unit's faceplate and controls.
    void showUnit (int unit);
    // A chain row was dropped on another: swap the two chain positions in the processor's
    // effect order (equal positions, or either outside 0..4, change nothing).
    void swapChain (int from, int to);
    int shownUnit() const noexcept { return shownFxUnit; }

    void resized() override;
    void visibilityChanged() override;

    // The parts, for the editor's cues, menus and value texts and for tests.
    FXPanel& panel() noexcept { return fxPanel; }
    FXSlot& slot (int position) { return *slots[(size_t) juce::jlimit (0, 4, position)]; }
    FxDisplay& display (int unit) { return *displays[(size_t) juce::jlimit (0, 4, unit)]; }
    juce::TextButton& lampButton (int unit) { return *lamps[(size_t) juce::jlimit (0, 4, unit)]; }
    juce::TextButton& pingPongButton() noexcept { return pingPong; }
    juce::TextButton& syncButton() noexcept { return sync; }
    FxKnob* knobFor (const juce::String& paramID);
    juce::Label* captionFor (const juce::String& paramID);

private:
    struct Control
    {
        int unit;
        KnobSpec spec;
        std::unique_ptr<FxKnob> knob;
        std::unique_ptr<juce::Label> caption;
    };

    void timerCallback() override;
    void setControlsVisible (bool visible);
    void layOutChain();
    void layOutUnit (int unit);
    void refreshLamps();

    NolvBassSynthAudioProcessor& processor;
    int shownFxUnit = 0;

    FXPanel fxPanel;
    std::vector<Control> controls;  // unit by unit, in each unit's row order
    std::array<std::unique_ptr<juce::TextButton>, 5> lamps;
    juce::TextButton pingPong { "PP" }, sync { "SYNC" };
    std::array<std::unique_ptr<FxDisplay>, 5> displays;
    std::array<std::unique_ptr<FXSlot>, 5> slots;

    // Declared after the controls they bind, so they go first.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> knobAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPage)
};
