// Embedded resources by name, the colour-plus-mask art, the knob-art table and the frame cache.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <BinaryData.h>

#include "platform/SystemFonts.h"
#include "ui/toolkit/EmbeddedPictures.h"
#include "ui/toolkit/FxArt.h"

namespace
{
struct Resource
{
    const char* name;
    const char* data;
    int size;
    int width, height; // 0 for the font face
    bool mask;
};

// The resource table in array order, with the pixel sizes the editor's layout relies on.
const Resource kResources[] = {
    { "logo_png", BinaryData::logo_png, BinaryData::logo_pngSize, 1500, 1080, false },
    { "rear_panel_jpg", BinaryData::rear_panel_jpg, BinaryData::rear_panel_jpgSize, 1620, 1200, false },
    { "panel_bg_jpg", BinaryData::panel_bg_jpg, BinaryData::panel_bg_jpgSize, 3312, 2480, false },
    { "Jost600Semi_ttf", BinaryData::Jost600Semi_ttf, BinaryData::Jost600Semi_ttfSize, 0, 0, false },
    { "fxp_echo_chamber_jpg", BinaryData::fxp_echo_chamber_jpg, BinaryData::fxp_echo_chamber_jpgSize, 1240, 827, false },
    { "fxp_echo_chamber_a_png", BinaryData::fxp_echo_chamber_a_png, BinaryData::fxp_echo_chamber_a_pngSize, 1240, 827, true },
    { "fxp_drift_jpg", BinaryData::fxp_drift_jpg, BinaryData::fxp_drift_jpgSize, 1052, 1240, false },
    { "fxp_drift_a_png", BinaryData::fxp_drift_a_png, BinaryData::fxp_drift_a_pngSize, 1052, 1240, true },
    { "fxp_foundry_jpg", BinaryData::fxp_foundry_jpg, BinaryData::fxp_foundry_jpgSize, 1184, 1240, false },
    { "fxp_foundry_a_png", BinaryData::fxp_foundry_a_png, BinaryData::fxp_foundry_a_pngSize, 1184, 1240, true },
    { "fxp_cathedral_jpg", BinaryData::fxp_cathedral_jpg, BinaryData::fxp_cathedral_jpgSize, 1240, 897, false },
    { "fxp_cathedral_a_png", BinaryData::fxp_cathedral_a_png, BinaryData::fxp_cathedral_a_pngSize, 1240, 897, true },
    { "fxp_anvil_jpg", BinaryData::fxp_anvil_jpg, BinaryData::fxp_anvil_jpgSize, 1240, 854, false },
    { "fxp_anvil_a_png", BinaryData::fxp_anvil_a_png, BinaryData::fxp_anvil_a_pngSize, 1240, 854, true },
    { "fxk_foundry_main_jpg", BinaryData::fxk_foundry_main_jpg, BinaryData::fxk_foundry_main_jpgSize, 512, 512, false },
    { "fxk_foundry_main_a_png", BinaryData::fxk_foundry_main_a_png, BinaryData::fxk_foundry_main_a_pngSize, 512, 512, true },
    { "fxk_foundry_small_jpg", BinaryData::fxk_foundry_small_jpg, BinaryData::fxk_foundry_small_jpgSize, 512, 512, false },
    { "fxk_foundry_small_a_png", BinaryData::fxk_foundry_small_a_png, BinaryData::fxk_foundry_small_a_pngSize, 512, 512, true },
};
} // namespace

TEST (Resources, EveryNameGivesItsOwnBytesInTableOrderAndDecodesAtItsPixelSize)
{
    ASSERT_EQ (BinaryData::namedResourceListSize, 18);
    for (int i = 0; i < 18; ++i)
    {
        const auto& r = kResources[i];
        SCOPED_TRACE (r.name);
        EXPECT_STREQ (BinaryData::namedResourceList[i], r.name);
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (r.name, size), r.data);
        EXPECT_EQ (size, r.size);
        EXPECT_GT (size, 0);
        // The size the layout reads from the header alone is the decoded one.
        const auto header = nolvui::sizeOf ({ r.data, (size_t) r.size });
        if (r.width == 0)
        {
            EXPECT_TRUE (nolvplatform::looksLikeFontData (r.data, (size_t) r.size));
            EXPECT_FALSE (header.has_value());
            continue;
        }
        ASSERT_TRUE (header.has_value());
        EXPECT_EQ (*header, juce::Point<int> (r.width, r.height));
        const auto image = juce::ImageFileFormat::loadFrom (r.data, (size_t) r.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), r.width);
        EXPECT_EQ (image.getHeight(), r.height);
        if (r.mask)
        {
            // Masks are opaque grey: the grey level is the alpha loadArt gives the picture.
            int wrong = 0;
            for (int y = 0; y < image.getHeight(); y += 7)
                for (int x = 0; x < image.getWidth(); x += 5)
                {
                    const auto c = image.getPixelAt (x, y);
                    wrong += c.getAlpha() != 255 || c.getRed() != c.getGreen() || c.getRed() != c.getBlue();
                }
            EXPECT_EQ (wrong, 0);
        }
    }
}

