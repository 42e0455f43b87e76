#pragma once
// Helpers for the instrument display tests: a plug-in playing a held note, parameters set in
// their own units, components painted at a scale, and pixels compared with a tolerance.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/editor/EditorSupport.h"
#include "tests/LayoutDefaults.h"

namespace displaytest
{
// The plug-in prepared at 48 kHz with 256-sample blocks, driven block by block as a host does.
struct LivePlugin
{
    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 256;

    std::unique_ptr<nolvprocessor::NolvBassSynthAudioProcessor> plugin = editortest::makePlugin();
    juce::AudioBuffer<float> buffer { 2, kBlock };

    LivePlugin()
    {
        nolvtest::toLayoutDefaults (*plugin);
        plugin->prepareToPlay (kRate, kBlock);
    }
    ~LivePlugin() { plugin->releaseResources(); }

    nolvprocessor::NolvBassSynthAudioProcessor& operator*() { return *plugin; }
    nolvprocessor::NolvBassSynthAudioProcessor* operator->() { return plugin.get(); }

    void set (const char* id, float plain)
    {
        auto* p = plugin->apvts().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    float normalised (const char* id) const { return plugin->apvts().getParameter (id)->getValue(); }

    // Processes `blocks` blocks, with a note-on (or -off) at the start of the first.
    void run (int blocks, int noteOn = -1, int noteOff = -1)
    {
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0 && noteOn >= 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, noteOn, (juce::uint8) 100), 0);
            if (b == 0 && noteOff >= 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, noteOff), 0);
            buffer.clear();
            plugin->processBlock (buffer, midi);
        }
    }

    // About `seconds` of audio.
    void runFor (double seconds, int noteOn = -1, int noteOff = -1)
    {
        run (juce::jmax (1, (int) (seconds * kRate / kBlock)), noteOn, noteOff);
    }
};

// The component painted as the editor paints it, at a scale (1: a pixel per unit).
inline juce::Image paintAt (juce::Component& c, float scale = 1.0f)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

inline ::testing::AssertionResult pixelNear (const juce::Image& img, int x, int y, juce::Colour expected, int tolerance = 2)
{
    const auto got = img.getPixelAt (x, y);
    if (near (got, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true);
}

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

} // namespace displaytest
