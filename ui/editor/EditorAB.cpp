// A/B comparison: two snapshots of the parameter state for the life of this editor. The live
// sound belongs to one slot; recalling the other first keeps the live changes in the slot being
// left. A snapshot holds parameter values only: MIDI learn, the clip, the preset selection and
// the trim live outside the state tree and stay as they are. Message thread.
#include "ui/editor/PluginEditor.h"

using Editor = NolvBassSynthAudioProcessorEditor;

void Editor::setupAbComparison()
{
    ab.abSlotA = processorRef.apvts.copyState();
    ab.abSlotB = ab.abSlotA.createCopy();

    for (auto* b : { &ab.abButtonA, &ab.abButtonB, &ab.abCopyButton })
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1a0808));
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff9e1f14));
        b->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffff6070));
        b->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
    }
    ab.abButtonA.setTooltip ("Recall A");
    ab.abButtonB.setTooltip ("Recall B");
    ab.abCopyButton.setTooltip ("Copy the active slot to the other");

    ab.abButtonA.onClick = [this] { recallSlot (true); };
    ab.abButtonB.onClick = [this] { recallSlot (false); };
    ab.abCopyButton.onClick = [this] { copyToInactiveSlot(); };

    addAndMakeVisible (ab.abButtonA);
    addAndMakeVisible (ab.abButtonB);
    addAndMakeVisible (ab.abCopyButton);
    // The keys never toggle themselves: only recall and paste set which one is lit.
    ab.abButtonA.setToggleState (ab.abActiveIsA, juce::dontSendNotification);
    ab.abButtonB.setToggleState (! ab.abActiveIsA, juce::dontSendNotification);
}

void Editor::recallSlot (bool slotA)
{
    auto& apvts = processorRef.apvts;
    // Leaving the other slot: what was changed while it was live stays in it. Recalling the live
    // slot skips this and so reverts to its snapshot.
    if (ab.abActiveIsA != slotA)
        (slotA ? ab.abSlotB : ab.abSlotA) = apvts.copyState();

    // A deep copy, so later edits of the live state never reach the slot.
    const auto& slot = slotA ? ab.abSlotA : ab.abSlotB;
    if (slot.isValid())
        apvts.replaceState (slot.createCopy());

    ab.abActiveIsA = slotA;
    ab.abButtonA.setToggleState (ab.abActiveIsA, juce::dontSendNotification);
    ab.abButtonB.setToggleState (! ab.abActiveIsA, juce::dontSendNotification);
    updatePresetName();
    repaint();
}

void Editor::copyToInactiveSlot()
{
    // The live sound, the active slot and the lit key stay as they are.
    (ab.abActiveIsA ? ab.abSlotB : ab.abSlotA) = processorRef.apvts.copyState();
}
