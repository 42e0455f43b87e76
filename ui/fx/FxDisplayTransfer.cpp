// The distortion and compressor pictures: output level against input level in a square plot with
// the unity diagonal, the unit's curve, a dot that follows the signal, two readouts and a column
// of bar meters.
#include <cmath>

#include "ui/fx/FxDisplay.h"
#include "ui/fx/FxDrawing.h"

namespace nolvui::fx
{
namespace
{
using P = nolvparams::ParamId;

struct TransferLayout
{
    float mw, meterX;  // the meter column
    float aw;          // the plot area's width
    float S, sx, yB;   // the square plot: side, left, bottom (its top is 8)
};

// For a box 300 x 100 with a meter column 56 wide, meterX is 253, the plot area is 236 wide, the
// square's side is 88, its left is 83 and its bottom is 96.
TransferLayout layoutFor (float cw, float ch, float meterWidth)
{
    TransferLayout L;
    L.mw = juce::jmin (cw, meterWidth);
    L.meterX = 9.0f + cw - L.mw;
    L.aw = (cw - L.mw) - juce::jmin (cw - L.mw, 8.0f);
    // Taking 12 off the height ends the square at ch - 4 at the lowest, which is where the readout
    // row begins. A box under 12 high gives a side of 0, and the grid lines inside the square are
    // then left out.
    L.S = juce::jmax (0.0f, juce::jmin (L.aw, ch - 12.0f));
    L.sx = 9.0f + L.aw / 2.0f - L.S / 2.0f;
    L.yB = 8.0f + L.S;
    return L;
}

void drawDiagonal (juce::Graphics& g, const TransferLayout& L)
{
    g.setColour (brighten (kFxGrid, 0.4f));
    g.drawLine (L.sx, L.yB, L.sx + L.S, 8.0f, 1.0f);
}

void drawReadouts (juce::Graphics& g, const TransferLayout& L, float ch, const juce::String& left, const juce::String& right)
{
    g.setColour (kFxInk);
    g.setFont (monoFont (10.0f));
    g.drawText (left, juce::Rectangle<float> (9.0f, ch - 4.0f, L.aw / 2.0f, 12.0f), juce::Justification::centredLeft, true);
    g.drawText (right, juce::Rectangle<float> (9.0f + L.aw / 2.0f, ch - 4.0f, L.aw / 2.0f, 12.0f), juce::Justification::centredRight, true);
}

void drawDot (juce::Graphics& g, juce::Point<float> p)
{
    g.setColour (kFxAmber.withAlpha ((juce::uint8) 0x40));
    g.fillEllipse (p.x - 5.0f, p.y - 5.0f, 10.0f, 10.0f);
    g.setColour (kFxAmber);
    g.fillEllipse (p.x - 2.2f, p.y - 2.2f, 4.4f, 4.4f);
}

juce::PathStrokeType traceStroke()
{
    return juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}
} // namespace

void FxDisplay::paintDistortion (juce::Graphics& g, juce::Rectangle<float> box)
{
    const auto cw = box.getWidth(), ch = box.getHeight();
    const bool unitOn = param (P::distOn) > 0.5f;
    const auto drive = param (P::distDrive), tone = param (P::distTone);
    const auto L = layoutFor (cw, ch, 56.0f);
    const auto yM = 8.0f + L.S / 2.0f;

    drawDiagonal (g, L);
    if (L.S > 0.0f)
    {
        // These two axes take the colour drawDiagonal left set. Both ends are truncated before
        // subtracting, so the line starts and stops on whole pixels.
        g.fillRect (juce::Rectangle<float> (std::trunc (L.sx), std::trunc (yM), std::trunc (L.sx + L.S) - std::trunc (L.sx), 1.0f));
        g.fillRect (juce::Rectangle<float> (std::trunc (L.sx + L.S / 2.0f), 8.0f, 1.0f, L.yB - 8.0f));
    }

    juce::Path curve;
    for (int j = 0; j <= 80; ++j)
    {
        // Runs from -1 to 1 in 80 steps; step 40 is exactly 0, so the curve passes through the
        // centre of the square.
        const auto t = 2.0f * (float) j / 80.0f - 1.0f;
        // y grows downwards, so positive output is subtracted. With S 88, drive 0 and t 1, the
        // output is 0.76 and the point lies 33.5 above the middle.
        const juce::Point<float> p (L.sx + L.S * (t + 1.0f) / 2.0f, yM - (L.S / 2.0f) * distortionOut (t, drive));
        if (j == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
    crt.strokeTrace (g, curve, traceColour (unitOn), traceStroke(), {});

    if (unitOn && levels[0] > 0.001f)
    {
        // An input above full scale holds the dot at the right edge. Its height comes from the
        // transfer function, not from the measured output, so the dot stays on the trace.
        const auto a = juce::jmin (levels[0], 1.0f);
        drawDot (g, { L.sx + L.S * (a + 1.0f) / 2.0f, yM - (L.S / 2.0f) * distortionOut (a, drive) });
    }

    // The shown factor is the gain distortionOut applies: drive 0.5 reads x5.5. A tone of 0.5
    // reads 3.8k.
    drawReadouts (g, L, ch, "DRIVE x" + juce::String (1.0f + 9.0f * drive, 1), "TONE " + freqText (600.0f + 6400.0f * tone));

    const auto x = L.meterX, mw = L.mw;
    drawMeter (g, { x + 4.0f, 8.0f, juce::jmax (mw / 2.0f - 8.0f, 0.0f), ch }, dB (levels[0]), -48.0f, "IN", kFxAmber, false);
    drawMeter (g, { x + mw / 2.0f + 4.0f, 8.0f, juce::jmax (mw - mw / 2.0f - 8.0f, 0.0f), ch }, dB (levels[1]), -48.0f, "OUT",
               kFxAmber, false);
}

void FxDisplay::paintCompressor (juce::Graphics& g, juce::Rectangle<float> box)
{
    const auto cw = box.getWidth(), ch = box.getHeight();
    const bool unitOn = param (P::compOn) > 0.5f;
    // A ratio below 1 is raised to 1 here, so the readout shows the same ratio the curve uses.
    const auto thr = param (P::compThr), ratio = juce::jmax (param (P::compRatio), 1.0f);
    const auto makeup = param (P::compMakeup), mix = param (P::compMix);
    const auto L = layoutFor (cw, ch, 84.0f);

    drawDiagonal (g, L);
    if (L.S > 0.0f)
    {
        g.setColour (brighten (kFxGrid, 0.9f));
        // A threshold of -18 dB lands at 0.7 of the width; one outside -60 to 0 dB is held at the
        // nearer edge.
        const auto x = L.sx + L.S * juce::jlimit (0.0f, 1.0f, (thr + 60.0f) / 60.0f);
        g.fillRect (juce::Rectangle<float> (std::trunc (x), 8.0f, 1.0f, L.yB - 8.0f));
    }

    juce::Path curve;
    for (int j = 0; j <= 60; ++j)
    {
        const auto y = compressorOutDb (-60.0f + (float) j, thr, ratio, makeup, mix);
        // Makeup gain can lift the output past 0 dB, so the point is held at the top edge. An
        // output of -15 dB lies at 0.75 of the height.
        const juce::Point<float> p (L.sx + L.S * (float) j / 60.0f, L.yB - L.S * juce::jlimit (0.0f, 1.0f, (y + 60.0f) / 60.0f));
        if (j == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
    crt.strokeTrace (g, curve, traceColour (unitOn), traceStroke(), {});

    // The measured input against the measured output.
    if (unitOn && levels[0] > 0.001f)
        drawDot (g, { L.sx + L.S * axisFraction (levels[0]), L.yB - L.S * axisFraction (levels[1]) });

    drawReadouts (g, L, ch, "THR " + juce::String ((int) std::nearbyint ((double) thr)) + " dB", juce::String (ratio, 1) + ":1");

    const auto x = L.meterX, t3 = L.mw / 3.0f;
    drawMeter (g, { x + 4.0f, 8.0f, juce::jmax (t3 - 8.0f, 0.0f), ch }, dB (levels[0]), -48.0f, "IN", kFxAmber, false);
    drawMeter (g, { x + t3 + 4.0f, 8.0f, juce::jmax (t3 - 8.0f, 0.0f), ch }, -gainReduction, -24.0f, "GR", brighten (kFxTint, 0.35f), true);
    drawMeter (g, { x + 2.0f * t3 + 4.0f, 8.0f, juce::jmax (L.mw - 2.0f * t3 - 8.0f, 0.0f), ch }, dB (levels[1]), -48.0f, "OUT",
               kFxAmber, false);
}
} // namespace nolvui::fx
