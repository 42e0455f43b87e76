#include "ui/displays/ScopeDisplay.h"

#include <cmath>
#include <cstring>

namespace nolvui::displays
{
namespace
{
const juce::Colour kScreenColour { 0xff080101 };
const juce::Colour kGrid { 0xe61c0808 };
const juce::Colour kFrame { 0x599e1f14 };
const juce::Colour kTrace { 0xffac4137 };
constexpr float kGain = 2.2f;   // a sample of 1 / 2.2 reaches the trace's limit
} // namespace

ScopeDisplay::ScopeDisplay (const nolvprocessor::EngineShared& s) : shared (s)
{
    crt.setGlow (1.0f);
    startTimer (33);
}

ScopeDisplay::~ScopeDisplay()
{
    stopTimer();
    crt.dropPicture();
}

void ScopeDisplay::timerCallback()
{
    constexpr int mask = nolvprocessor::EngineShared::kScopeSize - 1;
    const auto& ring = shared.scopeRing;
    const int w = shared.scopeWrite.load (std::memory_order_acquire);   // before the samples it publishes
    View next;
    for (int k = 0; k < kViewSize; ++k)
        next[(size_t) k] = ring[(size_t) ((w - kViewSize + k) & mask)].load (std::memory_order_relaxed);
    // A silent or stopped output leaves the samples as they were: the picture would not change,
    // so nothing is painted (compared bit for bit, so a sample that is not a number still settles).
    if (std::memcmp (next.data(), view.data(), sizeof (View)) == 0)
        return;
    view = next;
    repaint();
}

int ScopeDisplay::triggerIndex (const View& v)
{
    for (int k = 1; k <= kTriggerSearch; ++k)
        if (v[(size_t) k - 1] < 0.0f && v[(size_t) k] >= 0.0f)
            return k;
    return 0;
}

juce::Path ScopeDisplay::tracePath (const View& v, float width, float height)
{
    const auto sw = juce::jmax (0.0f, width - 8.0f), sh = juce::jmax (0.0f, height - 8.0f);
    const auto t = triggerIndex (v);
    const auto yc = 4.0f + sh * 0.5f, amplitude = sh * 0.5f - 6.0f, span = sw - 12.0f;
    const auto n = (float) (kViewSize - 1 - t);
    juce::Path p;
    for (int j = 0; t + j < kViewSize; ++j)
    {
        // A sample that is not a number (a fault upstream) draws on the centre line.
        const auto s = v[(size_t) (t + j)];
        const auto y = yc - juce::jlimit (-1.0f, 1.0f, std::isfinite (s) ? kGain * s : 0.0f) * amplitude;
        const auto x = 10.0f + (float) j / n * span;
        if (j == 0)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
    }
    return p;
}

void ScopeDisplay::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto sw = juce::jmax (0.0f, W - 8.0f), sh = juce::jmax (0.0f, H - 8.0f);
    const juce::Rectangle<float> screen { 4.0f, 4.0f, sw, sh };

    crt.draw (g, screen, 3.0f, kScreenColour, kScreenColour, {});

    g.setColour (kGrid);
    if (sh + 2.0f > 6.0f)
        for (int k = 1; k <= 9; ++k)
            g.fillRect ((float) (int) (4.0f + (float) k * sw / 10.0f), 6.0f, 1.0f, sh - 4.0f);
    if (sw + 2.0f > 6.0f)
        for (int k = 1; k <= 3; ++k)
            g.fillRect (6.0f, (float) (int) (4.0f + (float) k * sh / 4.0f), sw - 4.0f, 1.0f);

    g.setColour (kFrame);
    g.drawRoundedRectangle (screen, 3.0f, 1.0f);

    crt.strokeTrace (g, tracePath (view, W, H), kTrace,
                     juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), {});
}
} // namespace nolvui::displays
