/*
 * Draws the EQ graph and runs its analyser. While the graph is visible, each timer tick turns the
 * scope ring into smoothed levels, gathers the other values the picture depends on and asks for a
 * repaint only if something moved. Painting takes the smoothed levels as they are but reads
 * parameters and coefficients afresh. The nodes and the hit test share one position function, so a
 * press finds a node where it is drawn. Hiding the graph stops the timer and ends a drag in
 * progress.
 */
#include "ui/displays/Eq8Display.h"

#include <cmath>
#include <cstring>

#include "ui/toolkit/FontOptions.h"
#include "ui/toolkit/ParamAccess.h"
#include "ui/toolkit/Palette.h"

namespace nolvui::displays
{
namespace
{
constexpr float kMinHz = 20.0f, kMaxHz = 20000.0f;
constexpr float kRangeDb = 24.0f;
constexpr float kRightStrip = 30.0f, kBottomStrip = 13.0f;   // label strips the nodes keep clear of

const juce::Colour kScreenTop { 0xff0e0606 }, kScreenBottom { 0xff060202 };
const juce::Colour kGridMajor { 0xff222222 }, kGridMinor { 0xff141414 };
const juce::Colour kZeroLine { 0xff282828 }, kGainLine { 0xff181818 };
const juce::Colour kSpectrumFill { 0x80501010 };
const juce::Colour kCurve { 0xffffd0c0 };
const juce::Colour kLabelPill { 0xe0070303 };
const juce::Colour kCutRing { 0xd9d8d0c0 };
const juce::Colour kFrame { 0xff5e1818 };

using P = nolvparams::ParamId;

juce::RectangleList<float> labelStrips (float W, float H)
{
    juce::RectangleList<float> strips;
    strips.add ({ W - kRightStrip, 0.0f, kRightStrip, H });
    strips.add ({ 0.0f, H - kBottomStrip, W, kBottomStrip });
    return strips;
}

// sqrt (0.241 r^2 + 0.691 g^2 + 0.068 b^2), channels as fractions of 255.
float perceivedBrightness (juce::Colour c)
{
    const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

const juce::Font& axisFont()
{
    // Built on the first call and then reused, so painting does not construct a font each time.
    static const juce::Font f (juce::Font::getDefaultMonospacedFontName(), 9.0f, juce::Font::bold);
    return f;
}

const juce::Font& bandNumberFont()
{
    static const juce::Font f = nolvui::FontOptions (10.0f).withName ("Futura").withStyle ("Condensed ExtraBold").toFont();
    return f;
}
} // namespace

Eq8Display::Eq8Display (const nolvprocessor::EngineShared& s, juce::AudioProcessorValueTreeState& state) : shared (s), apvts (state)
{
    // The timer is not started here; visibilityChanged does that once the graph is shown.
    crt.setGlow (1.0f);
}

Eq8Display::~Eq8Display()
{
    stopTimer();
    // A drag may still be in progress, and its change gestures must be closed before the editor
    // goes away.
    endDragGestures();
}

//== Axes ==========================================================================================
float Eq8Display::freqPosition (float hz)
{
    if (! (hz >= kMinHz))   // below 20 Hz, and not a number
        return 0.0f;
    // 1000 is kMaxHz / kMinHz, so each decade takes a third of the width: 200 Hz gives 1/3 and 2
    // kHz gives 2/3. Changing either limit means changing this number, the one in freqAt and the 3
    // in the grid lines of paint.
    return std::log (juce::jmin (hz, kMaxHz) / kMinHz) / std::log (1000.0f);
}

float Eq8Display::freqAt (float x, float W)
{
    // The inverse of freqPosition inside the range: x = W / 3 gives 200 Hz. W must not be 0.
    return kMinHz * std::pow (1000.0f, x / W);
}

float Eq8Display::gainY (float db, float H)
{
    // Not clamped: with H = 240, -12 dB lands at 180, while +30 dB lands at -30, above the graph.
    return H / 2.0f - (H / 2.0f) * db / kRangeDb;
}

juce::Point<float> Eq8Display::nodeCentreFor (float hz, float db, float W, float H)
{
    // The upper limits are the strip widths plus the node radius, 30 + 10 and 13 + 10. In a 400 x
    // 200 graph a band at 20 kHz therefore sits at x = 360, not 400. On a graph too small for both
    // limits the lower one, 11, wins.
    const auto clampLow11 = [] (float v, float hi) { return v < 11.0f ? 11.0f : juce::jmin (v, juce::jmax (11.0f, hi)); };
    return { clampLow11 (freqPosition (hz) * W, W - 40.0f), clampLow11 (gainY (db, H), H - 23.0f) };
}

//== Bands =========================================================================================
float Eq8Display::rawValue (P ofBand0, int band) const
{
    // A missing value reads as 0, which the switch tests below take as off.
    if (auto* v = nolvui::eqBandValueOf (apvts, ofBand0, band))
        return v->load();
    return 0.0f;
}

bool Eq8Display::bandIsCut (int band) const
{
    const auto mode = (int) rawValue (P::eqMode0, band);
    // Modes count from 0, so these three are menu ids 4 to 6.
    return mode == 3 || mode == 4 || mode == 5;
}

juce::Point<float> Eq8Display::nodeCentre (int band) const
{
    return nodeCentreFor (rawValue (P::eqFreq0, band), rawValue (P::eqGain0, band), (float) getWidth(), (float) getHeight());
}

int Eq8Display::hitTestNode (float x, float y) const
{
    for (int b = 0; b < kBands; ++b)
    {
        const auto c = nodeCentre (b);
        const auto dx = c.x - x, dy = c.y - y;
        // Compares squared distances, which saves the root; exactly 14 px away is a miss.
        if (dx * dx + dy * dy < kHitRadius * kHitRadius)
            return b;
    }
    return -1;
}

unsigned Eq8Display::bandsOnMask() const
{
    unsigned mask = 0;
    for (int b = 0; b < kBands; ++b)
        if (rawValue (P::eqOn0, b) > 0.5f)
            mask |= 1u << b;
    return mask;
}

float Eq8Display::responseDb (float hz, unsigned onMask) const
{
    const auto sr = (float) apvts.processor.getSampleRate();
    // Written as a negation so that a rate that is not a number is caught as well.
    if (! (sr > 0.0f) || ! std::isfinite (sr))
        return 0.0f;

    // One pair of sin/cos evaluations per frequency, shared by every band.
    const double w = juce::MathConstants<double>::twoPi * (double) hz / (double) sr;
    // These are the terms of z^-1 and z^-2 on the unit circle. The imaginary parts below carry the
    // opposite sign, which does not matter because they are only squared.
    const double c1 = std::cos (w), s1 = std::sin (w), c2 = std::cos (2.0 * w), s2 = std::sin (2.0 * w);
    double sum = 0.0;
    for (int b = 0; b < kBands; ++b)
    {
        if ((onMask & (1u << b)) == 0)
            continue;
        // Copied once, so numerator and denominator are worked out from the same five numbers. The
        // leading denominator coefficient is taken as 1 and is not stored.
        const auto k = shared.eqBands[(size_t) b].load();   // b0, b1, b2, a1, a2
        const double nRe = k[0] + k[1] * c1 + k[2] * c2, nIm = k[1] * s1 + k[2] * s2;
        const double dRe = 1.0 + k[3] * c1 + k[4] * c2, dIm = k[3] * s1 + k[4] * s2;
        // The small term keeps the division defined when the denominator is 0.
        const double m = std::sqrt (nRe * nRe + nIm * nIm) / (std::sqrt (dRe * dRe + dIm * dIm) + 1e-9);
        // Adding decibels multiplies the magnitudes, as for filters in series: two bands with a
        // ratio of 2 give about +12 dB. The threshold also keeps 0 away from the logarithm.
        if (m > 1e-7)   // also skips a band whose coefficients are not numbers
            sum += 20.0 * std::log10 (m);
    }
    return (float) sum;
}

int Eq8Display::binForColumn (float x, float W, double sr)
{
    if (! (sr > 0.0) || ! std::isfinite (sr))
        return -1;
    // Bins divide the range up to half the sample rate evenly. At 48 kHz, 1 kHz gives 42.67 and so
    // bin 42. Columns above half the rate all show the last bin, and a position that is not finite
    // shows bin 0.
    const double k = (double) freqAt (x, W) / (sr / 2.0) * (double) kBins;
    return (int) juce::jlimit (0.0, (double) (kBins - 1), std::isfinite (k) ? k : 0.0);
}

//== Analyser ======================================================================================
void Eq8Display::timerCallback()
{
    // One scratch buffer per thread: the timer allocates nothing.
    static thread_local std::array<float, 2 * kFftSize> buf;

    // The ring is read oldest first, starting at the write position, so the window holds 2048
    // consecutive samples. Read in array order it would hold a splice where the newest sample
    // meets the oldest, and that jump paints a broadband floor under every sound.
    constexpr int mask = nolvprocessor::EngineShared::kScopeSize - 1;
    // The mask above wraps correctly only because the length is a power of two.
    static_assert (nolvprocessor::EngineShared::kScopeSize == kFftSize, "the analyser takes the whole ring");
    const auto& ring = shared.scopeRing;
    const int w = shared.scopeWrite.load (std::memory_order_acquire);   // before the samples it publishes
    for (int i = 0; i < kFftSize; ++i)
    {
        // With w = 5 this reads slots 5 to 2047 and then 0 to 4.
        const auto s = ring[(size_t) ((w + i) & mask)].load (std::memory_order_relaxed);
        buf[(size_t) i] = std::isfinite (s) ? s : 0.0f;   // a fault upstream must not stick in the display
    }
    // The transform works in place on twice kFftSize floats, and the upper half still holds
    // leftovers from the previous frame.
    std::fill (buf.begin() + kFftSize, buf.end(), 0.0f);

    window.multiplyWithWindowingTable (buf.data(), (size_t) kFftSize);
    fft.performFrequencyOnlyForwardTransform (buf.data(), false);

    for (int k = 0; k < kBins; ++k)
    {
        // The window is normalised to an average of 1, so a full-scale sine centred on a bin comes
        // out at about 0.5, or -6 dB.
        const auto m = buf[(size_t) k] / (float) kFftSize;
        const auto level = m > 0.0f ? juce::jmax (kFloorDb, 20.0f * std::log10 (m)) : kFloorDb;
        // Rises at once and falls slowly: after -30 dB a silent tick shows -31.5, and a drop from
        // 0 dB to the floor takes 60 ticks, about 2 s. Since level is at least kFloorDb, the
        // result never sinks below the floor.
        spectrum[(size_t) k] = juce::jmax (level, spectrum[(size_t) k] - kFallDbPerTick);
    }

    // Everything else the picture shows: the rate, the selection and each band's switch, mode,
    // node position and published coefficients. When neither this nor the spectrum moved (a
    // silent output whose analyser has fallen to its floor), the picture would not change.
    Inputs inputs {};
    // The entries must fill Inputs exactly: 2, then per band four parameters and five
    // coefficients, 74 in all. A value added here needs the array size raised too.
    size_t n = 0;
    inputs[n++] = (float) apvts.processor.getSampleRate();
    inputs[n++] = (float) selectedBand;
    for (int b = 0; b < kBands; ++b)
    {
        for (const auto kind : { P::eqOn0, P::eqMode0, P::eqFreq0, P::eqGain0 })
            inputs[n++] = rawValue (kind, b);
        for (const auto k : shared.eqBands[(size_t) b].load())
            inputs[n++] = k;
    }
    // Bytes are compared rather than values, because a coefficient that is not a number would
    // never equal itself and would force a repaint on each tick. A differing length means nothing
    // has been shown since the graph became visible.
    const bool sameSpectrum = shownSpectrum.size() == spectrum.size()
                              && std::memcmp (shownSpectrum.data(), spectrum.data(), spectrum.size() * sizeof (float)) == 0;
    if (sameSpectrum && std::memcmp (inputs.data(), shownInputs.data(), sizeof (Inputs)) == 0)
        return;
    shownSpectrum = spectrum;   // same length each time: no allocation after the first
    shownInputs = inputs;
    repaint();
}

void Eq8Display::visibilityChanged()
{
    if (isVisible())
    {
        // A page switch never shows an old spectrum.
        std::fill (spectrum.begin(), spectrum.end(), kFloorDb);
        // An empty copy cannot match the spectrum, so the first tick repaints even in silence.
        shownSpectrum.clear();
        startTimer (33);
    }
    else
    {
        stopTimer();
        // Hiding in mid-drag ends the drag here, so the host is not left with an open gesture.
        dragBand = -1;
        endDragGestures();
    }
}

//== Painting ======================================================================================
void Eq8Display::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto strips = labelStrips (W, H);
    const auto sr = apvts.processor.getSampleRate();

