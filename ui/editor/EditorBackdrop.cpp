// The window's backdrop, rendered once per device pixel size: a wooden case (gradient, fibres,
// streaks and knots from fixed seeds, so every render is the same), four screws, and the panel
// photograph on its plate. 800 units high; the paint splits it into three bands to fill the 904
// of the canvas. The photograph is decoded straight to the pixel size it is drawn at, only here,
// and let go once it is part of the backdrop. Drawn on a worker thread while the editor is being
// built (Ahead), or by the paint on the message thread; either way into a picture of its own.
#include "ui/editor/Backdrop.h"

#include <BinaryData.h>

#include <cmath>

#include "platform/ThreadStart.h"
#include "ui/editor/UiScale.h"
#include "ui/fx/FxPanel.h"
#include "ui/toolkit/Palette.h"

namespace nolvui::editor
{
namespace
{
constexpr float kBackdropHeight = kHeight;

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
        fx::nolvDrawScrew (g, c.x, c.y, 3.0f, 1.5f);
}

// Covers the plate, centred on it: false when there is no photograph to paint.
bool paintPanelPicture (juce::Graphics& g, float W, float s, nolvui::Source photo)
{
    const auto size = nolvui::sizeOf (photo);
    if (! size.has_value())
        return false;
    const auto pw = (float) size->x, ph = (float) size->y;
    const auto k = juce::jmax ((W - 48.0f) / pw, 756.0f / ph);
    const int cw = juce::jmax (1, juce::roundToInt (k * pw * s)), ch = juce::jmax (1, juce::roundToInt (k * ph * s));
    // Area-averaged to exactly the device pixels it covers; the full-size picture is never held.
    const auto picture = nolvui::decodeScaled (photo, cw, ch);
    if (! picture.isValid())
        return false;
    // At whole device pixels, so the blit stays sharp.
    const auto x = std::round ((24.0f + (W - 48.0f) / 2.0f - k * pw / 2.0f) * s) / s;
    const auto y = std::round ((400.0f - k * ph / 2.0f) * s) / s;
    g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / s).translated (x, y));
    return true;
}
} // namespace

juce::Point<int> pixelSize (float W, float pixelScale)
{
    return { juce::jmax (1, juce::roundToInt (pixelScale * W)), juce::jmax (1, juce::roundToInt (pixelScale * kBackdropHeight)) };
}

juce::Image render (float W, float pixelScale, nolvui::Source photo)
{
    const auto size = pixelSize (W, pixelScale);
    juce::Image backdrop (juce::Image::ARGB, size.x, size.y, true);

    juce::Graphics g (backdrop);
    g.addTransform (juce::AffineTransform::scale ((float) size.x / W, (float) size.y / kBackdropHeight));
    paintWood (g, W);

    // The panel plate: the photograph where there is one, else a dark surface.
    const juce::Rectangle<float> plate (24.0f, 22.0f, juce::jmax (0.0f, W - 48.0f), 756.0f);
    {
        juce::Graphics::ScopedSaveState clip (g);
        juce::Path outline;
        outline.addRoundedRectangle (plate, 5.0f);
        g.reduceClipRegion (outline);
        if (! paintPanelPicture (g, W, juce::jlimit (0.25f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor()), photo))
        {
            g.setColour (kSurface.withAlpha ((juce::uint8) 0xf0));
            g.fillRect (plate);
        }
    }
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (24.5f, 22.5f, W - 49.0f, 755.0f, 5.0f, 1.5f);
    g.setColour (juce::Colour (0x2e9e1f14));
    g.drawRoundedRectangle (25.5f, 23.5f, W - 51.0f, 753.0f, 4.0f, 1.0f);
    return backdrop;
}

Ahead::Ahead (float width, float pixelScale, nolvui::Source p) : size (pixelSize (width, pixelScale)), photo (p)
{
    std::packaged_task<juce::Image()> task ([width, pixelScale, p] { return render (width, pixelScale, p); });
    auto drawn = task.get_future();
    worker = nolvplatform::startThread (std::move (task));
    // No thread to be had: no result, and the paint renders the backdrop itself.
    if (worker.joinable())
        result = std::move (drawn);
}

Ahead::~Ahead()
{
    // The worker holds nothing of the editor's; a render nobody took is finished first.
    if (worker.joinable())
        worker.join();
}

juce::Image Ahead::take (juce::Point<int> wanted, nolvui::Source wantedPhoto)
{
    if (! result.valid() || wanted != size || wantedPhoto.data != photo.data || wantedPhoto.size != photo.size)
        return {};
    return result.get();
}

nolvui::Source embeddedPhoto() { return { BinaryData::panel_bg_jpg, (size_t) BinaryData::panel_bg_jpgSize }; }

float expectedPixelScale (bool uiScaleChosen, float storedUiScale)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto ui = startScale (uiScaleChosen, storedUiScale,
                                display != nullptr ? std::optional<int> (display->userArea.getHeight()) : std::nullopt);
    return juce::jlimit (0.25f, 4.0f, (float) (display != nullptr ? display->scale : 1.0) * ui.value_or (1.0f));
}
} // namespace nolvui::editor
