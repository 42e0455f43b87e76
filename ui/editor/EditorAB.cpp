// A/B comparison: two snapshots of the parameter state for the life of this editor. The live
// sound belongs to one slot; recalling the other first keeps the live changes in the slot being
// left. A snapshot holds parameter values only: MIDI learn, the clip, the preset selection and
// the trim live outside the state tree and stay as they are. Message thread.
#include "ui/editor/PluginEditor.h"

using Editor = NolvBassSynthAudioProcessorEditor;

void Editor::setupAbComparison()
{
    abSlotA = processorRef.apvts.copyState();
    abSlotB = abSlotA.createCopy();

    for (auto* b : { &abButtonA, &abButtonB, &abCopyButton })
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1a0808));
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff9e1f14));
        b->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffff6070));
        b->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
    }
    abButtonA.setTooltip ("Recall A");
    abButtonB.setTooltip ("Recall B");
    abCopyButton.setTooltip ("Copy the active slot to the other");

    abButtonA.onClick = [this] { recallSlot (true); };
    abButtonB.onClick = [this] { recallSlot (false); };
    abCopyButton.onClick = [this] { copyToInactiveSlot(); };

    addAndMakeVisible (abButtonA);
    addAndMakeVisible (abButtonB);
    addAndMakeVisible (abCopyButton);
    // The keys never toggle themselves: only recall and paste set which one is lit.
    abButtonA.setToggleState (abActiveIsA, juce::dontSendNotification);
    abButtonB.setToggleState (! abActiveIsA, juce::dontSendNotification);
}

void Editor::recallSlot (bool slotA)
{
    auto& apvts = processorRef.apvts;
    // Leaving the other slot: what was changed while it was live stays in it. Recalling the live
    // slot skips this and so reverts to its snapshot.
    if (abActiveIsA != slotA)
        (slotA ? abSlotB : abSlotA) = apvts.copyState();

    // A deep copy, so later edits of the live state never reach the slot.
    const auto& slot = slotA ? abSlotA : abSlotB;
    if (slot.isValid())
        apvts.replaceState (slot.createCopy());

    abActiveIsA = slotA;
    abButtonA.setToggleState (abActiveIsA, juce::dontSendNotification);
    abButtonB.setToggleState (! abActiveIsA, juce::dontSendNotification);
    updatePresetName();
    repaint();
}

void Editor::copyToInactiveSlot()
{
    // The live sound, the active slot and the lit key stay as they are.
    (abActiveIsA ? abSlotB : abSlotA) = processorRef.apvts.copyState();
}
