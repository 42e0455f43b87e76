/*
 * Shows a short message under a badge and takes it away again by timer or mouse press. show()
 * stores the text, measures it with tooltipLayout(), lets placement() turn the measure into bounds
 * and starts the timer; paint() draws from the stored text. Both ways of hiding end in dismiss(),
 * which stops the timer so that it fires once per showing.
 */
#include "ui/panels/UpdateNote.h"
#include "ui/toolkit/TooltipPlacement.h"

#include <cmath>
#include <limits>

namespace nolvui::panels
{
UpdateNote::~UpdateNote()
{
    stopTimer();
}

juce::String UpdateNote::textFor (const nolvupdate::UpdateChecker& checker)
{
    if (checker.knowsNewerVersion())
        return "Version " + checker.getInfo().latest + " available";
    return juce::String (juce::CharPointer_UTF8 ("You\xe2\x80\x99re up to date"));
}

juce::Rectangle<int> UpdateNote::placement (float textWidth, float textHeight,
                                            juce::Rectangle<int> badge, int editorWidth, int editorHeight)
{
    int width = (int) std::ceil (textWidth + 18.0f) + 1;
    int height = (int) std::ceil (textHeight + 12.0f) + 1;
    // For a text 100.2 wide the note is ceil (118.2) + 1 = 120 wide; under a badge at x 558, 60
    // wide, it starts at 558 + 30 - 60 = 528.
    int x = badge.getX() + badge.getWidth() / 2 - width / 2;
    int y = badge.getBottom() + 4;

    // The size is limited before the position, because the position's limits depend on the final
    // size.
    width = juce::jmin (width, editorWidth);
    height = juce::jmin (height, editorHeight);
    x = juce::jlimit (0, juce::jmax (0, editorWidth - width), x);
    y = juce::jlimit (0, juce::jmax (0, editorHeight - height), y);
    return { x, y, width, height };
}

void UpdateNote::show (const juce::String& newText, juce::Rectangle<int> badgeBounds)
{
    text = newText;
    // Sized as a tooltip of the same text is: the editor's tooltip layout and padding.
    const auto layout = tooltipLayout (text);
    const auto* parent = getParentComponent();
    // Without a parent there is no area to stay inside, so a huge one is assumed.
    const int editorWidth = parent != nullptr ? parent->getWidth() : std::numeric_limits<int>::max() / 2;
    const int editorHeight = parent != nullptr ? parent->getHeight() : std::numeric_limits<int>::max() / 2;

    setBounds (placement (layout.getWidth(), layout.getHeight(), badgeBounds, editorWidth, editorHeight));
    setVisible (true);
    toFront (false);
    repaint();
    startTimer (kShowMs);
}

void UpdateNote::mouseDown (const juce::MouseEvent&)
{
    dismiss();
}

void UpdateNote::timerCallback()
{
    dismiss();
}

void UpdateNote::dismiss()
{
    stopTimer();
    setVisible (false);
}

void UpdateNote::paint (juce::Graphics& g)
{
    // Drawn by the look-and-feel, as every tooltip of the editor is (its panel, font and layout).
    getLookAndFeel().drawTooltip (g, text, getWidth(), getHeight());
}
} // namespace nolvui::panels
