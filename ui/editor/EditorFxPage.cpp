// The FX page as the editor assembles it from its own members: the effect knobs, captions, lamps,
// displays and chain rows live inside the FX panel, lettered like their faceplates, and only the
// shown unit's controls are visible. The chain rows show a unit on a click and swap two units of
// the processor's effect order on a drop. Placement comes from the faceplate geometry (fxpage).
#include "ui/editor/PluginEditor.h"
#include "ui/fx/FxPage.h"

using Editor = NolvBassSynthAudioProcessorEditor;

void Editor::letterFxCaptions()
{
    for (int u = 0; u < 5; ++u)
    {
        for (const auto& slot : fxUnitControls (u))
        {
            if (slot.caption != nullptr)
            {
                slot.caption->setColour (juce::Label::textColourId, juce::Colour (fxpage::letteringOf (u).ink));
                slot.caption->setFont (fxpage::captionFont (u));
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

void Editor::moveFxControlsIntoPanel()
{
    // Adding to the panel takes each one out of the editor; hidden ones stay hidden.
    for (int u = 0; u < 5; ++u)
    {
        for (const auto& slot : fxUnitControls (u))
        {
            if (slot.slider == nullptr)
                continue;
            fxPanel.addChildComponent (*slot.slider);
            fxPanel.addChildComponent (*slot.caption);
        }
        fxPanel.addChildComponent (fx.fxLampButtons[u]);
    }
    fxPanel.addChildComponent (fx.pingPongButton);
    fxPanel.addChildComponent (fx.delaySyncButton);
    for (auto& d : fx.fxDisplays)
        fxPanel.addChildComponent (d);
    for (auto& s : fx.fxSlots)
        fxPanel.addChildComponent (s);
}

void Editor::setFXControlsVisible (bool visible)
{
    for (int u = 0; u < 5; ++u)
    {
        const bool on = visible && u == fx.shownFxUnit;
        for (const auto& slot : fxUnitControls (u))
        {
            if (slot.slider == nullptr)
                continue;
            slot.slider->setVisible (on);
            slot.caption->setVisible (on);
        }
        fx.fxLampButtons[u].setVisible (on);
        // A display the layout has not sized yet stays hidden (its poll with it).
        auto& display = fx.fxDisplays[u];
        display.setVisible (on && display.getWidth() > 0 && display.getHeight() > 0);
    }
    fx.pingPongButton.setVisible (visible && fx.shownFxUnit == 0);
    fx.delaySyncButton.setVisible (visible && fx.shownFxUnit == 0);
    for (auto& slot : fx.fxSlots)
        slot.setVisible (visible);
}

void Editor::showFxUnit (int unit)
{
    fx.shownFxUnit = juce::jlimit (0, 4, unit);
    if (fxPanel.shownUnit != fx.shownFxUnit)
    {
        fxPanel.shownUnit = fx.shownFxUnit;
        fxPanel.repaint();
    }
    if (fxPanel.isVisible())
        setFXControlsVisible (true);
    resized();
    repaint();
}

void Editor::swapFxChain (int from, int to)
{
    if (from == to)
        return;
    // One whole-word store; positions outside 0..4 leave the word alone. The render thread reads
    // the order once per block, so the next block plays the new chain.
    processorRef.swapFxOrder (from, to);
    resized();
    repaint();
}

void Editor::layoutFxPage()
{
    fxPanel.setBounds (0, 0, getWidth(), getHeight());

    std::array<FXSlot*, 5> rows {};
    for (size_t k = 0; k < rows.size(); ++k)
        rows[k] = &fx.fxSlots[k];
    fxpage::layOutChain (fxPanel, rows, processorRef.shared.fxOrder.load(), fx.shownFxUnit);

    // Every unit is laid out, shown or not, so switching units only changes visibility.
    const auto Wf = (float) fxPanel.getWidth(), Hf = (float) fxPanel.getHeight();
    for (int u = 0; u < 5; ++u)
    {
        fxpage::UnitParts parts;
        const auto slots = fxUnitControls (u);
        for (size_t s = 0; s < slots.size(); ++s)
        {
            parts.knobs[s] = dynamic_cast<FxKnob*> (slots[s].slider);
            parts.captions[s] = slots[s].caption;
        }
        parts.lamp = &fx.fxLampButtons[u];
        parts.display = &fx.fxDisplays[u];
        if (u == 0)
        {
            parts.sync = &fx.delaySyncButton;
            parts.pingPong = &fx.pingPongButton;
        }
        fxpage::layOutUnit (FXPanel::faceRect (Wf, Hf, u), u, parts);
    }
}
