#pragma once
// Helpers for the EQ page tests: a playing plug-in whose sample rate is known (as a host sets it
// before preparing), synthetic mouse events, and the host's view of changes and gestures.
#include "tests/editor/DisplaySupport.h"

#include <cmath>
#include <vector>

namespace eqtest
{
// The live plug-in of the display tests with the rate a host reports through getSampleRate().
struct LiveEq : displaytest::LivePlugin
{
    LiveEq() { plugin->setRateAndBufferSizeDetails (kRate, kBlock); }

    float raw (const juce::String& id) const { return plugin->apvts().getRawParameterValue (id)->load(); }

    void setBand (int band, int mode, float hz, float db, float q, bool on)
    {
        const auto n = juce::String (band);
        set (("eqMode" + n).toRawUTF8(), (float) mode);
        set (("eqFreq" + n).toRawUTF8(), hz);
        set (("eqGain" + n).toRawUTF8(), db);
        set (("eqQ" + n).toRawUTF8(), q);
        set (("eqOn" + n).toRawUTF8(), on ? 1.0f : 0.0f);
    }
};

inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos,
                                 juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, juce::MouseInputSource::defaultPressure,
                             0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, pos, now, 1, false);
}

inline juce::MouseWheelDetails wheel (float deltaY)
{
    juce::MouseWheelDetails w;
    w.deltaX = 0.0f;
    w.deltaY = deltaY;
    w.isReversed = false;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}

// Every parameter change and gesture edge the host sees, in order.
struct HostLog final : juce::AudioProcessorListener
{
    struct Event
    {
        char kind;   // 'b' gesture begins, 'c' change, 'e' gesture ends
        int index;
    };
    std::vector<Event> events;
    juce::AudioProcessor& processor;

    explicit HostLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostLog() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ({ 'c', index }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index }); }

    int count (char kind) const
    {
        int n = 0;
        for (auto& e : events)
            n += e.kind == kind ? 1 : 0;
        return n;
    }

    // Every change lies inside an open gesture of its own parameter, no gesture opens twice and
    // every gesture is closed at the end.
    ::testing::AssertionResult changesInsideGestures() const
    {
        std::vector<int> open;
        for (size_t i = 0; i < events.size(); ++i)
        {
            const auto& e = events[i];
            const auto it = std::find (open.begin(), open.end(), e.index);
            if (e.kind == 'b')
            {
                if (it != open.end())
                    return ::testing::AssertionFailure() << "gesture of " << e.index << " opened twice at " << i;
                open.push_back (e.index);
            }
            else if (it == open.end())
            {
                return ::testing::AssertionFailure() << (e.kind == 'c' ? "change" : "end") << " of " << e.index
                                                     << " outside a gesture at " << i;
            }
            else if (e.kind == 'e')
            {
                open.erase (it);
            }
        }
        if (! open.empty())
            return ::testing::AssertionFailure() << open.size() << " gestures left open";
        return ::testing::AssertionSuccess();
    }
};

inline int indexOf (nolvprocessor::NolvBassSynthAudioProcessor& p, const juce::String& id)
{
    auto* param = p.apvts().getParameter (id);
    return param != nullptr ? param->getParameterIndex() : -1;
}
} // namespace eqtest
