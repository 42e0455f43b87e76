// The about panel: the same picture at every paint, the rating plate's geometry at the editor's
// size and at extreme sizes and row widths, the fallbacks without photograph or logo (with the
// panel's snapshots), and the close key.
#include "tests/editor/BrowserTestSupport.h"
#include "tests/editor/EditorSupport.h"

#include <BinaryData.h>

#include "ui/panels/AboutPanel.h"
#include "ui/panels/AboutPlate.h"
#include "ui/toolkit/Palette.h"

using browsertest::OverlayWindow;

namespace
{
juce::Image paintAt (nolvui::panels::AboutPanel& panel, int w, int h)
{
    panel.setBounds (0, 0, w, h);
    return browsertest::paint (panel);
}

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

// Pixels in the plate's red ink (kInk 0xffe03c2c, antialiased over the grey plate).
bool isInk (juce::Colour c) { return c.getRed() > 110 && c.getRed() > 2 * c.getGreen() && c.getRed() > 2 * c.getBlue(); }

float logoAspect()
{
    const auto logo = juce::ImageCache::getFromMemory (BinaryData::logo_png, BinaryData::logo_pngSize);
    return (float) logo.getWidth() / (float) logo.getHeight();
}

// The first column at or after x0 that holds ink within the rows y0..y1.
int firstInkColumn (const juce::Image& img, int x0, int x1, int y0, int y1)
{
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (isInk (img.getPixelAt (x, y)))
                return x;
    return -1;
}
} // namespace

TEST (AboutPanel, PaintsTheSamePixelsEveryTimeScratchesIncluded)
{
    nolvui::panels::AboutPanel a, b;
    const auto first = paintAt (a, 1080, 904);
    EXPECT_TRUE (sameImages (first, paintAt (a, 1080, 904)));
    EXPECT_TRUE (sameImages (first, paintAt (b, 1080, 904))) << "another panel, the same picture";

    // The texture is there: away from the text and the logo, the plate is not one flat vertical
    // gradient (each row of pixels would be one colour).
    nolvui::panels::AboutPanel bare ({}, {});
    const auto plain = paintAt (bare, 1080, 904);
    const auto p = nolvui::panels::layoutPlate (1080, 904, nolvui::panels::kDefaultLogoAspect, nolvui::panels::widestRowAtUnit100());
    const auto inkNear = [&plain] (int x, int y)
    {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (isInk (plain.getPixelAt (x + dx, y + dy)))
                    return true;
        return false;
    };
    int textured = 0;
    for (int y = (int) p.plateY + 3; y < (int) (p.plateY + p.plateH) - 3; ++y)
    {
        const auto reference = plain.getPixelAt ((int) p.plateX + 3, y);
        for (int x = (int) p.plateX + 4; x < (int) (p.plateX + p.plateW) - 3; ++x)
            textured += plain.getPixelAt (x, y) != reference && ! inkNear (x, y) ? 1 : 0;
    }
    EXPECT_GT (textured, 50);
}