    crt.draw (g, { 0.0f, 0.0f, W, H }, 3.0f, kScreenTop, kScreenBottom, strips);

    // The same law as freqPosition, since log10 (1000) is 3, cut to a whole pixel: with W = 600,
    // 100 Hz falls on 139. The labels are cut the same way and so stay centred on their lines.
    const auto gridX = [W] (float hz) { return (float) (int) (W * std::log10 (hz / kMinHz) / 3.0f); };
    if (H > 0.0f)
    {
        g.setColour (kGridMajor);
        for (float hz : { 30.0f, 100.0f, 300.0f, 1000.0f, 3000.0f, 10000.0f })
            g.fillRect (gridX (hz), 0.0f, 1.0f, H);
        g.setColour (kGridMinor);
        for (float hz : { 50.0f, 200.0f, 500.0f, 2000.0f, 5000.0f })
            g.fillRect (gridX (hz), 0.0f, 1.0f, H);
    }
    if (W > 0.0f)
    {
        g.setColour (kZeroLine);
        g.fillRect (0.0f, (float) (int) gainY (0.0f, H), W, 1.0f);
        g.setColour (kGainLine);
        for (float db : { -18.0f, -12.0f, -6.0f, 6.0f, 12.0f, 18.0f })
            g.fillRect (0.0f, (float) (int) gainY (db, H), W, 1.0f);
    }

