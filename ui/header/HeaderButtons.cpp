/*
 * Wires the preset arrows, the preset window and the MENU button, and writes the processor's
 * current selection into the window. An arrow click goes through stepPreset, which selects in the
 * processor and then has showPreset read the selection back, so no copy of the index is held here.
 * The order of calls matters: setUp gives the window a text colour that styleForPanel then
 * replaces.
 */
#include "ui/header/HeaderButtons.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PropertyNames.h"

namespace nolvui::header
{
HeaderButtons::HeaderButtons (nolvprocessor::NolvBassSynthAudioProcessor& p) : processor (p) {}

void HeaderButtons::setUp (juce::Component& editor)
{
    presetPrevButton.onClick = [this] { stepPreset (-1); };
    presetNextButton.onClick = [this] { stepPreset (+1); };
    presetName.onClick = [this] {
        if (onBrowse != nullptr)
            onBrowse();
    };
    menuButton.onClick = [this] {
        if (onMenu != nullptr)
            onMenu();
    };

    editor.addAndMakeVisible (presetPrevButton);
    editor.addAndMakeVisible (presetNextButton);

    presetName.setJustificationType (juce::Justification::centred);
    presetName.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    presetName.setColour (juce::Label::textColourId, kText);
    presetName.setColour (juce::Label::outlineColourId, kText.withAlpha ((juce::uint8) 0x66));
    presetName.setFont (nolvFont (12.0f, false));
    presetName.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    editor.addAndMakeVisible (presetName);
    showPreset();

    menuButton.setColour (juce::TextButton::buttonColourId, kBodyDk);
    menuButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffff5050));
    editor.addAndMakeVisible (menuButton);
}

void HeaderButtons::styleForPanel()
{
    for (auto* b : { &menuButton, &presetPrevButton, &presetNextButton })
        b->getProperties().set (props::panelButton, true);
    presetName.setColour (juce::Label::textColourId, kPanelCaptionInk);
}

int HeaderButtons::layOut (int canvasWidth)
{
    // Placed from the right edge with gaps of 4: at a width of 1000 ">" starts at 932, the window
    // at 716 and "<" at 684.
    presetNextButton.setBounds (canvasWidth - 68, 32, 28, 26);
    presetName.setBounds (canvasWidth - 284, 32, 212, 26);
    const int left = presetName.getX() - 32;
    presetPrevButton.setBounds (left, 32, 28, 26);
    menuButton.setBounds (558, 34, 60, 22);
    return left;
}

void HeaderButtons::stepPreset (int delta)
{
    const auto shown = processor.shownPreset();
    const int n = shown.count;
    if (n == 0)
        return;
    // The remainder can be negative in C++, so n is added and the remainder taken again: from
    // index 0 of 10, a step of -1 gives -1, then 9.
    processor.selectPreset (((shown.index + delta) % n + n) % n);
    showPreset();
}

void HeaderButtons::showPreset()
{
    const auto shown = processor.shownPreset();
    const int n = shown.count, c = shown.index, f = shown.factoryCount;

    // The factory presets are counted without INIT; user presets on their own.
    juce::String counter;
    // Index 0 matches no branch and shows its name alone. With f = 41 and n = 44, index 40 reads
    // "40 / 40" and index 41 reads "USER 1 / 3".
    if (c < 0)
        counter = juce::String::fromUTF8 ("\xe2\x80\x94");
    else if (c > 0 && c < f)
        counter = juce::String (c) + " / " + juce::String (f - 1);
    else if (c >= f)
        counter = "USER " + juce::String (c - f + 1) + " / " + juce::String (n - f);

    const auto name = shown.name.toUpperCase();
    const auto text = counter.isEmpty() ? name : counter + "   " + name;
    if (presetName.getText() != text)
        presetName.setText (text, juce::dontSendNotification);
}
} // namespace nolvui::header
