/*
 * Makes a slider's tag editable: a double click opens an editor that editorShown styles to match,
 * and textWasEdited hands the typed text to onValueText, then refreshes the tag.
 */
#include "ui/toolkit/ValueWindow.h"

#include "ui/toolkit/Palette.h"

namespace nolvui
{
ValueWindow::ValueWindow (juce::Slider& s, float size) : EnumTag (s, size)
{
    fullWidth = true;
    setInterceptsMouseClicks (true, false);
    // The last false means that losing the focus keeps the typed text instead of discarding it.
    setEditable (false, true, false);
    setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xff120303));
    setColour (juce::Label::textWhenEditingColourId, kEnumTagInk);
    setColour (juce::Label::outlineWhenEditingColourId, kEnumTagInk.withAlpha ((juce::uint8) 0x8c));
    setTooltip ("Double-click to type a value");
}

void ValueWindow::editorShown (juce::TextEditor* textEditor)
{
    textEditor->setJustification (juce::Justification::centred);
    textEditor->setIndents (2, 0);
    textEditor->setBorder (juce::BorderSize<int> (0));
    textEditor->setColour (juce::TextEditor::highlightColourId, kEnumTagInk.withAlpha ((juce::uint8) 0x4c));
    textEditor->setColour (juce::CaretComponent::caretColourId, kEnumTagInk);
    textEditor->selectAll();
}

void ValueWindow::textWasEdited()
{
    // Text without a digit (a stray "-", letters) is no value: nothing is set.
    const auto text = getText().trim();
    // The text goes on whole, unit included: "-3 dB" passes, "-" does not.
    if (text.containsAnyOf ("0123456789") && onValueText)
        onValueText (text);
    refresh();
}
} // namespace nolvui