TEST (AboutPlate, GeometryAtTheEditorSize)
{
    const float widest = nolvui::panels::widestRowAtUnit100();
    const auto p = nolvui::panels::layoutPlate (1080, 904, logoAspect(), widest);
    EXPECT_NEAR (0.0135f * 904, 12.204f, 1e-4f);
    EXPECT_LE (p.s, 12.204f + 1e-4f);
    EXPECT_LE (nolvui::panels::rowFont (0, p.s).getHeight(), 13.67f) << "no row taller than 1.12 x 12.204";
    EXPECT_NEAR (p.plateW, 561.6f, 1e-3f);
    EXPECT_NEAR (p.plateX, 259.2f, 1e-3f);
    EXPECT_NEAR (p.plateY + p.plateH / 2, 0.42f * 904, 1e-3f);
    EXPECT_NEAR (p.plateH, 7 * 1.3f * 0.72f * p.s * 1.28f, 1e-3f);
    EXPECT_GE (p.x0 - p.plateX, p.pad - 1e-4f);
    EXPECT_LE (p.textX + p.textW, p.plateX + p.plateW + 1e-3f) << "the text fits on the plate";

    // The unit is the fixed point of the fit (or the cap): one more step moves it by less than 0.01.
    const float room = p.plateW - 3.15f * p.pad - logoAspect() * p.block;
    EXPECT_NEAR (p.s, juce::jmin (0.0135f * 904, juce::jmax (1.0f, room) * 100 / widest), 0.01f);

    // The painted plate: its edge just inside plateX, the grey surface beside the logo, the ink
    // of the rows starting at textX, the close key.
    nolvui::panels::AboutPanel panel;
    const auto img = paintAt (panel, 1080, 904);
    const int midY = (int) (p.plateY + p.plateH / 2);
    const auto surface = img.getPixelAt ((int) p.plateX + 4, midY);
    EXPECT_TRUE (browsertest::near (surface, nolvui::kAboutPlateTop, 10)) << surface.toDisplayString (true);
    EXPECT_FALSE (browsertest::near (img.getPixelAt ((int) p.plateX - 4, midY), surface, 2));
    const int textStart = firstInkColumn (img, (int) p.x0 + (int) p.logoW + 2, 1080, (int) p.y0, (int) (p.y0 + p.block));
    EXPECT_NEAR (textStart, p.textX, 3.0f);
    EXPECT_GT (firstInkColumn (img, (int) p.x0, (int) (p.x0 + p.logoW), (int) p.y0, (int) (p.y0 + p.block)), 0) << "logo";
    EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (984, 16, 80, 30));
}

TEST (AboutPlate, TheUnitShrinksForWideRowsAndTheContentStaysCentred)
{
    struct Case { float w, h, aspect, widest; };
    const Case cases[] = {
        { 1080, 904, 1.4f, 100 },       // narrow text: capped unit, content centred
        { 1080, 904, 1.4f, 8000 },      // very wide text: the unit shrinks until it fits
        { 1080, 904, 1.4f, 1.0e6f },    // a row far wider than the plate
        { 1, 904, 1.4f, 4000 },         // no room: the unit still gets 100 / widest
        { 400, 904, 1.4f, 4000 },
        { 2160, 1808, 1.39f, 4000 },
        { 60, 40, 1.4f, 4000 },         // tiny panel: the width budget never drops below 1
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h) + " widest " + juce::String (c.widest));
        const auto p = nolvui::panels::layoutPlate (c.w, c.h, c.aspect, c.widest);
        const float sMax = 0.0135f * c.h;
        const float room = p.plateW - 3.15f * p.pad - c.aspect * p.block;
        EXPECT_LE (p.s, sMax + 1e-5f);
        EXPECT_GE (p.s, juce::jmin (sMax, 100.0f / c.widest) - 1e-6f);
        EXPECT_NEAR (p.plateY + p.plateH / 2, 0.42f * c.h, 1e-3f);
        EXPECT_NEAR (p.plateX, 0.24f * c.w, 1e-3f);
        const float content = p.logoW + 1.15f * p.pad + p.textW;
        const float left = p.x0 - p.plateX;
        if ((p.plateW - content) / 2 >= p.pad)
            EXPECT_NEAR (left, (p.plateW - content) / 2, 1e-3f);
        else
            EXPECT_NEAR (left, p.pad, 1e-3f);
        if (room > 1.0f && p.s < sMax - 0.01f)
        {
            EXPECT_NEAR (p.textW, room, 0.2f) << "the text takes the room left";
        }
    }
    const auto narrow = nolvui::panels::layoutPlate (1080, 904, 1.4f, 100);
    EXPECT_FLOAT_EQ (narrow.s, 0.0135f * 904);
    // No width left for text at all (a plate narrower than a pixel): the unit is 100 / widest.
    const auto none = nolvui::panels::layoutPlate (1, 904, 1.4f, 4000);
    EXPECT_FLOAT_EQ (none.s, 100.0f / 4000);
}

