/*
 * Turns the resonator's published level and frequency, plus four halo parameters, into a glowing
 * line picture. The timer leads through poll to pollAt, which advances the animation clock, keeps
 * the last usable note and decides whether to repaint. paint then reads the level and parameters
 * afresh, while the note and clock come from the last poll. It passes them to partialsFor and
 * layers the result from back to front: inset, frequency ticks, soft band, line, then one glow per
 * partial.
 */
#include "ui/displays/HaloDisplay.h"

#include <cmath>

#include "ui/displays/HaloInset.h"
#include "ui/displays/HaloPartials.h"
#include "ui/toolkit/ParamAccess.h"

namespace nolvui::displays
{
namespace
{
using P = nolvparams::ParamId;

constexpr float kAudible = 0.002f;     // level above which the picture animates every tick
constexpr float kShown = 0.004f;       // brightness below which a partial draws nothing
constexpr double kMaxStepSeconds = 0.25;
const juce::Colour kHot { 0xfffff2dc };

juce::Colour withAlpha (juce::Colour c, float a) { return c.withAlpha (juce::jlimit (0.0f, 1.0f, a)); }
juce::Colour blend (float p) { return kHaloCrimson.interpolatedWith (kHaloAmber, juce::jlimit (0.0f, 1.0f, p)); }
} // namespace

HaloDisplay::HaloDisplay (const nolvprocessor::EngineShared& s, juce::AudioProcessorValueTreeState& state) : shared (s), apvts (state)
{
    // Being opaque tells JUCE not to paint what lies behind, so paint has to fill the whole area
    // itself.
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
    startTimer (33);
}

HaloDisplay::~HaloDisplay()
{
    stopTimer();
}

float HaloDisplay::param (nolvparams::ParamId id) const { return nolvui::plainValueOf (apvts, id); }

void HaloDisplay::timerCallback()
{
    poll();
}

void HaloDisplay::poll()
{
    pollAt (juce::Time::getMillisecondCounterHiRes());
}

// Takes the time as an argument, so the clock can be driven without waiting. A normal 33 ms tick
// adds 0.033 s and a 2 s pause adds only 0.25 s. The first call adds nothing, because lastPollMs
// is still 0, and a counter that steps back adds nothing either.
void HaloDisplay::pollAt (double now)
{
    // The clock advances at most a quarter second per poll, so a long pause does not jump.
    if (lastPollMs > 0.0)
        animTime += juce::jlimit (0.0, kMaxStepSeconds, (now - lastPollMs) / 1000.0);
    lastPollMs = now;

    // Relaxed order is enough: each published float is used on its own, with no other data
    // depending on it.
    const auto level = shared.haloLevelShown.load (std::memory_order_relaxed);
    const auto amount = param (P::haloAmount), tone = param (P::haloTone), res = param (P::haloRes);
    const int on = param (P::haloOn) > 0.5f ? 1 : 0;
    const auto freq = shared.haloFreqShown.load (std::memory_order_relaxed);
    // A published frequency of 20 Hz or less is not taken as a note. The picture then keeps the
    // previous one, so the partials stay in place while the level dies away.
    if (freq > 20.0f)
        noteFreq = freq;

    // Compares with the values of the last requested repaint, not the last poll, so a slow drift
    // adds up until it crosses the threshold. The note's threshold is relative, 0.05 %: about 0.22
    // Hz at 440 Hz.
    const bool changed = std::abs (level - lastLevel) > 0.002f || std::abs (amount - lastAmount) > 0.002f
                         || std::abs (tone - lastTone) > 0.002f || std::abs (res - lastRes) > 0.002f
                         || std::abs (noteFreq - lastFreq) > noteFreq * 0.0005f || on != lastOn;
    if (level > kAudible || changed)
    {
        lastLevel = level;
        lastAmount = amount;
        lastTone = tone;
        lastRes = res;
        lastFreq = noteFreq;
        lastOn = on;
        repaint();
    }
}

void HaloDisplay::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto cy = H * 0.5f, L = W - 20.0f;
    // Maps line position 0..1 to x with a 10 px margin at each end: in a 320 px wide display,
    // position 0.5 lands at 10 + 150 = 160.
    const auto xOf = [L] (float p) { return 10.0f + p * L; };

    const auto level = shared.haloLevelShown.load (std::memory_order_relaxed);
    const auto amount = param (P::haloAmount), tone = param (P::haloTone), res = param (P::haloRes);
    const bool on = param (P::haloOn) > 0.5f;
    const auto parts = partialsFor (noteFreq, apvts.processor.getSampleRate(), level, tone, animTime);
    // Base opacity of the line where no partial lights it: 0.16 to 0.38 with the amount while on,
    // a faint 0.07 while off.
    const auto fa = on ? 0.16f + 0.22f * amount : 0.07f;

