#pragma once
// Placeholders for the widgets the editor owns whose real classes are built elsewhere (the
// instrument displays, the effects rack, the clip editor, the browsers, the about panel and the
// update note). Each has the constructor and the fields the editor uses, and paints a faint
// labelled box so that a page shows where the widget will sit. When a real class lands, its
// placeholder goes from this file and the editor includes the real header instead.
#include <juce_audio_utils/juce_audio_utils.h>

#include <bitset>
#include <functional>

#include "ui/toolkit/Palette.h"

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

class ADSRViewer : public juce::Component
{
public:
    ADSRViewer (NolvBassSynthAudioProcessor&, bool filterEnvelope) : filter (filterEnvelope) {}
    void paint (juce::Graphics& g) override { nolvstandin::paintBox (*this, g, filter ? "ADSRViewer (filter)" : "ADSRViewer (amp)", false); }

private:
    bool filter;
};

class ScopeDisplay : public juce::Component
{
public:
    explicit ScopeDisplay (NolvBassSynthAudioProcessor&) {}
    void paint (juce::Graphics& g) override { nolvstandin::paintBox (*this, g, "ScopeDisplay", false); }
};

class HaloRing : public juce::Component
{
public:
    HaloRing (juce::Slider&, NolvBassSynthAudioProcessor&) { setInterceptsMouseClicks (false, false); }
};

class HaloDisplay : public juce::Component
{
public:
    explicit HaloDisplay (NolvBassSynthAudioProcessor&)
    {
        setOpaque (true);
        setInterceptsMouseClicks (false, false);
    }
    void paint (juce::Graphics& g) override { nolvstandin::paintBox (*this, g, "HaloDisplay", true); }

    juce::Rectangle<float> insetArea;
};

class ModWheelMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    ModWheelMeter()
    {
        setTooltip ("Mod wheel (MIDI CC1), live. MW DEST and MW AMT act only while the wheel is above zero.");
    }
    void paint (juce::Graphics& g) override { nolvstandin::paintBox (*this, g, "ModWheelMeter", false); }

    float value = 0.0f;
};

class EQ8Display : public juce::Component
{
public:
    explicit EQ8Display (NolvBassSynthAudioProcessor&) {}
    void paint (juce::Graphics& g) override { nolvstandin::paintBox (*this, g, "EQ8Display", false); }

    int selectedBand = 0;
    std::function<void (int band)> onBandSelected;
};

class EQBandLamps : public juce::Component
{
public:
    bool on[8] = {};
    int cellWidth = 23, cellGap = 4;
};

// An effect knob: a plain slider until the real one limits presses to its drawn face.
class FxKnob : public juce::Slider
{
};

class FxDisplay : public juce::Component
{
public:
    FxDisplay (NolvBassSynthAudioProcessor&, int effectUnit) : unit (effectUnit) {}
    void paint (juce::Graphics& g) override { nolvstandin::paintBox (*this, g, "FxDisplay", false); }

    const int unit;
};

class FXSlot : public juce::Component, public juce::SettableTooltipClient
{
public:
    void paint (juce::Graphics& g) override { nolvstandin::paintBox (*this, g, typeName.toRawUTF8(), false); }

    int slotIndex = 0;
    int unit = 0;
    juce::String typeName;
    bool selected = false;
    bool unitOn = true;
    std::function<void (int unit)> onSelect;
    std::function<void (int from, int to)> onReorder;
};

class FXPanel : public juce::Component
{
public:
    FXPanel()
    {
        setOpaque (true);
        closeButton.onClick = [this] {
            if (onClose)
                onClose();
        };
        addAndMakeVisible (closeButton);
    }

    static juce::String unitTitle (int unit)
    {
        static const char* const titles[] = { "ECHO CHAMBER", "DRIFT", "FOUNDRY", "CATHEDRAL", "ANVIL" };
        return titles[juce::jlimit (0, 4, unit)];
    }

    void paint (juce::Graphics& g) override { nolvstandin::paintBox (*this, g, "FXPanel", true); }
    void resized() override { closeButton.setBounds (getWidth() - 96, 16, 80, 30); }

    int chain[5] = { 0, 1, 2, 3, 4 };
    int shownUnit = 0;
    std::function<void()> onClose;

private:
    juce::TextButton closeButton { "CLOSE" };
};

class ClipPanel : public juce::Component
{
public:
    explicit ClipPanel (NolvBassSynthAudioProcessor&) {}
    void paint (juce::Graphics& g) override { nolvstandin::paintBox (*this, g, "ClipPanel", isOpaque()); }
    void refreshToolbar() {}

    bool fullscreen = false;
    std::bitset<1536> selection;
};

class UpdateNote : public juce::Component
{
public:
    void show (const juce::String& newText, juce::Rectangle<int>)
    {
        text = newText;
        setVisible (true);
    }
    const juce::String& getText() const noexcept { return text; }

private:
    juce::String text;
};

class PresetBrowser : public juce::Component
{
public:
    explicit PresetBrowser (NolvBassSynthAudioProcessor&) {}
    void refresh() {}
};

class ClipBrowser : public juce::Component
{
public:
    explicit ClipBrowser (NolvBassSynthAudioProcessor&) {}
};

class AboutPanel : public juce::Component
{
};
} // namespace nolvstandin

// In a namespace of their own: real widgets of these names are compiled into the same plug-in,
// and two classes of one name would share (and break) each other's virtual tables.
using nolvstandin::ADSRViewer;
using nolvstandin::ScopeDisplay;
using nolvstandin::HaloRing;
using nolvstandin::HaloDisplay;
using nolvstandin::ModWheelMeter;
using nolvstandin::EQ8Display;
using nolvstandin::EQBandLamps;
using nolvstandin::FxKnob;
using nolvstandin::FxDisplay;
using nolvstandin::FXSlot;
using nolvstandin::FXPanel;
using nolvstandin::ClipPanel;
using nolvstandin::UpdateNote;
using nolvstandin::PresetBrowser;
using nolvstandin::ClipBrowser;
using nolvstandin::AboutPanel;