TEST (AboutPanel, WithoutPicturesAPlainBackdropAndAnEmptyLogoBoxOfAspect14)
{
    // Both as the editor shows them (its look on the close key), and kept as snapshots.
    OverlayWindow<nolvui::panels::AboutPanel> bare { juce::Image(), juce::Image() }, full;
    const auto img = browsertest::paint (bare), pictured = browsertest::paint (full);
    editortest::writeSnapshot (pictured, "about-panel");
    editortest::writeSnapshot (img, "about-panel-no-pictures");
    const auto p = nolvui::panels::layoutPlate (1080, 904, nolvui::panels::kDefaultLogoAspect, nolvui::panels::widestRowAtUnit100());

    // The backdrop: plain 0xff0a0a0b at the centre row below the plate (the vignette only darkens).
    for (const auto pt : { juce::Point<int> (540, 700), juce::Point<int> (100, 450), juce::Point<int> (20, 20) })
    {
        const auto c = img.getPixelAt (pt.x, pt.y);
        EXPECT_TRUE (c.getRed() <= 0x0a && c.getGreen() <= 0x0a && c.getBlue() <= 0x0b) << c.toDisplayString (true);
        EXPECT_NE (c, pictured.getPixelAt (pt.x, pt.y));
    }
    EXPECT_EQ (img.getPixelAt (540, 452), juce::Colour (0xff0a0a0b)) << "the vignette's clear centre";

    // The socket labels are still drawn (light text in their boxes).
    int light = 0;
    for (int y = (int) (0.7524f * 904); y < (int) (0.7784f * 904); ++y)
        for (int x = (int) (0.6558f * 1080) - 30; x < (int) (0.6558f * 1080) + 30; ++x)
            light += img.getPixelAt (x, y).getBrightness() > 0.3f ? 1 : 0;
    EXPECT_GT (light, 20);

    // The logo's box stays empty; the rows start where a 1.4 logo would end.
    EXPECT_EQ (firstInkColumn (img, (int) p.x0, (int) (p.x0 + p.logoW) - 1, (int) p.y0, (int) (p.y0 + p.block)), -1);
    EXPECT_NEAR (firstInkColumn (img, (int) p.x0, 1080, (int) p.y0, (int) (p.y0 + p.block)), p.textX, 3.0f);

    // The pictured plate at twice the size, to look at the rows and the wear: its rows start
    // twice as far into the picture, right of the logo.
    const auto q = nolvui::panels::layoutPlate (1080, 904, logoAspect(), nolvui::panels::widestRowAtUnit100());
    const auto area = juce::Rectangle<float> (q.plateX - 10, q.plateY - 10, q.plateW + 20, q.plateH + 20).toNearestInt();
    juce::Image zoom (juce::Image::ARGB, area.getWidth() * 2, area.getHeight() * 2, true);
    {
        juce::Graphics g (zoom);
        g.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (2.0f));
        full.paintEntireComponent (g, true);
    }
    editortest::writeSnapshot (zoom, "about-panel-plate-x2");
    const int textAt2 = firstInkColumn (zoom, 2 * (int) (q.x0 + q.logoW - (float) area.getX()), zoom.getWidth(),
                                        2 * (int) (q.y0 - (float) area.getY()), 2 * (int) (q.y0 + q.block - (float) area.getY()));
    EXPECT_NEAR (textAt2, 2.0f * (q.textX - (float) area.getX()), 6.0f);
}

TEST (AboutPanel, CloseKeyKeepsItsPlaceAtAnyWidthAndReports)
{
    OverlayWindow<nolvui::panels::AboutPanel> window;
    auto& panel = window.overlay;
    int closed = 0;
    panel.onClose = [&] { ++closed; };
    for (const int w : { 1080, 700, 2000 })
    {
        panel.setSize (w, 904);
        EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (w - 96, 16, 80, 30));
    }
    panel.setSize (1080, 904);
    EXPECT_EQ (panel.getCloseButton().getButtonText(), "CLOSE");
    window.put();
    window.click ({ 1024.0f, 31.0f });
    EXPECT_EQ (closed, 1);
    window.click ({ 540.0f, 400.0f });   // the panel itself takes no clicks
    EXPECT_EQ (closed, 1);
}
