#pragma once
// Helpers for the overlay tests (preset and bassline browsers, about panel): painting a component
// into an image, a window on the desktop with the editor's look-and-feel that real mouse and key
// events reach through its peer, and a scratch folder for user presets.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/StateTestSupport.h"
#include "tests/editor/XFocusWatch.h"
#include "tests/editor/XQueueSupport.h"
#include "ui/toolkit/NolvLookAndFeel.h"

namespace browsertest
{
using statetest::ScratchDataFolder;

inline juce::Image paint (juce::Component& c)
{
    juce::Image img (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (img);
    c.paintEntireComponent (g, true);
    return img;
}

// How row r of a browser's list shows in a picture of the component holding it: the colour one
// pixel into the row's left edge, halfway down. The current row's red mark, the selected row's
// fill or the list's background; nothing when the row is scrolled out of view.
inline const juce::Colour kCurrentRowMark { 0xff9e1f14 }, kSelectedRow { 0xff220a10 }, kPlainRow { 0xff0a0303 };

inline std::optional<juce::Colour> rowMark (const juce::Image& picture, juce::Component& holder, juce::ListBox& list, int row)
{
    const auto r = list.getRowPosition (row, true);   // in the list, scrolling included
    if (r.getY() < 0 || r.getBottom() > list.getHeight())
        return std::nullopt;
    const auto at = holder.getLocalPoint (&list, juce::Point<int> (r.getX() + 1, r.getCentreY()));
    return picture.getPixelAt (at.x, at.y);
}

// Delivers every message posted so far (a text editor's change, Return and Escape messages, the
// desktop's focus callback): a marker posted behind them comes out of the queue after them.
inline void settle()
{
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    for (int i = 0; i < 5000 && ! *done; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

// The overlay covering a 1080 x 904 window as the editor shows it, drawn with the editor's
// look-and-feel. put() puts the window on the desktop, for focus and real mouse and key events.
template <typename Overlay>
struct OverlayWindow final : juce::Component
{
    template <typename... Args>
    explicit OverlayWindow (Args&&... args) : overlay (std::forward<Args> (args)...)
    {
        setLookAndFeel (&lnf);
        setBounds (0, 0, 1080, 904);
        addAndMakeVisible (overlay);
        overlay.setBounds (getLocalBounds());
    }
    ~OverlayWindow() override
    {
        if (isOnDesktop())
            removeFromDesktop();
        setLookAndFeel (nullptr);
    }

    void put()
    {
        addToDesktop (0);
        setVisible (true);
    }

    juce::ComponentPeer& peer() { return *getPeer(); }

    void mouse (juce::Point<float> p, bool down)
    {
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p,
                                 down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, t += 30);
    }
    void click (juce::Point<float> p)
    {
        mouse (p, false);
        mouse (p, true);
        mouse (p, false);
    }
    void doubleClick (juce::Point<float> p)
    {
        click (p);
        mouse (p, true);
        mouse (p, false);
    }
    // A key as the focused component receives it.
    bool key (const juce::KeyPress& k) { return peer().handleKeyPress (k); }

    nolvui::NolvLookAndFeel lnf;
    Overlay overlay;
    juce::int64 t = juce::Time::currentTimeMillis();
};

// Failures of one run of a keyboard scenario, kept until the run is known to count.
struct Checks
{
    std::vector<std::string> failures;
    void expect (bool ok, const juce::String& what)
    {
        if (! ok)
            failures.push_back (what.toStdString());
    }
};

// Every test process of a run shares one X server, and any of them may take the keyboard focus
// at any moment (a click on a key, a window brought to the front) or hold it for a while; keys
// sent while the framework counts the focus lost go nowhere, and the framework, which tells its
// listeners of focus changes later and once for several, may show no trace of it afterwards.
// Each run of a keyboard scenario starts with the window taking the X focus back (JUCE does not
// ask again while it still counts one of its components as focused) and the framework handling
// every focus change sent before; from then on the server is watched, and a run in which the
// focus left the window at all is repeated. The first undisturbed run's failures are reported;
// when none comes in 30 s, that is the failure.
template <typename Scenario>
void runWithOwnFocus (juce::Component& window, Scenario&& scenario)
{
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 30000;
    int disturbed = 0;
    for (int attempt = 0; attempt == 0 || juce::Time::getMillisecondCounter() < giveUpAt; ++attempt)
    {
        if (attempt > 0)   // let the other window be for a while
            juce::MessageManager::getInstance()->runDispatchLoopUntil (xfocus::backOffMs (disturbed));
        auto* peer = window.getPeer();
        if (peer == nullptr)
        {
            ADD_FAILURE() << "the window is not on the desktop";
            return;
        }
        peer->grabFocus();
        xqueue::roundTrip();   // the request is with the server before the watch first looks
        xfocus::Watch watch (peer->getNativeHandle());
        xqueue::handleEverythingSent();
        settle();
        if (! watch.heldThroughout())
        {
            ++disturbed;
            continue;
        }

        Checks checks;
        scenario (checks);
        settle();
        if (! watch.heldThroughout())
        {
            ++disturbed;
            continue;
        }
        for (const auto& f : checks.failures)
            ADD_FAILURE() << f;
        return;
    }
    ADD_FAILURE() << "the window never kept the keyboard focus through a run in 30 s (" << disturbed
                  << " runs lost it to another client)";
}

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace browsertest
