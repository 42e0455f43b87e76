// The window's backdrop, rendered once per device pixel size: a wooden case (gradient, fibres,
// streaks and knots from fixed seeds, so every render is the same), four screws, and the panel
// photograph on its plate. 800 units high; the paint splits it into three bands to fill the 904
// of the canvas. Message thread (paint).
#include <cmath>
#include <vector>

#include "ui/editor/PluginEditor.h"
#include "ui/fx/FXPanel.h"
#include "ui/toolkit/Palette.h"

using Editor = NolvBassSynthAudioProcessorEditor;

namespace
{
constexpr float kBackdropHeight = 800.0f;

void paintWood (juce::Graphics& g, float W)
{
    const float H = kBackdropHeight;
    juce::ColourGradient wood (kWoodHi, 0.0f, 0.0f, kWoodLo, 0.0f, H, false);
    wood.addColour (0.5, kWoodMid);
    g.setGradientFill (wood);
    g.fillRect (0.0f, 0.0f, W, H);

    // Fibres: some columns darker, a few lighter.
    juce::Random fibres (7);
    for (int x = 0; x < (int) W; ++x)
    {
        const auto r = fibres.nextFloat();
        if (r < 0.34f)
            g.setColour (juce::Colours::black.withAlpha (0.04f + 0.09f * fibres.nextFloat()));
        else if (r < 0.54f)
            g.setColour (juce::Colour (0xfff0d6a0).withAlpha (0.02f + 0.05f * fibres.nextFloat()));
        else
            continue;
        g.fillRect ((float) x, 0.0f, 1.0f, H);
    }

    // Streaks: long bent strokes down the grain.
    juce::Random streaks (31);
    for (int i = 0; i < 36; ++i)
    {
        const auto x0 = streaks.nextFloat() * W;
        const auto end = (streaks.nextFloat() - 0.5f) * 36.0f;
        const auto bend = (streaks.nextFloat() - 0.5f) * 24.0f;
        const auto thickness = 0.8f + 2.4f * streaks.nextFloat();
        const auto strength = 0.05f + 0.13f * streaks.nextFloat();
        const bool dark = streaks.nextFloat() < 0.72f;
        juce::Path p;
        p.startNewSubPath (x0, -12.0f);
        p.quadraticTo (x0 + bend, 400.0f, x0 + end, 812.0f);
        g.setColour (dark ? juce::Colours::black.withAlpha (strength) : juce::Colour (0xfff3cb8c).withAlpha (0.6f * strength));
        g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // Knots: flat dark ellipses fading out.
    juce::Random knots (53);
    for (int i = 0; i < 9; ++i)
    {
        const auto cx = knots.nextFloat() * W;
        const auto cy = knots.nextFloat() * H;
        const auto r = 28.0f + 56.0f * knots.nextFloat();
        const auto strength = 0.1f + 0.1f * knots.nextFloat();
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (strength), cx, cy,
                                                 juce::Colours::transparentBlack, cx + r, cy, true));
        g.fillEllipse (cx - 1.4f * r, cy - 0.7f * r, 2.8f * r, 1.4f * r);
    }

    for (const auto& c : { juce::Point<float> (14.0f, 14.0f), juce::Point<float> (W - 14.0f, 14.0f),
                           juce::Point<float> (14.0f, 786.0f), juce::Point<float> (W - 14.0f, 786.0f) })
        nolvDrawScrew (g, c.x, c.y, 3.0f, 1.5f);
}

// The source cells that cover each of n output cells along one axis, with their weights.
struct Spans
{
    std::vector<int> first, count;
    std::vector<float> weights;   // count[i] weights from offset[i]
    std::vector<size_t> offset;
};

Spans spansFor (int sourceSize, int n)
{
    Spans s;
    const double step = (double) sourceSize / n;
    for (int i = 0; i < n; ++i)
    {
        const double a = i * step, b = (i + 1) * step;
        const int k0 = (int) std::floor (a), k1 = juce::jmin ((int) std::ceil (b), sourceSize);
        s.first.push_back (k0);
        s.count.push_back (juce::jmax (0, k1 - k0));
        s.offset.push_back (s.weights.size());
        for (int k = k0; k < k1; ++k)
            s.weights.push_back ((float) ((std::min (b, k + 1.0) - std::max (a, (double) k)) / step));
    }
    return s;
}

