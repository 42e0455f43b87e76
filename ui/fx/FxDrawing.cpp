/*
 * Turns effect settings and signal levels into the texts, numbers and shapes the displays paint.
 * No function keeps state between calls, but drawMeter and drawCutCurve leave their last colour
 * and font set on the graphics context. drawCutCurve takes its points from cutMagnitude, and
 * delayTaps its time scale from delaySpan. For the reverb, reverbSpan needs a decay time such as
 * reverbT60 gives, and decayPath needs both numbers.
 */
#include "ui/fx/FxDrawing.h"

#include <cmath>

#include "ui/toolkit/CrtFace.h"

namespace nolvui::fx
{
namespace
{
// The 100 Hz, 1 kHz and 10 kHz places on the 20 Hz .. 20 kHz axis.
constexpr float kDecades[] = { 0.23299f, 0.566323f, 0.899657f };

void vLine (juce::Graphics& g, float x, float y0, float y1)
{
    if (y1 > y0)
        g.fillRect (juce::Rectangle<float> (std::trunc (x), y0, 1.0f, y1 - y0));
}
} // namespace

juce::Colour brighten (juce::Colour colour, float amount)
{
    const auto shade = [amount] (juce::uint8 x)
    {
        // A channel of 100 becomes 144 at amount 0.4 and 48 at -0.25. Darkening can take a dark
        // channel below zero, hence the clamp before the cast. The amount has to stay above -1,
        // where the divisor reaches zero.
        const auto v = std::trunc (255.0f - (255.0f - (float) x) / (1.0f + amount));
        return (juce::uint8) juce::jlimit (0, 255, (int) v);
    };
    return juce::Colour (shade (colour.getRed()), shade (colour.getGreen()), shade (colour.getBlue()), colour.getAlpha());
}

juce::Colour traceColour (bool unitOn) { return brighten (kFxTint, unitOn ? 0.18f : -0.25f); }

juce::Font monoFont (float height)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::bold);
}

juce::String freqText (float hz)
{
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, 1) + "k";
    return juce::String ((int) std::nearbyint ((double) hz));
}

juce::String timeText (float seconds)
{
    const auto n = (int) std::nearbyint (1000.0 * (double) seconds);
    // The rounded count decides, so 0.9996 s reads 1.00 s and not 1000 ms.
    if (n < 1000)
        return juce::String (n) + " ms";
    return juce::String (seconds, 2) + " s";
}

float dB (float level) { return 20.0f * std::log10 (juce::jmax (level, 0.000001f)); }

float axisFraction (float level) { return juce::jlimit (0.0f, 1.0f, (dB (level) + 60.0f) / 60.0f); }

void drawMeter (juce::Graphics& g, juce::Rectangle<float> area, float valueDb, float floorDb, const char* label,
                juce::Colour colour, bool fromTop)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto wellW = juce::jmax (w - 2.0f, 0.0f), H = juce::jmax (h - 11.0f, 0.0f);
    g.setColour (juce::Colour (0xff140606));
    g.fillRoundedRectangle (x + 1.0f, y, wellW, H, 1.5f);

    // A value of -12 over a floor of -48 fills 0.75 of the well, and values above 0 dB fill it
    // all. The floor is also the divisor, so it must not be zero.
    const auto f = juce::jlimit (0.0f, 1.0f, (valueDb - floorDb) / -floorDb);
    if (f > 0.0f)
    {
        const auto b = f * H;
        const juce::Rectangle<float> bar (x + 1.0f, fromTop ? y : y + H - b, wellW, b);
        g.setColour (colour.withAlpha ((juce::uint8) 0x38));
        g.fillRoundedRectangle (bar.getX() - 1.5f, bar.getY() - 1.5f, juce::jmax (bar.getWidth() + 3.0f, 0.0f),
                                juce::jmax (bar.getHeight() + 3.0f, 0.0f), 2.0f);
        g.setColour (colour);
        g.fillRoundedRectangle (bar, 1.5f);
    }

    g.setColour (kFxInk);
    g.setFont (monoFont (9.5f));
    g.drawText (label, juce::Rectangle<float> (x, y + h - 10.0f, w, 10.0f), juce::Justification::centred, false);
}

