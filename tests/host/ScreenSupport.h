#pragma once
// What the tests that look at the screen share: pumping the message loop, grabbing an area of
// the X screen into an image, writing it beside the build, and telling the editor's pages apart.
#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

#include "tests/host/XScreen.h"

namespace screentest
{
constexpr int kW = 1080, kH = 904;   // the editor's canvas, in logical pixels

inline void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Pumps the message loop until the condition holds, looking every stepMs, for at most capMs; true
// when it held. The cap only bounds a failure: on a busy machine or in an instrumented build the
// wait simply lasts longer.
template <typename Condition>
bool pumpUntil (Condition&& condition, int capMs = 60000, int stepMs = 100)
{
    for (int waited = 0; ! condition(); waited += stepMs)
    {
        if (waited >= capMs)
            return false;
        pump (stepMs);
    }
    return true;
}

inline juce::Image grabScreen (juce::Rectangle<int> area)
{
    std::vector<uint32_t> pixels;
    juce::Image image (juce::Image::RGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
    if (! xscreen::grab (area.getX(), area.getY(), area.getWidth(), area.getHeight(), pixels))
        return image;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour (pixels[(size_t) (y * area.getWidth() + x)]));
    return image;
}

// Written to the snapshot folder beside the build (NOLV_SNAPSHOT_DIR); false when it failed.
bool writePng (const juce::Image& image, const juce::String& name);

inline bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// What tells the pages apart on a grab of the editor at scale s: a white key of the keyboard
// (KEYS only), the dark cover of the FX and CLIP overlays over the CUTOFF knob.
struct PageLook
{
    bool whiteKey, covered;
};
inline PageLook lookOf (const juce::Image& editorGrab, float s)
{
    auto at = [&] (int x, int y) { return editorGrab.getPixelAt ((int) ((float) x * s), (int) ((float) y * s)); };
    return { near (at (388, 850), juce::Colour (0xffe6d8c4), 12), at (65, 418).getBrightness() < 0.15f };
}

// The Standalone's window for an editor of w x h (the editor plus a title bar and a thin
// border), waited for up to 60 s while the process runs; empty when it ended or never showed.
std::optional<xscreen::Window> waitForAppWindow (juce::ChildProcess& process, int w, int h);

// Ends the process, then waits (30 s at most) until no window of the Standalone's size is left on
// the screen. A killed process's window can stay mapped a while on a busy machine; a process
// started next on the same X server would be taken to have shown it, and its test would go on
// before the new process had even read its settings.
void killAndWaitForItsWindow (juce::ChildProcess& process, int w, int h);

// The cells of a grid over the grab that hold more than one colour: a canvas painted whole has
// detail in every cell, one cut short or left unpainted has flat cells where it is missing.
int flatCells (const juce::Image& grab, int columns, int rows);
} // namespace screentest