TEST (Resources, MissingNamesGiveNullAndZeroWhileACollidingNameFindsTheResourceOfItsHash)
{
    for (const char* name : { (const char*) nullptr, "", "logo", "logo_png ", "LOGO_PNG", "fxp_anvil_a.png" })
    {
        int size = 99;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name != nullptr ? name : "null");
        EXPECT_EQ (size, 0);
    }
    // The lookup goes by hash alone (h = 31 h + signed byte): "ng" and "oH" hash alike, so this
    // other name is the logo too. Documented behaviour of the generated lookup, kept as is.
    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource ("logo_poH", size), BinaryData::logo_png);
    EXPECT_EQ (size, BinaryData::logo_pngSize);
}

TEST (Art, ApplyMaskTakesTheGreyLevelAsAlphaAndRepeatsTheLastMaskRowAndColumn)
{
    juce::Image colour (juce::Image::RGB, 3, 2, true);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            colour.setPixelAt (x, y, juce::Colour ((juce::uint8) 200, (juce::uint8) 100, (juce::uint8) (10 * x + y), (juce::uint8) 255));
    juce::Image mask (juce::Image::ARGB, 2, 1, true);
    mask.setPixelAt (0, 0, juce::Colour (0xff808080)); // grey 128
    mask.setPixelAt (1, 0, juce::Colour (0xff000000)); // black: transparent

    const auto out = nolvui::applyMask (colour, mask);
    ASSERT_TRUE (out.isValid());
    EXPECT_EQ (out.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (out.getBounds(), colour.getBounds());

    const juce::Image::BitmapData data (out, juce::Image::BitmapData::readOnly);
    const auto raw = [&] (int x, int y) { return *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y)); };
    // Column 0, both rows (the mask's one row repeats): alpha 128, channels premultiplied as
    // (c x 128 + 127) >> 8.
    for (int y = 0; y < 2; ++y)
    {
        const auto p = raw (0, y);
        EXPECT_EQ (p.getAlpha(), 128);
        EXPECT_EQ (p.getRed(), (200 * 128 + 127) >> 8);
        EXPECT_EQ (p.getGreen(), (100 * 128 + 127) >> 8);
        EXPECT_EQ (p.getBlue(), (y * 128 + 127) >> 8);
    }
    // Columns 1 and 2 take mask column 1 (the last): fully transparent, colour cleared.
    for (int x = 1; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ (raw (x, y).getNativeARGB(), 0u) << x << "," << y;

    EXPECT_FALSE (nolvui::applyMask ({}, mask).isValid());
    EXPECT_FALSE (nolvui::applyMask (colour, {}).isValid());
}

TEST (Art, LoadArtRefusesUnknownOrUndecodableResourcesAndMasksTheFaceplates)
{
    EXPECT_FALSE (nolvui::loadArt ("fxp_nothing_jpg", "fxp_anvil_a_png").isValid());
    EXPECT_FALSE (nolvui::loadArt ("fxp_anvil_jpg", nullptr).isValid());
    EXPECT_FALSE (nolvui::loadArt ("Jost600Semi_ttf", "fxp_anvil_a_png").isValid()); // a font is no picture

    const auto plate = nolvui::loadArt ("fxp_anvil_jpg", "fxp_anvil_a_png");
    ASSERT_TRUE (plate.isValid());
    EXPECT_EQ (plate.getWidth(), 1240);
    EXPECT_EQ (plate.getHeight(), 854);
    EXPECT_EQ (plate.getPixelAt (0, 0).getAlpha(), 0);                 // outside the plate
    EXPECT_EQ (plate.getPixelAt (620, 427).getAlpha(), 255);           // the middle of the plate

    auto& art = nolvui::FxArt::get();
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
    {
        EXPECT_TRUE (art.faceplate()[u].isValid()) << u;
        EXPECT_EQ (art.knobMain()[u].isValid(), u == nolvfx::kFxDistortion) << u;
        EXPECT_EQ (art.knobSmall()[u].isValid(), u == nolvfx::kFxDistortion) << u;
    }
    EXPECT_EQ (art.faceplate()[nolvfx::kFxChorus].getWidth(), 1052);
    EXPECT_EQ (art.knobMain()[nolvfx::kFxDistortion].getWidth(), 512);
    // The knob art is transparent in its corners and opaque at its axis.
    EXPECT_EQ (art.knobSmall()[nolvfx::kFxDistortion].getPixelAt (2, 2).getAlpha(), 0);
    EXPECT_EQ (art.knobSmall()[nolvfx::kFxDistortion].getPixelAt (256, 256).getAlpha(), 255);
}

