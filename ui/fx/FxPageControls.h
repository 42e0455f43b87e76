#pragma once
// The FX page: the panel that paints the shown unit's faceplate and the chain column, and every
// control on it: each unit's knobs and captions, its ON lamp and screen, the delay's SYNC and
// PING-PONG switches, and a chain row per unit. Only the shown unit's controls are visible; a chain
// row's click shows its unit, a drop swaps two units of the processor's effect order. The knobs
// are set up and bound from the editor's control table like every other knob (control() hands
// them out by parameter); this class does what is the page's own. Message thread only.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "params/ParamIds.h"
#include "processor/EngineShared.h"
#include "processor/fx/FxUnits.h"
#include "ui/fx/FxPanel.h"
#include "ui/fx/FxSlot.h"
#include "ui/fx/FxDisplay.h"
#include "ui/fx/FxKnob.h"
#include "ui/toolkit/ControlLinks.h"
#include "ui/toolkit/ControlRef.h"
#include "ui/toolkit/ParamAccess.h"

struct EditorProbe;

namespace nolvui::fx
{
class FxPageControls
{
public:
    static constexpr int kNumUnits = nolvfx::kNumFxUnits;
    // Every unit's knobs together.
    static constexpr int kNumKnobs = nolvfx::kNumFxKnobs;

    // swapUnits: swaps two chain positions of the processor's effect order (one whole-word store).
    FxPageControls (const nolvprocessor::EngineShared&, juce::AudioProcessorValueTreeState&, std::function<void (int from, int to)> swapUnits);

    // The knob and caption of one of the page's parameters; nulls for any other parameter.
    nolvui::ControlRef control (nolvparams::ParamId) noexcept;
    // A unit's controls in the order of its faceplate row; the rest of the array is empty.
    std::array<nolvui::ControlRef, nolvfx::kMostFxKnobs> unitControls (int unit) noexcept;

    // Set-up, in the editor's construction order: the switches and chain rows (after the knobs are
    // set up), the lamps with their links, then the faceplate lettering, then everything moved
    // into the panel.
    void setUpSwitchesAndRows();
    void setUpLamps (std::vector<std::unique_ptr<nolvui::ButtonLink>>& links);
    void linkDelaySwitches (std::vector<std::unique_ptr<nolvui::ButtonLink>>& links);
    void letterCaptions();
    void moveIntoPanel();

    FxPanel& panel() noexcept { return fxPanel; }
    // Called after a unit was shown or the chain reordered: the editor lays out and repaints.
    std::function<void()> onRelayout;

    // Shows the page's controls (only the shown unit's) or hides them all.
    void setShown (bool visible);
    void showUnit (int unit);
    int shownUnit() const noexcept { return shownFxUnit; }
    // Places the panel over the whole canvas, the chain rows from the effect order and every unit
    // on its faceplate (shown or not, so switching units only changes visibility).
    void layOut (juce::Rectangle<int> canvas);

    // The poll: each chain row's lamp from its unit's on-switch (repainted only on a change).
    void showUnitsOn();
    // The ping-pong lamp fades while the delay is silent, and says why.
    void showDelaySilent (bool silent, const juce::String& why);

private:
    friend struct ::EditorProbe;

    void swapChain (int from, int to);

    const nolvprocessor::EngineShared& shared;
    juce::AudioProcessorValueTreeState& apvts;
    std::function<void (int, int)> swapUnits;

    // Knobs and captions unit by unit, each unit's in its faceplate order (knobsOf).
    std::array<FxKnob, kNumKnobs> knobs;
    std::array<juce::Label, kNumKnobs> captions;
    juce::TextButton pingPongButton { "PP" };
    juce::TextButton delaySyncButton { "SYNC" };
    std::array<FxDisplay, kNumUnits> fxDisplays;   // unit by unit
    FxSlot fxSlots[kNumUnits];                     // chain position by position
    juce::TextButton fxLampButtons[kNumUnits];     // unit by unit
    FxPanel fxPanel;
    int shownFxUnit = 0;   // the unit on the faceplate
};
} // namespace nolvui::fx
