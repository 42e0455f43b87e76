#pragma once
// An editable value tag (the EQ strip's value boxes): double-click to type a value. Typed text
// that holds a digit goes to onValueText; afterwards the tag shows the slider's value text again.
#include <functional>

#include "ui/toolkit/EnumTag.h"

namespace nolvui
{
class ValueWindow : public EnumTag
{
public:
    ValueWindow (juce::Slider& slider, float fontSize);

    std::function<void (const juce::String&)> onValueText;

protected:
    void textWasEdited() override;
    void editorShown (juce::TextEditor*) override;
};
} // namespace nolvui
