// The screen glass: pixels of the rendered picture, its cache, and the glowing trace.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/editor/ToolkitProbes.h"
#include "ui/toolkit/CrtFace.h"

namespace
{
const juce::Colour kScreen (0xff080101); // what the displays pass as both colours

juce::Colour at (const juce::Image& img, int x, int y) { return img.getPixelAt (x, y); }

::testing::AssertionResult rgbIs (juce::Colour c, int r, int g, int b)
{
    if (c.getRed() == r && c.getGreen() == g && c.getBlue() == b && c.getAlpha() == 255)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << (int) c.getRed() << "," << (int) c.getGreen() << ","
                                         << (int) c.getBlue() << " alpha " << (int) c.getAlpha() << ", expected "
                                         << r << "," << g << "," << b;
}
} // namespace

TEST (CrtFace, PixelsShowTheCentreGlowTheRimShadeAndThePlainGradientUnderExclusions)
{
    // Reference values worked out by hand from the glass formula for a 100 x 100 picture in the
    // displays' colour (8, 1, 1): the centre pixel (50, 50) has G = 0.14 exp(-1.7 x 0.0002),
    // the corner (0, 0) sits in the full rim shade (0.620) with almost no glow.
    const auto img = nolvui::CrtFace::render (100, 100, 1.0f, { 0, 0, 100, 100 }, kScreen, kScreen, 1.0f, {});
    EXPECT_TRUE (rgbIs (at (img, 50, 50), 21, 4, 3));
    EXPECT_TRUE (rgbIs (at (img, 0, 0), 5, 1, 1));
    EXPECT_TRUE (rgbIs (at (img, 30, 50), 18, 4, 3));

    // Glow 0: the gradient with the rim shade only; in the middle the row colour itself.
    const auto plain = nolvui::CrtFace::render (100, 100, 1.0f, { 0, 0, 100, 100 }, kScreen, kScreen, 0.0f, {});
    EXPECT_TRUE (rgbIs (at (plain, 50, 50), 8, 1, 1));
    EXPECT_TRUE (rgbIs (at (plain, 0, 0), 5, 1, 1));

    // Inside an exclusion: exactly the row's gradient colour; 6 px and more away: the full effect.
    juce::RectangleList<float> ex;
    ex.add ({ 40, 40, 20, 20 });
    const auto cut = nolvui::CrtFace::render (100, 100, 1.0f, { 0, 0, 100, 100 }, kScreen, kScreen, 1.0f, ex);
    EXPECT_TRUE (rgbIs (at (cut, 50, 50), 8, 1, 1));
    EXPECT_TRUE (rgbIs (at (cut, 30, 50), 18, 4, 3));   // 9.5 px left of it
    EXPECT_TRUE (rgbIs (at (cut, 33, 50), at (img, 33, 50).getRed(), at (img, 33, 50).getGreen(), at (img, 33, 50).getBlue())); // 6.5 px
    const auto near = at (cut, 37, 50); // 2.5 px: partly faded
    EXPECT_GT (near.getRed(), 8);
    EXPECT_LT (near.getRed(), at (img, 37, 50).getRed());

    // A vertical gradient: the middle rows take the interpolated colour.
    const auto grad = nolvui::CrtFace::render (10, 100, 1.0f, { 0, 0, 10, 100 }, juce::Colour (0xff000000), juce::Colour (0xff00c800), 0.0f, {});
    EXPECT_EQ (at (grad, 5, 0).getGreen(), juce::Colour (0xff000000).interpolatedWith (juce::Colour (0xff00c800), 0.005f).getGreen());
    EXPECT_GT (at (grad, 5, 90).getGreen(), at (grad, 5, 50).getGreen());
}

