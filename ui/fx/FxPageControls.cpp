// The FX page's own work: its switches, chain rows and lamps, the faceplate lettering, which
// unit's controls show, the chain's click and drop, and where everything sits (the faceplate
// geometry is FxPage.h's).
#include "ui/fx/FxPageControls.h"

#include <utility>

#include "ui/fx/FxPage.h"
#include "ui/toolkit/PropertyNames.h"

namespace nolvui::fx
{
namespace
{
using P = nolvparams::ParamId;

// Every unit's screen, built unit by unit.
template <size_t... U>
std::array<FxDisplay, sizeof...(U)> displaysOf (const nolvprocessor::EngineShared& shared, juce::AudioProcessorValueTreeState& apvts,
                                                std::index_sequence<U...>)
{
    return { { FxDisplay (shared, apvts, (int) U)... } };
}

// The unit whose row holds the delay's two switches.
constexpr int kSwitchesUnit = nolvfx::unitWithControl (P::delaySync);
static_assert (kSwitchesUnit >= 0 && kSwitchesUnit == nolvfx::unitWithControl (P::delayPingPong),
               "SYNC and PING-PONG are columns of one unit's row");

// Where a parameter's knob lies in the page's unit-by-unit arrays; -1 for another parameter.
int knobIndexOf (nolvparams::ParamId param) noexcept
{
    int index = 0;
    for (int u = 0; u < FxPageControls::kNumUnits; ++u)
        for (const auto p : knobsOf (u))
        {
            if (p == param)
                return index;
            ++index;
        }
    return -1;
}
} // namespace

FxPageControls::FxPageControls (const nolvprocessor::EngineShared& sharedIn, juce::AudioProcessorValueTreeState& apvtsIn,
                                std::function<void (int, int)> swap)
    : shared (sharedIn),
      apvts (apvtsIn),
      swapUnits (std::move (swap)),
      fxDisplays (displaysOf (sharedIn, apvtsIn, std::make_index_sequence<kNumUnits> {}))
{
}

nolvui::ControlRef FxPageControls::control (nolvparams::ParamId param) noexcept
{
    const int index = knobIndexOf (param);
    if (index < 0)
        return {};
    return { &knobs[(size_t) index], &captions[(size_t) index] };
}

std::array<nolvui::ControlRef, nolvfx::kMostFxKnobs> FxPageControls::unitControls (int unit) noexcept
{
    std::array<nolvui::ControlRef, nolvfx::kMostFxKnobs> slots {};
    const auto& params = knobsOf (unit);
    for (size_t s = 0; s < slots.size() && s < params.size(); ++s)
        slots[s] = control (params[s]);
    return slots;
}

void FxPageControls::setUpSwitchesAndRows()
{
    pingPongButton.setClickingTogglesState (true);
    pingPongButton.setTooltip ("Ping-pong delay");
    pingPongButton.getProperties().set (props::fxLamp, kSwitchesUnit);
    pingPongButton.getProperties().set (props::fxCaption, "PING-PONG");
    delaySyncButton.setClickingTogglesState (true);
    delaySyncButton.setTooltip ("Delay time follows the host tempo (DIV)");
    delaySyncButton.getProperties().set (props::fxLamp, kSwitchesUnit);
    delaySyncButton.getProperties().set (props::fxCaption, "SYNC");

    for (int k = 0; k < kNumUnits; ++k)
    {
        auto& slot = fxSlots[k];
        slot.setChainPosition (k);
        slot.setTooltip (juce::String::fromUTF8 ("Click to show this unit \xc2\xb7 drag onto another row to reorder the chain"));
        slot.onSelect = [this] (int unit) { showUnit (unit); };
        slot.onReorder = [this] (int from, int to) { swapChain (from, to); };
    }
}

void FxPageControls::linkDelaySwitches (std::vector<std::unique_ptr<nolvui::ButtonLink>>& links)
{
    links.push_back (nolvui::linkButton (apvts, nolvui::paramText (P::delayPingPong), pingPongButton));
    links.push_back (nolvui::linkButton (apvts, nolvui::paramText (P::delaySync), delaySyncButton));
}

void FxPageControls::setUpLamps (std::vector<std::unique_ptr<nolvui::ButtonLink>>& links)
{
    for (int k = 0; k < kNumUnits; ++k)
    {
        auto& lamp = fxLampButtons[k];
        lamp.setClickingTogglesState (true);
        lamp.setButtonText ("ON");
        lamp.getProperties().set (props::fxLamp, k);
        lamp.setTooltip (juce::String (FxPanel::unitTitle (k)) + " on/off");
        links.push_back (nolvui::linkButton (apvts, nolvui::paramText (onSwitchOf (k)), lamp));
    }
}

void FxPageControls::letterCaptions()
{
    for (int u = 0; u < kNumUnits; ++u)
    {
        for (const auto& slot : unitControls (u))
        {
            if (slot.caption != nullptr)
            {
                slot.caption->setColour (juce::Label::textColourId, juce::Colour (letteringOf (u).ink));
                slot.caption->setFont (captionFont (u));
            }
            if (slot.slider != nullptr)
            {
                // The faceplates carry their own read-outs: no bubble and no caption tooltip here
                // (a no-effect cue may give a knob a tooltip again).
                slot.slider->setPopupDisplayEnabled (false, false, nullptr, 2000);
                slot.slider->setTooltip ({});
            }
        }
    }
}

void FxPageControls::moveIntoPanel()
{
    // Adding to the panel takes a knob out of the editor the shared set-up added it to; hidden
    // ones stay hidden. The order is the panel's stacking order.
    for (int u = 0; u < kNumUnits; ++u)
    {
        for (const auto& slot : unitControls (u))
        {
            if (slot.slider == nullptr)
                continue;
            fxPanel.addChildComponent (*slot.slider);
            fxPanel.addChildComponent (*slot.caption);
        }
        fxPanel.addChildComponent (fxLampButtons[u]);
    }
    fxPanel.addChildComponent (pingPongButton);
    fxPanel.addChildComponent (delaySyncButton);
    for (auto& d : fxDisplays)
        fxPanel.addChildComponent (d);
    for (auto& s : fxSlots)
        fxPanel.addChildComponent (s);
}

void FxPageControls::setShown (bool visible)
{
    for (int u = 0; u < kNumUnits; ++u)
    {
        const bool on = visible && u == shownFxUnit;
        for (const auto& slot : unitControls (u))
        {
            if (slot.slider == nullptr)
                continue;
            slot.slider->setVisible (on);
            slot.caption->setVisible (on);
        }
        fxLampButtons[u].setVisible (on);
        // A display the layout has not sized yet stays hidden (its poll with it).
        auto& display = fxDisplays[(size_t) u];
        display.setVisible (on && display.getWidth() > 0 && display.getHeight() > 0);
    }
    pingPongButton.setVisible (visible && shownFxUnit == kSwitchesUnit);
    delaySyncButton.setVisible (visible && shownFxUnit == kSwitchesUnit);
    for (auto& slot : fxSlots)
        slot.setVisible (visible);
}

void FxPageControls::showUnit (int unit)
{
    shownFxUnit = juce::jlimit (0, kNumUnits - 1, unit);
    fxPanel.showUnit (shownFxUnit);
    if (fxPanel.isVisible())
        setShown (true);
    if (onRelayout)
        onRelayout();
}

void FxPageControls::swapChain (int from, int to)
{
    if (from == to)
        return;
    // One whole-word store; positions outside the chain leave the word alone. The render thread reads
    // the order once per block, so the next block plays the new chain.
    swapUnits (from, to);
    if (onRelayout)
        onRelayout();
}

void FxPageControls::layOut (juce::Rectangle<int> canvas)
{
    fxPanel.setBounds (canvas);

    std::array<FxSlot*, kNumUnits> rows {};
    for (size_t k = 0; k < rows.size(); ++k)
        rows[k] = &fxSlots[k];
    layOutChain (fxPanel, rows, shared.fxOrder.load(), shownFxUnit);

    const auto Wf = (float) fxPanel.getWidth(), Hf = (float) fxPanel.getHeight();
    for (int u = 0; u < kNumUnits; ++u)
    {
        UnitParts parts;
        const auto slots = unitControls (u);
        for (size_t s = 0; s < slots.size(); ++s)
        {
            parts.knobs[s] = dynamic_cast<FxKnob*> (slots[s].slider);
            parts.captions[s] = slots[s].caption;
        }
        parts.lamp = &fxLampButtons[u];
        parts.display = &fxDisplays[(size_t) u];
        if (u == kSwitchesUnit)
        {
            parts.sync = &delaySyncButton;
            parts.pingPong = &pingPongButton;
        }
        layOutUnit (FxPanel::faceRect (Wf, Hf, u), u, parts);
    }
}

void FxPageControls::showUnitsOn()
{
    for (auto& row : fxSlots)
        row.showUnitOn (nolvui::plainValueOf (apvts, onSwitchOf (row.unit())) > 0.5f);
}

void FxPageControls::showDelaySilent (bool silent, const juce::String& why)
{
    const auto alpha = silent ? 0.55f : 1.0f;
    if (std::abs (pingPongButton.getAlpha() - alpha) > 0.01f)
    {
        pingPongButton.setAlpha (alpha);
        pingPongButton.setTooltip (silent ? why : juce::String ("Ping-pong delay"));
    }
}
} // namespace nolvui::fx
