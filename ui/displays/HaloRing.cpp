/*
 * Draws a radial glow and a ring around a slider owned elsewhere. The timer and paint both go
 * through read, which gathers knob position, switch and level; the timer only decides whether to
 * repaint, and paint takes its own fresh reading. lookFor turns a reading into sizes and colours
 * without touching any state.
 */
#include "ui/displays/HaloRing.h"

#include "ui/toolkit/ParamAccess.h"

namespace nolvui::displays
{
namespace
{
// The halo colours (the same values as kHaloCrimson and kHaloAmber), kept here as the ring's own.
const juce::Colour kCrimson { 0xffc41e3a };
const juce::Colour kAmber { 0xffe0a040 };

juce::Colour withAlpha (juce::Colour c, float a) { return c.withAlpha (juce::jlimit (0.0f, 1.0f, a)); }
} // namespace

HaloRing::HaloRing (juce::Slider& amountKnob, const nolvprocessor::EngineShared& s, juce::AudioProcessorValueTreeState& state)
    : knob (&amountKnob), shared (s), apvts (state)
{
    setInterceptsMouseClicks (false, false);
    startTimer (33);
}

HaloRing::~HaloRing()
{
    stopTimer();
}

HaloRing::Reading HaloRing::read() const
{
    Reading r { 0.0f, false, shared.haloLevelShown.load (std::memory_order_relaxed) };
    // Uses the slider's proportion rather than its value, so the glow follows the knob's travel
    // whatever its range or skew. With the knob gone the amount stays 0.
    if (knob != nullptr)
        r.amount = (float) knob->valueToProportionOfLength (knob->getValue());
    if (auto* v = nolvui::rawValueOf (apvts, nolvparams::ParamId::haloOn))
        r.on = v->load() > 0.5f;
    return r;
}

void HaloRing::timerCallback()
{
    const auto now = read();
    // Differences are measured from the last repaint, so slow changes still add up. The level has
    // a coarser step, 0.02, because it moves the brightness by at most 15 %. The switch's initial
    // -1 matches neither state, so the first tick repaints.
    if (std::abs (now.amount - lastAmount) > 0.002f || (now.on ? 1 : 0) != lastOn || std::abs (now.level - lastLevel) > 0.02f)
    {
        lastAmount = now.amount;
        lastOn = now.on ? 1 : 0;
        lastLevel = now.level;
        repaint();
    }
}

HaloRing::Look HaloRing::lookFor (float amount, bool on, float level, float R0)
{
    const auto a = juce::jlimit (0.0f, 1.0f, amount);
    Look look;
    // While on, amount 0.5 at full level gives 1.0 x 0.625 = 0.625, so the glow's alpha is 0.5.
    // While off, the level is ignored and the intensity stays within 0.05..0.1.
    look.intensity = on ? (0.85f + 0.15f * juce::jlimit (0.0f, 1.0f, level)) * (0.25f + 0.75f * a) : 0.05f + 0.05f * a;
    look.outerRadius = R0 + 6.0f + 8.0f * a;
    // The glow keeps its full colour until 1 px inside the knob's face and fades outside it. With
    // R0 = 20 and amount 0.5, the outer radius is 30 and the stop is 19 / 30 = 0.63.
    look.glowStop = juce::jlimit (0.05f, 0.95f, (R0 - 1.0f) / look.outerRadius);
    look.glow = withAlpha (kCrimson.interpolatedWith (kAmber, 0.3f + 0.45f * a), 0.8f * look.intensity);
    look.ring = withAlpha (kAmber.interpolatedWith (kCrimson, 0.25f), on ? 0.3f + 0.65f * a : 0.16f);
    look.ringRadius = R0 + 2.2f;
    return look;
}

void HaloRing::paint (juce::Graphics& g)
{
    if (knob == nullptr)
        return;
    const auto kb = knob->getBounds().toFloat();
    // The knob's bounds are in its parent's coordinates. Subtracting this component's own position
    // gives the local centre, which holds only while both share a parent.
    const juce::Point<float> c { kb.getX() + kb.getWidth() * 0.5f - (float) getX(), kb.getY() + kb.getHeight() * 0.5f - (float) getY() };
    const auto R0 = juce::jmin (kb.getWidth(), kb.getHeight()) * 0.5f - 2.0f;
    const auto now = read();
    const auto look = lookFor (now.amount, now.on, now.level, R0);

    const auto Rr = look.outerRadius;
    if (Rr > 0.0f)
    {
        juce::ColourGradient glow (look.glow, c, look.glow.withAlpha ((juce::uint8) 0), { c.x + Rr, c.y }, true);
        glow.addColour (look.glowStop, look.glow);
        g.setGradientFill (glow);
        g.fillEllipse (c.x - Rr, c.y - Rr, 2.0f * Rr, 2.0f * Rr);
    }

    const auto rr = look.ringRadius;
    g.setColour (look.ring);
    g.drawEllipse (c.x - rr, c.y - rr, 2.0f * rr, 2.0f * rr, 1.6f);
}
} // namespace nolvui::displays