    const int columns = (int) W;

    // The analyser: -80 dB on the bottom edge, -10 dB at the top. Nothing before the host has
    // given the processor a sample rate (no bin can be told then).
    if (sr > 0.0 && columns > 0)
    {
        juce::Path spec;
        spec.startNewSubPath (0.0f, H);
        for (int x = 0; x < columns; ++x)
        {
            const auto k = binForColumn ((float) x, W, sr);
            // -45 dB reaches half the height. The analyser's floor of -90 dB is below the scale
            // and clamps to the bottom edge.
            const auto v = juce::jlimit (0.0f, 1.0f, (spectrum[(size_t) k] + 80.0f) / 70.0f);
            spec.lineTo ((float) x, H * (1.0f - v));
        }
        spec.lineTo (W, H);
        spec.closeSubPath();
        g.setColour (kSpectrumFill);
        g.fillPath (spec);
    }

    // The summed response of the bands switched on.
    if (columns > 0)
    {
        // Read once, so all columns sum the same set of bands.
        const auto onMask = bandsOnMask();
        juce::Path curve;
        for (int x = 0; x < columns; ++x)
        {
            // The limit is wider than the 24 dB axis, so a steep curve runs off the graph instead
            // of flattening along its edge.
            const auto y = gainY (juce::jlimit (-30.0f, 30.0f, responseDb (freqAt ((float) x, W), onMask)), H);
            if (x == 0)
                curve.startNewSubPath ((float) x, y);
            else
                curve.lineTo ((float) x, y);
        }
        crt.strokeTrace (g, curve, kCurve,
                         juce::PathStrokeType (1.7f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt), strips);
    }

