/*
 * Eases a brightness level towards on or off and draws the lamp from that level. Setting the state
 * only stores the target and starts the timer; each tick then moves the level, asks for a repaint
 * and stops the timer on arrival. Painting reads the level and not the target, so a new state
 * becomes visible with the first tick.
 */
#include "ui/displays/ArpLed.h"

namespace nolvui::displays
{
namespace
{
juce::Colour withAlpha (juce::Colour c, float a) { return c.withAlpha (juce::jlimit (0.0f, 1.0f, a)); }

void fillCircle (juce::Graphics& g, juce::Point<float> c, float r)
{
    g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
}
} // namespace

void ArpLed::setLit (bool shouldBeLit)
{
    if (shouldBeLit == lit)
        return;
    lit = shouldBeLit;
    // A change in mid-fade keeps the running timer: the next tick eases from the level reached so
    // far towards the new target, without a jump.
    if (! isTimerRunning())
        startTimer (kFadeTickMs);
}

void ArpLed::timerCallback()
{
    const auto target = lit ? 1.0f : 0.0f;
    // Each tick leaves 78 % of the distance: from 0 to 1 the level runs 0.22, 0.39, 0.53 and is
    // within kSnap after 22 ticks, about 350 ms.
    level += (target - level) * kEase;
    repaint();
    if (std::abs (level - target) < kSnap)
    {
        // Easing alone would only creep closer, so the last step lands exactly and the timer can
        // stop. The repaint requested above is carried out after this callback and shows the
        // snapped level.
        level = target;
        stopTimer();
    }
}

void ArpLed::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Point<float> c { w * 0.5f, h * 0.5f };
    // A lamp of 1 px or less has no radius left and draws nothing.
    const auto R = juce::jmin (w, h) * 0.5f - 0.5f;
    if (R <= 0.0f)
        return;
    const auto b = level;
    const bool glowing = b > 0.005f;
    const auto r1 = 0.84f * R, r2 = 0.94f * r1, r3 = 0.78f * r1;

    if (glowing)
    {
        g.setGradientFill (juce::ColourGradient (withAlpha (juce::Colour (0xffff4060), 0.75f * b), c,
                                                 juce::Colour (0x00000000), { c.x + R, c.y }, true));
        fillCircle (g, c, R);
    }

    juce::ColourGradient bezel (juce::Colour (0xffd8d8dc), c.x, c.y - r1, juce::Colour (0xff1c1c20), c.x, c.y + r1, false);
    bezel.addColour (0.38, juce::Colour (0xff909096));
    bezel.addColour (0.65, juce::Colour (0xff3a3a3e));
    g.setGradientFill (bezel);
    fillCircle (g, c, r1);

    g.setColour (juce::Colour (0xff050505));
    g.drawEllipse (c.x - r2, c.y - r2, 2.0f * r2, 2.0f * r2, 1.0f);
    g.setColour (juce::Colour (0xff080202));
    fillCircle (g, c, r2 - 0.5f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a0810).interpolatedWith (juce::Colour (0xffff6878), b),
                                             c + juce::Point<float> (-0.25f * r3, -0.45f * r3),
                                             juce::Colour (0xff100404).interpolatedWith (juce::Colour (0xff8c1020), b),
                                             c + juce::Point<float> (0.3f * r3, 0.65f * r3), false));
    fillCircle (g, c, r3);

    if (glowing)
    {
        g.setGradientFill (juce::ColourGradient (withAlpha (juce::Colour (0xffffe0e0), 0.9f * b),
                                                 c + juce::Point<float> (-0.15f * r3, -0.2f * r3),
                                                 juce::Colour (0x00ff5060), { c.x, c.y + 0.5f * r3 }, true));
        fillCircle (g, c, 0.75f * r3);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) (glowing ? 0xd9 : 0x38)),
                                             c + juce::Point<float> (-0.35f * r3, -0.55f * r3),
                                             juce::Colours::white.withAlpha ((juce::uint8) 0), { c.x, c.y + 0.1f * r3 }, true));
    g.fillEllipse (c.x - 0.55f * r3, c.y - 0.75f * r3, 0.7f * r3, 0.55f * r3);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    g.drawEllipse (c.x - r1 - 0.5f, c.y - r1 - 0.5f, 2.0f * (r1 + 0.5f), 2.0f * (r1 + 0.5f), 0.7f);
}
} // namespace nolvui::displays