    // An opaque component paints every pixel, also before the layout has set the inset.
    g.fillAll (juce::Colour (0xff0a0505));
    paintHaloInset (g, insetArea);

    g.setColour (kHaloAmber.withAlpha ((juce::uint8) 0x29));
    for (auto hz : { 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f })
        g.fillRect (xOf (positionOf (hz)) - 0.5f, cy + 9.0f, 1.0f, 4.0f);

    if (parts.maxVis > kShown)
    {
        juce::ColourGradient band (kHaloCrimson.withAlpha ((juce::uint8) 0), 10.0f, cy,
                                   kHaloAmber.withAlpha ((juce::uint8) 0), W - 10.0f, cy, false);
        // Both ends of the gradient are transparent. Limiting the stops to 0.01..0.99 keeps a
        // partial from replacing an end colour.
        for (int i = 0; i < kNumPartials; ++i)
            if (parts.vis[(size_t) i] > kShown)
                band.addColour (juce::jlimit (0.01f, 0.99f, parts.pos[(size_t) i]),
                                withAlpha (blend (parts.pos[(size_t) i]), 0.16f * parts.vis[(size_t) i]));
        juce::Graphics::ScopedSaveState state (g);
        // Squashes the ellipse about the centre line: for L = 300 its 75 px height becomes 24 px.
        // The saved state undoes the transform before the line is drawn.
        g.addTransform (juce::AffineTransform::scale (1.0f, 0.32f, 0.0f, cy));
        g.setGradientFill (band);
        g.fillEllipse (10.0f, cy - L / 8.0f, L, L / 4.0f);
    }

    juce::ColourGradient line (withAlpha (kHaloCrimson, fa), 10.0f, cy, withAlpha (kHaloAmber, fa), W - 10.0f, cy, false);
    // Higher resonance gives narrower light around each partial: 0.03 of the line at res 0, 0.01
    // at res 1.
    const auto width = 0.01f + 0.02f * (1.0f - res);
    // Samples the line's colour at 95 inner points, as the constructor already set both ends. Each
    // partial adds a bell curve that falls to about 0.37 of its peak one width away. The sum is
    // capped at 1 so that close partials don't push the blend too far.
    for (int j = 1; j <= 95; ++j)
    {
        const auto t = (float) j / 96.0f;
        float S = 0.0f;
        for (int i = 0; i < kNumPartials; ++i)
        {
            const auto d = (t - parts.pos[(size_t) i]) / width;
            S += parts.vis[(size_t) i] * std::exp (-d * d);
        }
        S = juce::jmin (1.0f, S);
        line.addColour (t, withAlpha (blend (t).interpolatedWith (kHot, 0.45f * S), S + fa));
    }

    juce::Path spine;
    spine.startNewSubPath (10.0f, cy);
    spine.lineTo (W - 10.0f, cy);
    // Three strokes of the same line, from wide and faint to thin and opaque, build up the glow.
    // Each pass fades a copy, because multiplyOpacity changes the gradient it is called on.
    const struct { float width, opacity; } passes[] = { { 16.0f, 0.12f + 0.12f * parts.maxVis }, { 7.0f, 0.38f }, { 2.2f, 1.0f } };
    for (const auto& pass : passes)
    {
        auto faded = line;
        faded.multiplyOpacity (pass.opacity);
        g.setGradientFill (faded);
        g.strokePath (spine, juce::PathStrokeType (pass.width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    for (int i = 0; i < kNumPartials; ++i)
    {
        const auto vis = parts.vis[(size_t) i];
        if (vis < kShown)
            continue;
        const auto x = xOf (parts.pos[(size_t) i]);
        const auto pc = blend (parts.pos[(size_t) i]);
        // Resonance narrows the glow but leaves its height alone. At vis 1, r is 42 with res 0 and
        // 30 with res 1, and k scales both to a half height of 32. r is at least 12, so the
        // division below is sound.
        const auto r = 12.0f + 30.0f * vis * (0.6f + 0.4f * (1.0f - res));
        const auto k = (8.0f + 24.0f * vis) / r;   // the glow is 2 (8 + 24 vis) high
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::scale (1.0f, k, 0.0f, cy));
        juce::ColourGradient glow (withAlpha (pc.brighter (0.6f), 0.95f * vis), x, cy, pc.withAlpha ((juce::uint8) 0), x + r, cy, true);
        glow.addColour (0.3, withAlpha (pc, 0.45f * vis));
        g.setGradientFill (glow);
        g.fillEllipse (x - r, cy - r, 2.0f * r, 2.0f * r);
    }
}
} // namespace nolvui::displays