    // Axis labels on dark pills.
    const auto& font = axisFont();
    g.setFont (font);
    const auto pill = [&g] (juce::Rectangle<float> r)
    {
        g.setColour (kLabelPill);
        g.fillRoundedRectangle (r, 2.0f);
        // Leaves the ink colour set for the text, so each label must be drawn straight after its
        // pill.
        g.setColour (kFxInk);
    };
    const std::pair<float, const char*> freqLabels[] = { { 30.0f, "30" }, { 100.0f, "100" }, { 300.0f, "300" },
                                                         { 1000.0f, "1k" }, { 3000.0f, "3k" }, { 10000.0f, "10k" } };
    for (const auto& [hz, text] : freqLabels)
    {
        const auto tw = font.getStringWidthFloat (text);
        const auto cx = (float) (int) (freqPosition (hz) * W);
        pill ({ cx - tw / 2.0f - 3.0f, H - 12.0f, tw + 6.0f, 12.0f });
        g.drawText (text, juce::Rectangle<float> (cx - 14.0f, H - 12.0f, 28.0f, 12.0f), juce::Justification::centred, false);
    }
    for (int db : { -18, -12, -6, 0, 6, 12, 18 })
    {
        const auto text = (db > 0 ? "+" : "") + juce::String (db);
        const auto tw = font.getStringWidthFloat (text);
        const auto y0 = (float) (int) gainY ((float) db, H) - 7.0f;
        // The pill ends at W - 2 and the text at W - 4, which leaves 2 px beside the text on the
        // right and 3 px on the left.
        pill ({ W - 7.0f - tw, y0, tw + 5.0f, 12.0f });
        g.drawText (text, juce::Rectangle<float> (W - 28.0f, y0, 24.0f, 12.0f), juce::Justification::centredRight, false);
    }

