/*
 * Gives the preset and bassline browsers one look, so a change here shows in both. Each function
 * only builds, paints or sets properties on what it is handed and keeps nothing between calls.
 */
#include "ui/panels/BrowserLook.h"

namespace nolvui::panels
{
juce::Font monoFont (float height, float extraKerning)
{
    juce::Font f (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::bold);
    if (extraKerning != 0.0f)
        f.setExtraKerningFactor (extraKerning);
    return f;
}

void paintPanel (juce::Graphics& g, int width, int height)
{
    g.fillAll (juce::Colour (0xff080202));
    g.setColour (juce::Colour (0xff140404));
    // The band is cut down for a panel shorter than 46; the two-pixel rule drawn next at y 44
    // takes the band's last rows, 44 and 45.
    g.fillRect (0, 0, width, juce::jmin (height, kHeaderHeight));
    g.setColour (juce::Colour (0xff9e1f14));
    g.fillRect (0, 44, width, 2);
}

juce::Colour paintRowBase (juce::Graphics& g, int width, int height, bool current, bool selected)
{
    // Current wins over selected, so a row that is both gets the current fill.
    g.fillAll (current ? juce::Colour (0xff3a0810) : selected ? juce::Colour (0xff220a10) : kListBackground);
    if (width > 0)
    {
        g.setColour (juce::Colour (0xff2a1212));
        g.fillRect (0, height - 1, width, 1);
    }
    if (! current)
        return juce::Colour (0xe6ff6070);

    // Drawn after the separator, so the mark covers its first three pixels.
    g.setColour (juce::Colour (0xff9e1f14));
    g.fillRect (0, 0, 3, height);
    return juce::Colours::white;
}

void styleTitle (juce::Label& title, const juce::String& text)
{
    title.setText (text, juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centredLeft);
    title.setColour (juce::Label::textColourId, kTitleInk);
    title.setFont (monoFont (16.0f, 0.28f));
}

void styleCloseButton (juce::TextButton& close)
{
    close.setButtonText ("CLOSE");
    close.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a0d0d));
    close.setColour (juce::TextButton::textColourOffId, kTitleInk);
}

void styleList (juce::ListBox& list)
{
    list.setRowHeight (kRowHeight);
    list.setColour (juce::ListBox::backgroundColourId, kListBackground);
    list.setOutlineThickness (0);
}
} // namespace nolvui::panels