float cutMagnitude (float f, float lowCutHz, bool lowCutOn, float highCutHz, bool highCutOn)
{
    auto m = 1.0f;
    if (lowCutOn)
    {
        // r is the squared frequency ratio. At the cutoff r is 1 and m is 0.707, or -3 dB; an
        // octave below, r is 0.25 and the level about -12 dB.
        const auto r = (f / lowCutHz) * (f / lowCutHz);
        m = r / std::sqrt (1.0f + r * r);
    }
    if (highCutOn)
    {
        const auto q = f / highCutHz;
        m = m / std::sqrt (1.0f + q * q * q * q);
    }
    return m;
}

void drawCutCurve (juce::Graphics& g, juce::Rectangle<float> area, float lowCutHz, bool lowCutOn, float highCutHz,
                   bool highCutOn, float monoHz, bool monoOn, bool unitOn)
{
    const auto x0 = area.getX() + 3.0f, pw = area.getWidth() - 6.0f;
    const auto y0 = area.getY() + 4.0f, ph = area.getHeight() - 16.0f;

    g.setColour (kFxGrid.withAlpha ((juce::uint8) 0xe6));
    if (ph > 0.0f)
        for (const auto d : kDecades)
            vLine (g, x0 + pw * d, y0, y0 + ph);

    juce::Path curve;
    for (int i = 0; i <= 96; ++i)
    {
        const auto t = (float) i / 96.0f;
        // Equal steps of t are equal frequency ratios: step 32 of 96 is 200 Hz and step 64 is 2
        // kHz.
        const auto f = i == 0 ? 20.0f : 20.0f * std::pow (1000.0f, t);
        const auto m = cutMagnitude (f, lowCutHz, lowCutOn, highCutHz, highCutOn);
        const juce::Point<float> p (x0 + t * pw, y0 + ph * juce::jlimit (0.0f, 1.0f, -20.0f * std::log10 (juce::jmax (m, 0.00001f)) / 30.0f));
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
    CrtFace().strokeTrace (g, curve, traceColour (unitOn),
                          juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), {});

    g.setColour (kFxInk);
    g.setFont (monoFont (10.0f));
    const auto row = area.getY() + area.getHeight() - 13.0f;
    if (lowCutOn)
        g.drawText ("LO " + freqText (lowCutHz), juce::Rectangle<float> (x0, row, pw / 2, 12.0f), juce::Justification::centredLeft, true);
    if (highCutOn)
        g.drawText (freqText (highCutHz) + " HI", juce::Rectangle<float> (x0 + pw / 2, row, pw / 2, 12.0f),
                    juce::Justification::centredRight, true);
    if (! lowCutOn && ! highCutOn)
        g.drawText ("CUTS OFF", juce::Rectangle<float> (x0, row, pw, 12.0f), juce::Justification::centred, true);

    if (monoOn)
    {
        // The inverse of the curve's axis, so the mark lines up with it: 200 Hz gives one third. A
        // crossover below 20 Hz is held at the left edge, which also keeps zero out of the
        // logarithm.
        const auto t = monoHz < 20.0f ? 0.0f : std::log2 (juce::jmin (monoHz, 20000.0f) / 20.0f) / std::log2 (1000.0f);
        const auto mx = x0 + t * pw;
        g.setColour (kFxAmber.withAlpha ((juce::uint8) 0xd9));
        if (ph > 0.0f)
            for (auto y = y0; y < y0 + ph; y += 4.0f)
                vLine (g, mx, y, y + 2.0f);
        g.setColour (kFxAmber);
        g.setFont (monoFont (9.5f));
        g.drawText ("M", juce::Rectangle<float> (mx + 2.0f, y0, 10.0f, 9.0f), juce::Justification::centredLeft, true);
    }
}

