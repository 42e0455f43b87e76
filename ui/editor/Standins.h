#pragma once
// Placeholders for the widgets the editor owns whose real classes are still being built (the EQ
// graph, the two browsers and the about panel). Each has the constructor and the fields the
// editor uses, and paints a faint labelled box so that a page shows where the widget will sit.
// When a real class lands, its placeholder goes from this file and the editor includes the real
// header instead.
#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

class NolvBassSynthAudioProcessor;

namespace nolvstandin
{
// A dark box with the widget's name, so a placeholder is seen where it sits.
inline void paintBox (juce::Component& c, juce::Graphics& g, const char* name, bool opaque)
{
    const auto area = c.getLocalBounds().toFloat();
    g.setColour (opaque ? juce::Colour (0xff140404) : juce::Colour (0x66000000));
    if (opaque)
        g.fillAll();
    else
        g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colour (0x40f1e5c9));
    g.drawRoundedRectangle (area.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (juce::Colour (0x80f1e5c9));
    g.setFont (juce::Font (11.0f));
    g.drawText (name, c.getLocalBounds().reduced (4), juce::Justification::topLeft, true);
}
} // namespace nolvstandin

class EQ8Display : public juce::Component
{
public:
    explicit EQ8Display (NolvBassSynthAudioProcessor&) {}
    void paint (juce::Graphics& g) override { nolvstandin::paintBox (*this, g, "EQ8Display", false); }

    int selectedBand = 0;
    std::function<void (int band)> onBandSelected;
};

class PresetBrowser : public juce::Component
{
public:
    explicit PresetBrowser (NolvBassSynthAudioProcessor&) {}
};

class ClipBrowser : public juce::Component
{
public:
    explicit ClipBrowser (NolvBassSynthAudioProcessor&) {}
};

class AboutPanel : public juce::Component
{
};