    // Nodes, a higher band over a lower one.
    for (int b = 0; b < kBands; ++b)
    {
        const bool on = rawValue (P::eqOn0, b) > 0.5f;
        const auto c = nodeCentre (b);
        const bool selected = b == selectedBand;
        const bool cut = bandIsCut (b);
        auto base = kBandColors[b];
        // Brightened before the ink is chosen further down, so the number's contrast is judged on
        // the colour actually used.
        if (selected)
            base = base.brighter (0.55f);

        juce::uint8 nodeAlpha = 0x40;
        if (on)
        {
            const auto halo = kNodeRadius + (selected ? 8.0f : 5.0f);
            g.setColour (base.withAlpha ((juce::uint8) (selected ? 0x6b : 0x40)));
            g.fillEllipse (c.x - halo, c.y - halo, 2.0f * halo, 2.0f * halo);
            // A cut is drawn fainter than other bands that are on, but still stronger than one
            // that is off.
            nodeAlpha = cut ? 0x6b : 0xff;
        }
        const juce::Rectangle<float> node (c.x - kNodeRadius, c.y - kNodeRadius, 2.0f * kNodeRadius, 2.0f * kNodeRadius);
        g.setColour (base.withAlpha (nodeAlpha));
        g.fillEllipse (node);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xe6));
        g.drawEllipse (node, 1.4f);

        if (on && cut)
        {
            juce::Path ring, dashed;
            ring.addEllipse (c.x - 7.5f, c.y - 7.5f, 15.0f, 15.0f);
            const float dashes[] = { 2.4f, 2.4f };
            // This yields the outline of the dashes as a shape, which is why it is filled and not
            // stroked.
            juce::PathStrokeType (1.1f).createDashedStroke (dashed, ring, dashes, 2);
            g.setColour (kCutRing);
            g.fillPath (dashed);
        }
        if (selected)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
            g.drawEllipse (c.x - 9.0f, c.y - 9.0f, 18.0f, 18.0f, 1.3f);
        }

        // The weights add up to 1, so white scores 1. Pure green scores 0.83 and takes dark ink,
        // pure red 0.49 and takes white. Transparency does not count.
        const auto ink = perceivedBrightness (base) > 0.58f ? juce::Colour (0xff1a0a06) : juce::Colours::white;
        g.setColour (ink.withAlpha ((juce::uint8) (on ? 0xff : 0x8c)));
        g.setFont (bandNumberFont());
        g.drawText (juce::String (b + 1), node, juce::Justification::centred, true);
    }

    // Drawn last, over traces and labels that reach the edge. The half-pixel inset puts the line's
    // centre in the middle of the outermost pixels.
    g.setColour (kFrame);
    const auto frame = getLocalBounds().toFloat();
    g.drawRoundedRectangle (frame.getX() + 0.5f, frame.getY() + 0.5f, juce::jmax (0.0f, frame.getWidth() - 1.0f),
                            juce::jmax (0.0f, frame.getHeight() - 1.0f), 3.0f, 1.2f);
}
} // namespace nolvui::displays
