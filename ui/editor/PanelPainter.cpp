// What the editor itself paints under its children: the cached backdrop in three bands, the
// title, the section plates with their rules, engraved grooves, the halo inset, bezels around the
// screens and the section headers. Only the backdrop is costly, and it is rendered only when the
// device pixel size changes; every other paint blits it and draws a few plain shapes.
#include "ui/editor/PanelPainter.h"

#include "ui/displays/HaloInset.h"
#include "ui/toolkit/ButtonPainters.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace nolvui::editor
{
namespace
{
const juce::Colour kRuleInk { 0x0bf0d6a0 };
const juce::Colour kGrooveDark { 0x8c000000 };
const juce::Colour kGrooveLight { 0x0df0d6a0 };

void drawHeader (juce::Graphics& g, const juce::String& title, int x, int y, juce::Colour colour)
{
    const auto font = nolvHeaderFont();
    nolvEngraveText (g, title, font, { (float) x, (float) y - 1.0f, 200.0f, 14.0f }, juce::Justification::centredLeft,
                     colour, 1.0f);
    g.setColour (colour.withAlpha ((juce::uint8) 0x73));
    g.fillRect ((float) x, (float) y + 12.0f, juce::jmin (font.getStringWidthFloat (title), 150.0f), 1.0f);
}
} // namespace

PanelPainter::PanelPainter (float width, float expectedPixelScale)
    : backdropAhead { width, expectedPixelScale, embeddedPhoto() }
{
}

void PanelPainter::usePhotograph()
{
    panelBackground = embeddedPhoto();
}

const std::vector<PanelPainter::PanelHeader>& PanelPainter::panelHeaders()
{
    static const std::vector<PanelHeader> headers = {
        { "OSC 1", 40, 85 },     { "OSC 2", 40, 159 },   { "SCOPE", 384, 85 },     { "COMMON", 744, 85 },
        { "AMP ENV", 40, 235 },  { "FILT ENV", 548, 235 }, { "FILTER", 36, 368 },  { "MOD", 318, 368 },
        { "MODWHEEL", 693, 368 }, { "SATURATOR", 839, 368 }, { "HALO", 44, 504 },
    };
    return headers;
}

void PanelPainter::paint (juce::Graphics& g, float W, float H, bool eqShown,
                          std::initializer_list<std::pair<const juce::Component*, float>> framed)
{
    const auto scale = juce::jlimit (0.25f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto wanted = pixelSize (W, scale);
    if (backdropCache.getWidth() != wanted.x || backdropCache.getHeight() != wanted.y)
    {
        // Drawn ahead while the editor was built, when the scale was guessed right; else now.
        backdropCache = backdropAhead.take (wanted, panelBackground);
        if (! backdropCache.isValid())
            backdropCache = render (W, scale, panelBackground);
    }

    // The 800-high backdrop fills the 904-high canvas in three bands: its rows 446..550 repeat in
    // the middle band and rows 498..800 fill the bottom one.
    const auto toCanvas = juce::AffineTransform::scale (W / (float) backdropCache.getWidth(),
                                                        800.0f / (float) backdropCache.getHeight());
    const struct
    {
        float top, bottom, shift;
    } bands[] = { { 0.0f, 498.0f, 0.0f }, { 498.0f, 602.0f, 52.0f }, { 602.0f, H, 104.0f } };
    for (const auto& band : bands)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (juce::Rectangle<float> (0.0f, band.top, W, band.bottom - band.top).toNearestInt());
        g.drawImageTransformed (backdropCache, toCanvas.translated (0.0f, band.shift));
    }

    // Title with a faint red glow, and the engraved subtitle.
    g.setFont (nolvFont (32.0f, true).withExtraKerningFactor (0.28f));
    g.setColour (juce::Colour (0x59c41e3a));
    for (const auto& at : { juce::Point<int> (40, 27), juce::Point<int> (41, 26), juce::Point<int> (40, 25), juce::Point<int> (39, 26) })
        g.drawText ("NOLV BASS", at.x, at.y, 300, 32, juce::Justification::centredLeft, true);
    g.setColour (juce::Colours::white);
    g.drawText ("NOLV BASS", 40, 26, 300, 32, juce::Justification::centredLeft, true);

    const auto caption = nolvCaptionFont();
    nolvEngraveText (g, "SYNTHESIZER", caption, { 42.0f, 59.0f, 300.0f, 14.0f }, juce::Justification::centredLeft,
                     kPanelCaptionInk, 1.0f);
    const auto byX = std::ceil (caption.getStringWidthFloat ("SYNTHESIZER")) + 60.0f;
    nolvEngraveText (g, "BY TOLM", caption, { byX, 59.0f, 120.0f, 14.0f }, juce::Justification::centredLeft,
                     kPanelCaptionInk, 0.9f);

    paintPlatesAndGrooves (g, W, eqShown);

    // The halo section's recessed inset (the halo display repeats it under its picture).
    displays::paintHaloInset (g, { 33.0f, 500.0f, W - 66.0f, 96.0f });
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
    g.drawRoundedRectangle (32.5f, 499.0f, W - 65.0f, 97.0f, 5.5f, 1.2f);
    if (W - 39.0f > 39.0f)
    {
        g.setColour (juce::Colour (0x0ff0d6a0));
        g.fillRect (39.0f, 597.0f, W - 78.0f, 1.0f);
    }
    g.setColour (displays::kHaloAmber.withAlpha ((juce::uint8) 0x9e));
    g.drawRoundedRectangle (33.5f, 500.5f, W - 67.0f, 95.0f, 5.0f, 1.0f);

    paintBezels (g, framed);

    for (const auto& h : panelHeaders())
        drawHeader (g, h.title, h.x, h.y, juce::String (h.title) == "HALO" ? kHaloHeaderInk : kPanelHeaderInk);
    if (eqShown)
        drawHeader (g, "BAND", 820, 644, kPanelHeaderInk);
}

void PanelPainter::paintPlatesAndGrooves (juce::Graphics& g, float W, bool eq)
{
    struct Plate
    {
        juce::Rectangle<float> area;
        float ruleFrom, ruleTo;   // x of the header rule, 1 below the plate's top
        bool eqOnly;
    };
    const Plate plates[] = {
        { { 33, 84, 344, 144 }, 37, 373, false },          { { 383, 84, 352, 144 }, 387, 731, false },
        { { 741, 84, W - 774, 144 }, 745, W - 37, false }, { { 33, 236, 498, 124 }, 37, 527, false },
        { { 537, 236, W - 570, 124 }, 541, W - 37, false }, { { 33, 368, 276, 124 }, 37, 305, false },
        { { 315, 368, 369, 124 }, 319, 680, false },       { { 690, 368, 140, 124 }, 694, 826, false },
        { { 836, 368, W - 869, 124 }, 840, W - 37, false }, { { 33, 640, 766, 234 }, 37, 795, true },
        { { 805, 640, 242, 234 }, 809, 1043, true },
    };
    for (const auto& p : plates)
    {
        if (p.eqOnly && ! eq)
            continue;
        g.setColour (juce::Colour (0x3d000000));
        g.fillRoundedRectangle (p.area, 5.0f);
        g.setColour (kRuleInk);
        g.drawLine (p.ruleFrom, p.area.getY() + 1.0f, p.ruleTo, p.area.getY() + 1.0f, 1.0f);
    }

    // Grooves: a dark line and a faint light one below it (or right of it).
    auto horizontal = [&] (float y) {
        if (W - 30.0f <= 30.0f)
            return;
        g.setColour (kGrooveDark);
        g.fillRect (30.0f, y, W - 60.0f, 1.0f);
        g.setColour (kGrooveLight);
        g.fillRect (30.0f, y + 1.0f, W - 60.0f, 1.0f);
    };
    auto vertical = [&] (float x, float y, float length) {
        g.setColour (kGrooveDark);
        g.fillRect (x, y, 1.0f, length);
        g.setColour (kGrooveLight);
        g.fillRect (x + 1.0f, y, 1.0f, length);
    };
    for (const float y : { 80.0f, 157.0f, 232.0f, 364.0f, 496.0f, 600.0f })
        horizontal (y);
    vertical (380, 86, 144);
    vertical (738, 86, 144);
    vertical (534, 238, 120);
    for (const float x : { 312.0f, 687.0f, 833.0f })
        vertical (x, 368, 120);
    if (eq)
    {
        horizontal (636);
        vertical (802, 640, 230);
    }
}

void PanelPainter::paintBezels (juce::Graphics& g, std::initializer_list<std::pair<const juce::Component*, float>> framed)
{
    juce::Graphics::ScopedSaveState state (g);
    // No bezel line crosses a header.
    const auto font = nolvHeaderFont();
    for (const auto& h : panelHeaders())
        g.excludeClipRegion ({ juce::roundToInt ((float) h.x - 3.0f), juce::roundToInt ((float) h.y - 1.0f),
                               juce::roundToInt (font.getStringWidthFloat (h.title) + 6.0f), 15 });

    for (const auto& [child, p] : framed)
    {
        if (! child->isVisible() || child->getBounds().isEmpty())
            continue;
        const auto b = child->getBounds().toFloat();
        const juce::Rectangle<float> F (b.getX() + p - 1.5f, b.getY() + p - 1.5f, juce::jmax (0.0f, b.getWidth() - 2.0f * p) + 3.0f,
                                        juce::jmax (0.0f, b.getHeight() - 2.0f * p) + 3.0f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
        g.drawRoundedRectangle (F.translated (0.8f, 1.2f), 4.0f, 1.6f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe6dcc6), F.getTopLeft(), juce::Colour (0xffb3a585),
                                                 F.getBottomRight(), false));
        g.drawRoundedRectangle (F, 4.0f, 1.4f);
    }
}
} // namespace nolvui::editor
