#include "ui/header/AbComparison.h"

namespace nolvui::header
{
AbComparison::AbComparison (nolvprocessor::NolvBassSynthAudioProcessor& p) : processor (p) {}

void AbComparison::setUp (juce::Component& editor)
{
    slotA = processor.apvts().copyState();
    slotB = slotA.createCopy();

    for (auto* b : { &buttonA, &buttonB, &copyButton })
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1a0808));
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff9e1f14));
        b->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffff6070));
        b->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
    }
    buttonA.setTooltip ("Recall A");
    buttonB.setTooltip ("Recall B");
    copyButton.setTooltip ("Copy the active slot to the other");

    buttonA.onClick = [this] { recall (true); };
    buttonB.onClick = [this] { recall (false); };
    copyButton.onClick = [this] { copyToInactive(); };

    editor.addAndMakeVisible (buttonA);
    editor.addAndMakeVisible (buttonB);
    editor.addAndMakeVisible (copyButton);
    // The buttons never toggle themselves: only recall and paste set which one is lit.
    showActive();
}

void AbComparison::recall (bool toA)
{
    // Leaving the other slot: what was changed while it was live stays in it. Recalling the live
    // slot skips this and so reverts to its snapshot.
    auto replaced = processor.recallParameterState (toA ? slotA : slotB);
    if (activeIsA != toA)
        (toA ? slotB : slotA) = std::move (replaced);

    activeIsA = toA;
    showActive();
    if (onRecalled != nullptr)
        onRecalled();
}

void AbComparison::copyToInactive()
{
    (activeIsA ? slotB : slotA) = processor.apvts().copyState();
}

void AbComparison::showActive()
{
    buttonA.setToggleState (activeIsA, juce::dontSendNotification);
    buttonB.setToggleState (! activeIsA, juce::dontSendNotification);
}

void AbComparison::layOut()
{
    buttonA.setBounds (430, 34, 30, 22);
    buttonB.setBounds (464, 34, 30, 22);
    copyButton.setBounds (498, 34, 52, 22);
}
} // namespace nolvui::header