// Area-averaging resample: each output pixel is the mean of the source area it covers (with
// fractional weights at the edges). A smooth picture where a plain resampling step would alias,
// and every output pixel written. Output rows are built one at a time from the few source rows
// under them, each resampled across on the way.
juce::Image resample (const juce::Image& picture, int width, int height)
{
    const auto source = picture.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const auto across = spansFor (source.getWidth(), width), down = spansFor (source.getHeight(), height);

    juce::Image result (juce::Image::ARGB, width, height, false);
    juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    std::vector<float> sum ((size_t) width * 4);
    for (int y = 0; y < height; ++y)
    {
        std::fill (sum.begin(), sum.end(), 0.0f);
        for (int j = 0; j < down.count[(size_t) y]; ++j)
        {
            const auto* line = in.getLinePointer (down.first[(size_t) y] + j);
            const auto wy = down.weights[down.offset[(size_t) y] + (size_t) j];
            for (int x = 0; x < width; ++x)
            {
                float acc[4] {};
                const auto* w = &across.weights[across.offset[(size_t) x]];
                for (int i = 0; i < across.count[(size_t) x]; ++i)
                {
                    const auto* p = reinterpret_cast<const juce::PixelARGB*> (line + (across.first[(size_t) x] + i) * in.pixelStride);
                    acc[0] += w[i] * p->getAlpha();
                    acc[1] += w[i] * p->getRed();
                    acc[2] += w[i] * p->getGreen();
                    acc[3] += w[i] * p->getBlue();
                }
                for (size_t c = 0; c < 4; ++c)
                    sum[(size_t) x * 4 + c] += wy * acc[c];
            }
        }
        auto byte = [] (float v) { return (juce::uint8) juce::jlimit (0, 255, (int) (v + 0.5f)); };
        for (int x = 0; x < width; ++x)
        {
            const auto* v = &sum[(size_t) x * 4];
            reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y))->setARGB (byte (v[0]), byte (v[1]), byte (v[2]), byte (v[3]));
        }
    }
    return result;
}
} // namespace

void Editor::renderBackdrop (float pixelScale)
{
    const auto W = (float) getWidth();
    const int width = juce::jmax (1, juce::roundToInt (pixelScale * W));
    const int height = juce::jmax (1, juce::roundToInt (pixelScale * kBackdropHeight));
    backdropCache = juce::Image (juce::Image::ARGB, width, height, true);

    juce::Graphics g (backdropCache);
    g.addTransform (juce::AffineTransform::scale ((float) width / W, (float) height / kBackdropHeight));
    paintWood (g, W);

    // The panel plate: the photograph where there is one, else a dark surface.
    const juce::Rectangle<float> plate (24.0f, 22.0f, juce::jmax (0.0f, W - 48.0f), 756.0f);
    {
        juce::Graphics::ScopedSaveState clip (g);
        juce::Path outline;
        outline.addRoundedRectangle (plate, 5.0f);
        g.reduceClipRegion (outline);
        if (panelBackground.isValid())
            paintPanelPicture (g, juce::jlimit (0.25f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor()));
        else
        {
            g.setColour (kSurface.withAlpha ((juce::uint8) 0xf0));
            g.fillRect (plate);
        }
    }
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (24.5f, 22.5f, W - 49.0f, 755.0f, 5.0f, 1.5f);
    g.setColour (juce::Colour (0x2e9e1f14));
    g.drawRoundedRectangle (25.5f, 23.5f, W - 51.0f, 753.0f, 4.0f, 1.0f);
}

void Editor::paintPanelPicture (juce::Graphics& g, float s)
{
    // Covers the plate, centred on it.
    const auto W = (float) getWidth();
    const auto pw = (float) panelBackground.getWidth(), ph = (float) panelBackground.getHeight();
    const auto k = juce::jmax ((W - 48.0f) / pw, 756.0f / ph);
    const int cw = juce::jmax (1, juce::roundToInt (k * pw * s)), ch = juce::jmax (1, juce::roundToInt (k * ph * s));
    if (! panelCache.isValid() || panelCacheSize[0] != cw || panelCacheSize[1] != ch)
    {
        panelCache = resample (panelBackground, cw, ch);
        panelCacheSize[0] = cw;
        panelCacheSize[1] = ch;
    }
    // At whole device pixels, so the blit stays sharp.
    const auto x = std::round ((24.0f + (W - 48.0f) / 2.0f - k * pw / 2.0f) * s) / s;
    const auto y = std::round ((400.0f - k * ph / 2.0f) * s) / s;
    g.drawImageTransformed (panelCache, juce::AffineTransform::scale (1.0f / s).translated (x, y));
}
