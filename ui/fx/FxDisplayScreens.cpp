// The delay, chorus and reverb pictures: what the unit's settings do to the sound, with live
// marks from its meters and a line of readouts.
#include <cmath>

#include "ui/fx/FxDisplay.h"
#include "ui/fx/FxDrawing.h"

namespace nolvui::fx
{
namespace
{
using P = nolvparams::ParamId;

// Places of 100 Hz, 1 kHz and 10 kHz on a logarithmic axis from 20 Hz to 20 kHz, for example
// log10(100 / 20) / 3 = 0.23299.
constexpr float kDecades[] = { 0.23299f, 0.566323f, 0.899657f };

// The row is cut to a whole pixel so the line stays one crisp pixel high; an empty or reversed
// span draws nothing.
void hLine (juce::Graphics& g, float y, float x0, float x1)
{
    if (x1 > x0)
        g.fillRect (juce::Rectangle<float> (x0, std::trunc (y), x1 - x0, 1.0f));
}

void vLine (juce::Graphics& g, float x, float y0, float y1)
{
    if (y1 > y0)
        g.fillRect (juce::Rectangle<float> (std::trunc (x), y0, 1.0f, y1 - y0));
}

juce::PathStrokeType traceStroke (float width)
{
    return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// A level on the echo and wet bars: up to full length at 0 dB, nothing at -60 dB.
float barFraction (float v) { return juce::jlimit (0.0f, 1.0f, (20.0f * std::log10 (juce::jmax (v, 0.000001f)) + 60.0f) / 60.0f); }

// Halves go to the even neighbour in the default rounding mode: 12.5 gives 12 and 13.5 gives 14.
int roundEven (float v) { return (int) std::nearbyint ((double) v); }

// Indexed by the value of delayDiv, from the shortest note to the longest, so order and count must
// match that parameter's choices.
const char* const kDivNames[] = { "1/32", "1/16T", "1/16", "1/8T", "1/16D", "1/8", "1/4T",
                                  "1/8D", "1/4", "1/2T", "1/4D", "1/2", "1/1" };
} // namespace

// The left 62% shows the echoes with their level bars, the right 38% the filter curve. As in the
// other pictures, only the box's size is read; its origin of 9, 8 is written into the coordinates.
void FxDisplay::paintDelay (juce::Graphics& g, juce::Rectangle<float> box)
{
    const auto cw = box.getWidth(), ch = box.getHeight();
    const bool unitOn = param (P::delayOn) > 0.5f, pingPong = param (P::delayPingPong) > 0.5f;
    const bool sync = param (P::delaySync) > 0.5f;
    const auto fb = param (P::delayFb);
    // The floor of 10 ms keeps a zero reading from the meter out of the tap layout and the time
    // text.
    const auto T = juce::jmax (delaySeconds, 0.01f);
    // The plot starts at 33 to leave room for the level bars at 11 to 27. delayTaps is given only
    // cw and ch, so a change to x0 or pw here does not reach it. Below yR lies the 12 pixel
    // readout row, ending at the box's bottom.
    const auto x0 = 33.0f, pw = 0.62f * cw - 28.0f, yR = ch - 4.0f;
    const auto m = pingPong ? (yR + 11.0f) / 2.0f : yR;

    // In a very narrow box the gap takes the whole right part, so R's width falls to zero but not
    // below.
    const auto gap = juce::jmin (0.38f * cw, 8.0f);
    const juce::Rectangle<float> R (9.0f + 0.62f * cw + gap, 8.0f, 0.38f * cw - gap, ch);

    g.setColour (kFxGrid.withAlpha ((juce::uint8) 0xe6));
    hLine (g, m, x0, x0 + pw);

    const auto trace = traceColour (unitOn);
    for (const auto& tap : delayTaps (T, fb, pingPong, cw, ch))
    {
        // Each tap is drawn twice, a wide faint line for the glow and then a narrow solid one over
        // it.
        const juce::Line<float> line (tap.x, tap.y0, tap.x, tap.y1);
        g.setColour (trace.withAlpha ((juce::uint8) 0x38));
        g.drawLine (line, 4.0f);
        g.setColour (trace);
        g.drawLine (line, 1.6f);
    }

    // The echo's level, left over right, in the margin left of the plot.
    const auto c = (yR + 11.0f) / 2.0f;
    g.setColour (kFxAmber.withAlpha ((juce::uint8) 0xe6));
    // At most 16 pixels long: a held level of 0.1 is -20 dB, which fills two thirds, about 10.7
    // pixels.
    g.fillRect (juce::Rectangle<float> (11.0f, c - 5.0f, 16.0f * barFraction (levels[2]), 3.0f));
    g.fillRect (juce::Rectangle<float> (11.0f, c + 2.0f, 16.0f * barFraction (levels[3]), 3.0f));

    g.setColour (kFxInk);
    g.setFont (monoFont (10.0f));
    juce::String time = timeText (T);
    if (sync)
        time = juce::String (kDivNames[juce::jlimit (0, 12, (int) param (P::delayDiv))]) + "  " + time;
    g.drawText (time, juce::Rectangle<float> (x0, yR, 0.6f * pw, 12.0f), juce::Justification::centredLeft, true);
    const auto right = pingPong ? juce::String ("PING-PONG") : "FB " + juce::String (roundEven (100.0f * fb)) + "%";
    // Both readouts get 60% of the plot's width, so their boxes overlap in the middle fifth;
    // opposite alignment keeps short texts apart.
    g.drawText (right, juce::Rectangle<float> (x0 + 0.4f * pw, yR, 0.6f * pw, 12.0f), juce::Justification::centredRight, true);

    const auto lo = param (P::delayLowCut), hi = param (P::delayHighCut), mono = param (P::delayBassMono);
    // Each frequency goes with a flag saying whether it has left the end of its range: a low cut
    // of 20 Hz gives false, 21 Hz gives true.
    drawCutCurve (g, R, lo, lo > 20.5f, hi, hi < 19950.0f, mono, mono > 20.5f, unitOn);
}

void FxDisplay::paintChorus (juce::Graphics& g, juce::Rectangle<float> box)
{
    const auto cw = box.getWidth(), ch = box.getHeight();
    const bool unitOn = param (P::chorusOn) > 0.5f;
    const auto rate = param (P::chorusRate), depth = param (P::chorusDepth), mono = param (P::chorusBassMono);

    // The bottom strip of up to 14 pixels is kept for the bass mono axis and the waves get the
    // rest. With ch = 60 the wave area is 46 high and centred on y = 31.
    const auto sh = juce::jmin (ch, 14.0f), wh = ch - sh, yc = 8.0f + wh / 2.0f;
    const auto xr = cw + 7.0f, pw = cw - 4.0f;
    // At least 6% depth is drawn so the two voices do not merge into one flat line; the readout
    // still shows the true depth. The 4 pixels keep full depth off the area's edges.
    const auto a = juce::jmax (depth, 0.06f) * (wh / 2.0f - 4.0f);

    g.setColour (kFxGrid.withAlpha ((juce::uint8) 0xe6));
    hLine (g, yc, 11.0f, xr);

    // Must be set before the phase dots are drawn further down, which take their place and height
    // from it.
    chorusBand = { 11.0f, yc - a, pw, 2.0f * a, a };

    // The two voices, in antiphase, over two LFO cycles.
    juce::Path up, down;
    for (int k = 0; k <= 240; ++k)
    {
        const auto u = (float) k / 240.0f;
        // 4 pi over the full width gives two cycles, 120 segments each. The dots use the same
        // formula, so a change here must be made there too or they leave the traces.
        const auto s = a * std::sin (4.0f * juce::MathConstants<float>::pi * u);
        const juce::Point<float> p1 (11.0f + u * pw, yc - s), p2 (11.0f + u * pw, yc + s);
        if (k == 0)
        {
            up.startNewSubPath (p1);
            down.startNewSubPath (p2);
        }
        else
        {
            up.lineTo (p1);
            down.lineTo (p2);
        }
    }
    const auto trace = traceColour (unitOn);
    crt.strokeTrace (g, up, trace, traceStroke (1.3f), {});
    crt.strokeTrace (g, down, trace.withAlpha ((juce::uint8) 0xb2), traceStroke (1.3f), {});

    g.setColour (kFxInk);
    g.setFont (monoFont (10.0f));
    g.drawText (juce::String (rate, 1) + " Hz", juce::Rectangle<float> (11.0f, 8.0f, 60.0f, 12.0f), juce::Justification::centredLeft, true);
    g.drawText ("DEPTH " + juce::String (roundEven (100.0f * depth)) + "%", juce::Rectangle<float> (xr - 70.0f, 8.0f, 70.0f, 12.0f),
                juce::Justification::centredRight, true);

    if (unitOn)
    {
        // Runs over both cycles: phase 0.5 in cycle 1 gives 0.75. At 0.125 the sine is 1, which
        // puts the dots on the first crest and trough.
        const auto s = chorusSweep;
        float x = 0, y1 = 0, y2 = 0;
        if (chorusBand.w > 0.0f)
        {
            x = chorusBand.x + s * chorusBand.w;
            const auto ym = chorusBand.y + chorusBand.h / 2.0f;
            const auto q = chorusBand.amplitude * std::sin (4.0f * juce::MathConstants<float>::pi * s);
            y1 = ym - q;
            y2 = ym + q;
        }
        // Fade in and out at the ends of the sweep, so the restart does not jump.
        const auto f = juce::jlimit (0.0f, 1.0f, juce::jmin (s, 1.0f - s) * 33.333f);
        for (const auto y : { y1, y2 })
        {
            g.setColour (kFxAmber.withAlpha (0.25f * f));
            g.fillEllipse (x - 5.0f, y - 5.0f, 10.0f, 10.0f);
            g.setColour (kFxAmber.withAlpha (f));
            g.fillEllipse (x - 2.2f, y - 2.2f, 4.4f, 4.4f);
        }
    }

    const auto st = 8.0f + ch - sh, ys = st + sh / 2.0f + 2.0f;
    g.setColour (brighten (kFxGrid, 0.6f));
    hLine (g, ys, 11.0f, xr);
    for (const auto d : kDecades)
        vLine (g, 11.0f + pw * d, ys - 2.0f, ys + 2.0f);

    if (mono > 20.5f)
    {
        // Same logarithmic axis as the decade ticks: 200 Hz lands at log2(10) / log2(1000), one
        // third of the width. The upper clamp keeps the marker on the axis, and the test above
        // keeps the logarithm positive.
        const auto xm = 11.0f + pw * std::log2 (juce::jmin (mono, 20000.0f) / 20.0f) / std::log2 (1000.0f);
        g.setColour (kFxAmber.withAlpha ((juce::uint8) 0x59));
        g.fillRect (juce::Rectangle<float> (11.0f, ys - 1.0f, xm - 11.0f, 2.0f));
        g.setColour (kFxAmber);
        vLine (g, xm, ys - 5.0f, ys + 5.0f);
        g.setFont (monoFont (9.5f));
        g.drawText ("MONO < " + freqText (mono), juce::Rectangle<float> (xm + 4.0f, st - 1.0f, 80.0f, 12.0f),
                    juce::Justification::centredLeft, true);
    }
    else
    {
        g.setColour (kFxInk.withAlpha ((juce::uint8) 0xb2));
        g.setFont (monoFont (9.5f));
        g.drawText ("BASS MONO OFF", juce::Rectangle<float> (9.0f, st - 1.0f, cw, sh + 1.0f), juce::Justification::centredRight, true);
    }
}

// The left half shows the filter curve, the right half the decay over time with a wet level bar
// beside it.
void FxDisplay::paintReverb (juce::Graphics& g, juce::Rectangle<float> box)
{
    const auto cw = box.getWidth(), ch = box.getHeight();
    const bool unitOn = param (P::reverbOn) > 0.5f;
    const auto size = param (P::reverbSize), damp = param (P::reverbDamp), pre = param (P::reverbPreDelay);
    const auto lo = param (P::reverbLowCut), hi = param (P::reverbHighCut), mono = param (P::reverbBassMono);

    drawCutCurve (g, { 9.0f, 8.0f, cw / 2.0f, ch }, lo, lo > 20.5f, hi, hi < 19950.0f, mono, mono > 20.5f, unitOn);

    const auto inset = juce::jmin (cw / 2.0f, 10.0f);
    const auto rx = 9.0f + cw / 2.0f + inset, rw = cw / 2.0f - inset;
    // The 14 pixels left of the plot hold the level bar. The plot's top, yb - ph, is always y =
    // 12, where the pre-delay marker starts.
    const auto x0 = rx + 14.0f, pw = rw - 16.0f, yb = ch - 4.0f, ph = ch - 16.0f;

    const auto t60 = reverbT60 (size);
    // One time span scales both decay traces and the pre-delay marker, so they can be compared
    // along the same axis.
    const auto span = reverbSpan (t60, pre);

    g.setColour (kFxGrid.withAlpha ((juce::uint8) 0xe6));
    hLine (g, yb, x0, x0 + pw);

    // The high frequencies die sooner the more the room is damped.
    const auto damped = brighten (kFxTint, unitOn ? -0.1f : -0.4f).withAlpha ((juce::uint8) 0x99);
    // Full damping leaves a quarter of the decay time: 2 s at damp 0.5 becomes 2 x 0.625 = 1.25 s.
    // Drawn first so the undamped trace lies on top.
    crt.strokeTrace (g, decayPath (x0, pw, yb, ph, pre, span, t60 * (1.0f - 0.75f * damp)), damped, traceStroke (1.1f), {});
    crt.strokeTrace (g, decayPath (x0, pw, yb, ph, pre, span, t60), traceColour (unitOn), traceStroke (1.5f), {});

    if (pre > 0.0005f)
    {
        g.setColour (kFxAmber.withAlpha ((juce::uint8) 0xd9));
        const auto x = x0 + pre / span * pw;
        // Dashes of 2 pixels with gaps of 2, from the plot's top down to its baseline.
        for (auto y = 12.0f; y < yb; y += 4.0f)
            vLine (g, x, y, y + 2.0f);
    }

    // Follows the held left wet level only. At silence the bar has no height, but its glow still
    // leaves a 2 pixel mark on the baseline.
    const auto b = ph * barFraction (levels[2]);
    g.setColour (kFxAmber.withAlpha ((juce::uint8) 0x40));
    g.fillRect (juce::Rectangle<float> (rx + 1.0f, yb - b - 1.0f, 7.0f, juce::jmax (b + 2.0f, 0.0f)));
    g.setColour (kFxAmber);
    g.fillRect (juce::Rectangle<float> (rx + 2.0f, yb - b, 5.0f, b));

    juce::String text;
    if (pre > 0.0005f)
        text << "PRE " << timeText (pre) << "  ";
    text << "T60 " << juce::String (t60, 1) << " s";
    g.setColour (kFxInk);
    g.setFont (monoFont (10.0f));
    g.drawText (text, juce::Rectangle<float> (x0, yb, pw, 12.0f), juce::Justification::centredRight, true);
}
} // namespace nolvui::fx