TEST (Art, KnobInfoAndUnitNames)
{
    struct Case { int unit; bool main; float scale; bool artMargin, vector; };
    const Case cases[] = { { 0, true, 1.0f, true, true }, { 0, false, 1.0f, true, true },
                           { 2, true, 0.7962f, false, false }, { 2, false, 0.7732f, false, false },
                           { 4, false, 1.0f, true, true }, { -1, true, 1.0f, true, true }, { 9, true, 1.0f, true, true } };
    for (const auto& c : cases)
    {
        const auto info = nolvui::FxArt::knobInfo (c.unit, c.main);
        EXPECT_FLOAT_EQ (info.scale, c.scale) << c.unit << c.main;
        EXPECT_EQ (info.artMargin, c.artMargin) << c.unit << c.main;
        EXPECT_EQ (info.vector, c.vector) << c.unit << c.main;
    }
    EXPECT_EQ (nolvui::FxArt::unitName (-3), "echo_chamber");
    EXPECT_EQ (nolvui::FxArt::unitName (nolvfx::kFxDistortion), "foundry");
    EXPECT_EQ (nolvui::FxArt::unitName (9), "anvil");
}

namespace
{
nolvui::FxArt::FrameKey keyOf (int step, int size = 512) { return { nolvfx::kFxDistortion, true, size, -2.4f, 2.4f, step }; }
} // namespace

TEST (Art, FrameCacheKeepsTwentyFourMebibytesAndDropsTheLeastRecentlyUsed)
{
    std::vector<nolvui::FxArt::Frame> frames;
    juce::uint32 clock = 0;
    int renders = 0;
    const auto render = [&] { ++renders; return juce::Image (juce::Image::ARGB, 512, 512, true); };

    for (int step = 0; step < 24; ++step)
        nolvui::FxArt::findOrRenderFrame (frames, clock, keyOf (step), render);
    EXPECT_EQ (frames.size(), 24u);   // exactly 24 MiB: nothing evicted
    EXPECT_EQ (renders, 24);

    // A hit renders nothing and only raises the frame's use; step 0 is now the newest.
    const auto first = nolvui::FxArt::findOrRenderFrame (frames, clock, keyOf (0), render);
    EXPECT_EQ (renders, 24);
    EXPECT_EQ (frames.front().lastUse, clock);

    // Another size or angle range is another frame. The 25th frame evicts the least recently
    // used (step 1), never the one just appended, and keeps the others in order.
    auto other = keyOf (5);
    other.endAngle = 2.5f;
    const auto added = nolvui::FxArt::findOrRenderFrame (frames, clock, other, render);
    EXPECT_EQ (renders, 25);
    ASSERT_EQ (frames.size(), 24u);
    EXPECT_EQ (frames[0].step, 0);
    EXPECT_EQ (frames[1].step, 2);
    EXPECT_EQ (frames.back().endAngle, 2.5f);
    EXPECT_TRUE (added.isValid());
    EXPECT_TRUE (first.isValid());

    // A picture handed out stays valid after its frame was evicted (it is a copy, not a
    // reference into the cache).
    const auto soonGone = nolvui::FxArt::findOrRenderFrame (frames, clock, keyOf (100, 512), render); // evicts step 2
    for (int step = 200; step < 240; ++step)
        nolvui::FxArt::findOrRenderFrame (frames, clock, keyOf (step), render);
    bool stillCached = false;
    for (const auto& f : frames)
        stillCached |= f.step == 100;
    EXPECT_FALSE (stillCached);
    EXPECT_TRUE (soonGone.isValid());
    EXPECT_EQ (soonGone.getWidth(), 512);
}

TEST (Art, FrameCacheAlwaysKeepsTheLastFrameEvenWhenItAloneIsOverBudget)
{
    std::vector<nolvui::FxArt::Frame> frames;
    juce::uint32 clock = 0;
    const auto huge = [] { return juce::Image (juce::Image::ARGB, 4000, 2000, true); }; // 30.5 MiB
    nolvui::FxArt::findOrRenderFrame (frames, clock, keyOf (1), huge);
    EXPECT_EQ (frames.size(), 1u);
    nolvui::FxArt::findOrRenderFrame (frames, clock, keyOf (2), huge);
    ASSERT_EQ (frames.size(), 1u);
    EXPECT_EQ (frames[0].step, 2);
}
