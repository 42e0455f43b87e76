#pragma once
// A clip panel on the full CLIP page of a prepared plug-in, with the clip set note by note,
// synthetic mouse events, and the render thread's view of the clip after one block.
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "tests/editor/ClipPanelProbe.h"
#include "tests/editor/EditorSupport.h"
#include "ui/clip/ClipCommand.h"
#include "ui/clip/ClipPanel.h"
#include "ui/toolkit/NolvLookAndFeel.h"
#include "tests/ClipDocumentProbe.h"
#include "tests/ClipNote.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace cliptest
{
inline nolvclip::Clip clipOf (std::initializer_list<nolvclip::Note> notes, int bars = 1)
{
    nolvclip::Clip c;
    c.bars = bars;
    for (const auto& n : notes)
        c.notes[(size_t) c.count++] = n;
    nolvclip::normalise (c);
    return c;
}

inline std::vector<nolvclip::Note> notesOf (const nolvclip::Clip& c)
{
    return { c.notes.begin(), c.notes.begin() + c.count };
}

inline std::bitset<nolvclip::kMaxTicks> bits (std::initializer_list<int> ticks)
{
    std::bitset<nolvclip::kMaxTicks> b;
    for (int t : ticks)
        b.set ((size_t) t);
    return b;
}

class ClipPanelTest : public ::testing::Test
{
protected:
    std::unique_ptr<nolvprocessor::NolvBassSynthAudioProcessor> proc = editortest::makePlugin();
    std::unique_ptr<nolvui::clip::ClipPanel> panel;
    juce::AudioBuffer<float> buffer { 2, 512 };

    void SetUp() override
    {
        ASSERT_NE (proc, nullptr);
        proc->prepareToPlay (48000.0, 512);
        panel = std::make_unique<nolvui::clip::ClipPanel> (proc->clipDocument(), proc->shared());
        panel->setFullPage (true);
        panel->setBounds (0, 0, 1080, 904);
        panel->resized();
    }

    // A new instance and panel, for a test that starts several times from the same point: the
    // clip's history and the panel's clipboard empty, as a new instance has them.
    void restart()
    {
        panel.reset();
        proc = editortest::makePlugin();
        SetUp();
    }

    void TearDown() override { panel.reset(); }

    auto& doc() { return proc->clipDocument(); }
    auto& view() { return ClipPanelProbe::view (*panel); }
    auto& gesture() { return ClipPanelProbe::gesture (*panel); }
    auto& selection() { return ClipPanelProbe::selection (*panel); }
    auto& board() { return ClipPanelProbe::board (*panel); }
    auto& toolbar() { return ClipPanelProbe::toolbar (*panel); }

    // Sets the working clip as a restored state does (no undo step) and lets the render thread
    // take it.
    void setClip (const nolvclip::Clip& c)
    {
        doc().setClip (c);
        block();
        panel->timerCallback();   // the panel sees the length
    }

    // The velocity lane of the current layout shown or hidden, as the VEL key does.
    void showLane (bool shown)
    {
        if (view().laneVisible() != shown)
            toolbar().velButton.onClick();
    }

    void block()
    {
        juce::MidiBuffer midi;
        buffer.setSize (2, 512, false, false, true);
        proc->processBlock (buffer, midi);
    }

    // The clip the render thread plays.
    const nolvclip::Clip& playing() { return proc->shared().clipHandOver.playing(); }

    juce::MouseEvent mouse (juce::Point<float> pos, juce::ModifierKeys mods = {}, int clicks = 1) const
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, panel.get(),
                                 panel.get(), juce::Time::getCurrentTime(), downAt, juce::Time::getCurrentTime(),
                                 clicks, false);
    }

    // A press, moves through the given points, and a release; mods held throughout.
    void drag (std::initializer_list<juce::Point<float>> path, juce::ModifierKeys mods = {})
    {
        const auto first = *path.begin();
        downAt = first;
        const auto buttons = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        panel->mouseDown (mouse (first, buttons));
        juce::Point<float> last = first;
        for (auto it = path.begin() + 1; it != path.end(); ++it)
        {
            panel->mouseDrag (mouse (*it, buttons));
            last = *it;
        }
        panel->mouseUp (mouse (last, mods));
    }

    void click (juce::Point<float> p, juce::ModifierKeys mods = {}) { drag ({ p }, mods); }

    // The centre of the cell of tick t and pitch p in the current view.
    juce::Point<float> cell (int tick, int pitch) const
    {
        const auto g = panel->geom();
        const int row = g.lowRow + g.rows - 1 - pitch;
        return { (g.xOf (tick) + g.xOf (tick + 1)) / 2.0f, (g.yRow (row) + g.yRow (row + 1)) / 2.0f };
    }

    juce::Point<float> downAt;
};

// The panel painted with the editor's look, for tests that look at its pixels.
class ClipPanelPaintTest : public ClipPanelTest
{
protected:
    nolvui::NolvLookAndFeel lnf;

    void SetUp() override
    {
        ClipPanelTest::SetUp();
        panel->setLookAndFeel (&lnf);
    }

    void TearDown() override
    {
        panel->setLookAndFeel (nullptr);
        ClipPanelTest::TearDown();
    }
};
} // namespace cliptest