float delaySpan (float seconds)
{
    return juce::jlimit (0.6f, 2.6f, 4.4f * juce::jmax (seconds, 0.01f));
}

std::vector<Tap> delayTaps (float seconds, float feedback, bool pingPong, float cw, float ch)
{
    const auto T = juce::jmax (seconds, 0.01f);
    const auto span = delaySpan (T);
    const auto x0 = 33.0f, pw = 0.62f * cw - 28.0f, yR = ch - 4.0f;
    // Ping-pong moves the base line to the middle so that taps can go both ways. For ch 100 the
    // line is at 53.5 with strokes up to 41.5 long; otherwise it is at 96 with strokes up to 85.
    const auto m = pingPong ? (yR + 11.0f) / 2.0f : yR;
    const auto hm = pingPong ? (yR - 11.0f) / 2.0f - 1.0f : yR - 11.0f;

    std::vector<Tap> taps;
    for (int i = 1; i <= 39; ++i)
    {
        const auto t = (float) i * T;
        if (t > span)
            break;
        // The first tap has full height even at zero feedback, since its exponent is 0. At
        // feedback 0.5 the next two have a half and a quarter of it.
        const auto h = hm * std::pow (feedback, (float) (i - 1));
        if (h < 1.0f)
            break;
        const auto d = (pingPong && i % 2 == 0) ? h : -h;
        taps.push_back ({ x0 + t / span * pw, m, m + d });
    }
    return taps;
}

float reverbT60 (float size)
{
    // A 31.2 ms comb loop at the feedback gain the room size gives, falling by 60 dB.
    const auto k = juce::jmin (0.7f + 0.28f * size, 0.9999f);
    // 1.872 is 0.0312 s times 60 dB. Size 0.5 gives a gain of 0.84, a loss of 1.51 dB per loop and
    // a decay of 1.24 s. The cap on k keeps the loss above zero.
    return juce::jlimit (0.1f, 20.0f, 1.872f / (-20.0f * std::log10 (k)));
}

float reverbSpan (float t60, float preDelay) { return juce::jlimit (0.6f, 12.0f, 1.15f * t60 + preDelay); }

juce::Path decayPath (float x0, float pw, float yb, float ph, float pre, float span, float decaySeconds)
{
    juce::Path p;
    p.startNewSubPath (x0, yb);
    p.lineTo (x0 + pre / span * pw, yb);
    for (int j = 0; j <= 80; ++j)
    {
        const auto t = pre + (float) j * (span - pre) / 80.0f;
        // The first point shares its x with the end of the flat line, so the curve jumps straight
        // up there. 6.9 is about ln 1000, the amplitude ratio of 60 dB.
        p.lineTo (x0 + t / span * pw, yb - ph * std::exp (-6.9f * (t - pre) / juce::jmax (decaySeconds, 0.05f)));
    }
    return p;
}

float distortionOut (float t, float drive) { return std::tanh ((1.0f + 9.0f * drive) * t); }

float compressorOutDb (float x, float thr, float ratio, float makeup, float mix)
{
    const auto r = juce::jmax (ratio, 1.0f);
    // Makeup is added before mixing, so it lifts only the compressed part. Input -10 over
    // threshold -20 at ratio 4 with makeup 3 gives -14.5; mixed half and half with the input, that
    // becomes about -12 dB.
    const auto w = (x > thr ? thr + (x - thr) / r : x) + makeup;
    const auto m = juce::jlimit (0.0f, 1.0f, mix);
    if (m >= 1.0f)
        return w;
    // Wet and dry mix as amplitudes.
    const auto wet = w <= -100.0f ? 0.0f : m * std::pow (10.0f, w / 20.0f);
    const auto sum = wet + (1.0f - m) * std::pow (10.0f, x / 20.0f);
    return sum == 0.0f ? -120.0f : 20.0f * std::log10 (sum);
}
} // namespace nolvui::fx