TEST (CrtFace, DrawRendersAtThePhysicalScaleClampedAndOnlyWhenTheKeyOrSizeChanges)
{
    struct Case { float scale; juce::Rectangle<float> area; int w, h; };
    const Case cases[] = { { 1.0f, { 0, 0, 100, 50 }, 100, 50 },
                           { 2.0f, { 0, 0, 100, 50 }, 200, 100 },
                           { 0.25f, { 0, 0, 100, 50 }, 50, 25 },    // clamped to 0.5
                           { 8.0f, { 0, 0, 100, 50 }, 400, 200 },   // clamped to 4
                           { 1.0f, { 0, 0, 0.3f, 0.2f }, 1, 1 } }; // under a pixel: still 1 x 1
    for (const auto& c : cases)
    {
        juce::Image target (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (c.scale));
        nolvui::CrtFace crt;
        crt.draw (g, c.area, 3.0f, kScreen, kScreen, {});
        EXPECT_EQ (CrtFaceProbe { crt }.width(), c.w) << c.scale;
        EXPECT_EQ (CrtFaceProbe { crt }.height(), c.h) << c.scale;
        EXPECT_EQ (CrtFaceProbe { crt }.picture().getWidth(), c.w);
    }

    juce::Image target (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (target);
    nolvui::CrtFace crt;
    crt.draw (g, { 10, 10, 100, 60 }, 3.0f, kScreen, kScreen, {});
    const auto* pixels = CrtFaceProbe { crt }.picture().getPixelData();
    const auto key = CrtFaceProbe { crt }.key();
    // Moving the screen reuses the picture: the position is not part of the key.
    crt.draw (g, { 50, 80, 100, 60 }, 3.0f, kScreen, kScreen, {});
    EXPECT_EQ (CrtFaceProbe { crt }.picture().getPixelData(), pixels);
    EXPECT_EQ (CrtFaceProbe { crt }.key(), key);
    EXPECT_EQ (key, nolvui::CrtFace::keyFor (kScreen, kScreen, 1.0f, 1.0f, {}));

    // Each input of the key, and the size, renders anew.
    juce::RectangleList<float> ex;
    ex.add ({ 20, 20, 10, 10 });
    crt.draw (g, { 50, 80, 100, 60 }, 3.0f, kScreen, kScreen, ex);
    EXPECT_NE (CrtFaceProbe { crt }.key(), key);
    EXPECT_NE (CrtFaceProbe { crt }.picture().getPixelData(), pixels);
    const std::pair<juce::uint32, juce::uint32> keys[] = {
        { nolvui::CrtFace::keyFor (kScreen, kScreen, 1.0f, 1.0f, {}), nolvui::CrtFace::keyFor (kScreen, kScreen, 1.0f, 0.0f, {}) },
        { nolvui::CrtFace::keyFor (kScreen, kScreen, 1.0f, 1.0f, {}), nolvui::CrtFace::keyFor (kScreen, kScreen, 2.0f, 1.0f, {}) },
        { nolvui::CrtFace::keyFor (kScreen, kScreen, 1.0f, 1.0f, {}), nolvui::CrtFace::keyFor (kScreen, juce::Colour (0xff060202), 1.0f, 1.0f, {}) },
        { nolvui::CrtFace::keyFor (kScreen, kScreen, 1.0f, 1.0f, ex), nolvui::CrtFace::keyFor (kScreen, kScreen, 1.0f, 1.0f, juce::RectangleList<float> ({ 21, 20, 10, 10 })) },
    };
    for (const auto& [a, b] : keys)
        EXPECT_NE (a, b);
    const auto* before = CrtFaceProbe { crt }.picture().getPixelData();
    crt.draw (g, { 50, 80, 101, 60 }, 3.0f, kScreen, kScreen, ex);
    EXPECT_NE (CrtFaceProbe { crt }.picture().getPixelData(), before);

    // The picture is clipped to the rounded area: a corner pixel just outside stays clear, the
    // middle is painted opaque.
    juce::Image clipped (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics cg (clipped);
        nolvui::CrtFace face;
        face.draw (cg, { 0, 0, 40, 40 }, 10.0f, kScreen, kScreen, {});
    }
    EXPECT_EQ (clipped.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (clipped.getPixelAt (20, 20).getAlpha(), 255);
}

TEST (CrtFace, TheGlowCopyKeepsEveryThirdVertexAndTheLastOfEachRun)
{
    struct Case { int segments; std::vector<int> kept; };
    // Vertex k of a run sits at (k, k * k); the start is vertex 0.
    const Case cases[] = { { 1, { 0, 1 } }, { 2, { 0, 2 } }, { 3, { 0, 3 } }, { 4, { 0, 3, 4 } },
                           { 6, { 0, 3, 6 } }, { 7, { 0, 3, 6, 7 } } };
    for (const auto& c : cases)
    {
        juce::Path p;
        p.startNewSubPath (0, 0);
        for (int k = 1; k <= c.segments; ++k)
            p.lineTo ((float) k, (float) (k * k));
        std::vector<int> got;
        const auto thin = nolvui::CrtFace::thinnedForGlow (p); // the iterator holds a reference
        for (juce::Path::Iterator it (thin); it.next();)
            got.push_back ((int) it.x1);
        EXPECT_EQ (got, c.kept) << c.segments << " segments";
    }

    // Curves keep only their end point; a close ends the run and resets the count.
    juce::Path p;
    p.startNewSubPath (0, 0);
    p.lineTo (1, 0);
    p.quadraticTo (2, 5, 3, 0);
    p.cubicTo (4, 5, 5, 5, 6, 0);
    p.closeSubPath();
    p.startNewSubPath (10, 0);
    p.lineTo (11, 0);
    p.lineTo (12, 0);
    std::vector<std::pair<int, float>> got;
    const auto thin = nolvui::CrtFace::thinnedForGlow (p);
    for (juce::Path::Iterator it (thin); it.next();)
        got.push_back ({ (int) it.elementType, it.elementType == juce::Path::Iterator::closePath ? -1.0f : it.x1 });
    using I = juce::Path::Iterator;
    const std::vector<std::pair<int, float>> expected = { { I::startNewSubPath, 0.0f }, { I::lineTo, 1.0f }, { I::lineTo, 3.0f },
                                                          { I::lineTo, 6.0f }, { I::closePath, -1.0f },
                                                          { I::startNewSubPath, 10.0f }, { I::lineTo, 12.0f } };
    EXPECT_EQ (got, expected);
}

TEST (CrtFace, TraceGlowPassesHaveTheirAlphasAndAvoidExclusionsWhileTheCoreDoesNot)
{
    // A horizontal trace 2 px thick on y = 50: rows 53 (3..4 px away) get only the wide glow pass
    // (alpha 0.09 x 255 = 23); row 51 (1..2 px) both glow passes; rows 49 and 50 the core.
    const auto draw = [] (juce::Colour colour, const juce::RectangleList<float>& ex)
    {
        juce::Image img (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (img);
        juce::Path p;
        p.startNewSubPath (10, 50);
        p.lineTo (90, 50);
        nolvui::CrtFace crt;
        crt.strokeTrace (g, p, colour, juce::PathStrokeType (2.0f), ex);
        return img;
    };
    const auto full = draw (juce::Colour (0xffe0a040), {});
    EXPECT_EQ (full.getPixelAt (50, 53).getAlpha(), 23);
    EXPECT_NEAR (full.getPixelAt (50, 51).getAlpha(), 23 + 51 * (255 - 23) / 255.0, 1.5);
    EXPECT_EQ (full.getPixelAt (50, 50).getAlpha(), 255);
    EXPECT_EQ (full.getPixelAt (50, 56).getAlpha(), 0);

    juce::RectangleList<float> ex;
    ex.add ({ 40.2f, 30.0f, 20.0f, 40.0f }); // whole pixels: 40..60
    const auto cut = draw (juce::Colour (0xffe0a040), ex);
    EXPECT_EQ (cut.getPixelAt (50, 53).getAlpha(), 0);    // no glow on the exclusion
    EXPECT_EQ (cut.getPixelAt (50, 50).getAlpha(), 255);  // the core still crosses it
    EXPECT_EQ (cut.getPixelAt (30, 53).getAlpha(), 23);   // glow outside it

    const auto clear = draw (juce::Colour (0x00e0a040), {});
    EXPECT_EQ (clear.getPixelAt (50, 53).getAlpha(), 0);
}
