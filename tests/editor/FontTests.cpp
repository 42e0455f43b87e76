// The editor's fonts: the serif choice, the stand-ins for a family Linux lacks, the embedded face
// and its fallbacks, and font bytes that are not a font.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <BinaryData.h>

#include "platform/SystemFonts.h"
#include "ui/toolkit/FontOptions.h"
#include "ui/toolkit/Fonts.h"

TEST (Fonts, TheSerifIsTheFirstCandidateInstalledWithExactSpelling)
{
    struct Case { juce::StringArray installed; const char* expected; };
    const Case cases[] = {
        { {}, "" },
        { { "DejaVu Serif", "Liberation Serif" }, "" },
        { { "Georgia", "Palatino" }, "Georgia" },
        { { "Palatino", "Georgia", "Baskerville" }, "Baskerville" },      // candidate order, not list order
        { { "Palatino", "Hoefler Text", "Georgia" }, "Hoefler Text" },
        { { "georgia", "PALATINO", "Baskerville Old Face" }, "" },        // case and whole name count
        { { "Palatino" }, "Palatino" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (nolvui::chooseSerifFamily (c.installed), juce::String (c.expected)) << c.installed.joinIntoString (",");
}

TEST (Fonts, WithoutASerifTheSerifFontIsTheMediumSansAndAnInstalledFamilyIsUsedAsIs)
{
    const auto fallback = nolvui::serifFont ({}, 10.0f);
    EXPECT_EQ (fallback.getTypefaceStyle(), "Medium");
    EXPECT_FLOAT_EQ (fallback.getHeight(), 10.0f);
    // Compared with the sans font's own face, not a fixed name, because that face depends on
    // whether the system has Futura.
    EXPECT_EQ (fallback.getTypefacePtr()->getName(), nolvui::nolvFont (10.0f, false).getTypefacePtr()->getName());

    // A family the system has, taken from its own list, comes out under that family name.
    const auto installed = nolvplatform::installedFontFamilies();
    // Stops here on an empty list: installed[0] would then be an empty string and the checks below
    // would test the fallback instead.
    ASSERT_FALSE (installed.isEmpty());
    auto serif = nolvui::serifFont (installed[0], 10.0f);
    EXPECT_EQ (serif.getTypefaceName(), installed[0]);
    EXPECT_EQ (serif.getTypefacePtr()->getName(), installed[0]);
    serif.setHeight (17.0f); // callers set their own height on the returned font
    EXPECT_FLOAT_EQ (serif.getHeight(), 17.0f);
}

TEST (Fonts, FuturaStandsInAsJostWithMediumAndBoldKeptApart)
{
    if (nolvplatform::isFontFamilyInstalled ("Futura"))
        GTEST_SKIP() << "this system has Futura itself";

    const auto medium = nolvui::nolvFont (12.0f, false), bold = nolvui::nolvFont (12.0f, true);
    EXPECT_EQ (medium.getTypefaceStyle(), "Medium"); // never "Regular"
    EXPECT_EQ (bold.getTypefaceStyle(), "Bold");
    EXPECT_EQ (medium.getTypefacePtr()->getName(), "Jost");
    EXPECT_EQ (bold.getTypefacePtr()->getName(), "Jost");
    EXPECT_FLOAT_EQ (medium.getHeight(), 12.0f);
    // The weights really differ: the bold cut sets the same text wider.
    EXPECT_GT (bold.getStringWidthFloat ("BASS 0123"), medium.getStringWidthFloat ("BASS 0123") * 1.01f);
    EXPECT_GT (medium.getStringWidthFloat ("BASS"), 10.0f); // glyphs exist: not an empty face

    // Where the system lists Futura, no stand-in is made and the system's family is asked for.
    nolvplatform::setInstalledFontFamiliesOverride (juce::StringArray { "Futura" });
    EXPECT_EQ (nolvplatform::standInTypeface ("Futura", "Bold"), nullptr);
    // Only systems without Futura get this far, so this reads the name asked for, not the face it
    // resolves to.
    EXPECT_EQ (nolvui::FontOptions().withName ("Futura").withStyle ("Medium").toFont().getTypefaceName(), "Futura");
    // Clears the override so the next line sees the real list again. The checks above are
    // non-fatal, so this runs even when they fail.
    nolvplatform::setInstalledFontFamiliesOverride (std::nullopt);
    EXPECT_NE (nolvplatform::standInTypeface ("Futura", "Bold"), nullptr);
    EXPECT_EQ (nolvplatform::standInTypeface ("Georgia", "Bold"), nullptr);
}

TEST (Fonts, CaptionAndHeaderUseTheEmbeddedFaceOrFallBackToBoldSans)
{
    const auto face = nolvui::nolvJostSemiBold();
    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->getName(), "Jost");
    EXPECT_EQ (face->getStyle(), "SemiBold");

    struct Case { juce::Font font; float height, kerning; const char* style; };
    // The null cases force the fallback: height and kerning stay the same and only the style drops
    // from SemiBold to Bold.
    const Case cases[] = {
        { nolvui::nolvCaptionFont(), 13.0f, 0.12f, "SemiBold" },
        { nolvui::nolvHeaderFont(), 14.0f, 0.16f, "SemiBold" },
        { nolvui::captionFont (nullptr), 13.0f, 0.12f, "Bold" },
        { nolvui::headerFont (nullptr), 14.0f, 0.16f, "Bold" },
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
        EXPECT_FLOAT_EQ (c.font.getExtraKerningFactor(), c.kerning);
        EXPECT_EQ (c.font.getTypefaceStyle(), c.style);
    }
    // Compares pointers: the caption shares the one embedded typeface object.
    EXPECT_EQ (nolvui::nolvCaptionFont().getTypefacePtr(), face);
}

TEST (Fonts, BytesThatAreNoFontAreRefusedBeforeTheyReachTheRenderer)
{
    const auto* jost = reinterpret_cast<const juce::uint8*> (BinaryData::Jost600Semi_ttf);
    const auto size = (size_t) BinaryData::Jost600Semi_ttfSize;
    // The whole font must pass first, or a check that refused everything would satisfy the rest of
    // this test.
    ASSERT_TRUE (nolvplatform::looksLikeFontData (jost, size));

    const auto copy = [&] (size_t n) { return juce::MemoryBlock (jost, juce::jmin (n, size)); };
    std::vector<std::pair<const char*, juce::MemoryBlock>> bad;
    bad.push_back ({ "empty", {} });
    bad.push_back ({ "header only", copy (12) });
    // The header takes 12 bytes and each table record 16, so 100 bytes end 8 bytes into the sixth
    // record.
    bad.push_back ({ "cut in its table directory", copy (100) });
    bad.push_back ({ "cut in half", copy (size / 2) });
    {
        juce::MemoryBlock noise (4096);
        // The fixed seed gives the same noise on every run.
        juce::Random rng (42);
        rng.fillBitsRandomly (noise.getData(), noise.getSize());
        bad.push_back ({ "noise", noise });
    }
    {
        auto m = copy (size);
        // Byte 4 is the high byte of the big-endian table count, so the count becomes at least
        // 0xff00 = 65280, whose records alone need over a megabyte.
        static_cast<juce::uint8*> (m.getData())[4] = 0xff; // 65000+ tables
        bad.push_back ({ "absurd table count", m });
    }
    {
        // The head record's magic number: find the 'head' entry and break its table.
        auto m = copy (size);
        auto* b = static_cast<juce::uint8*> (m.getData());
        const int n = (b[4] << 8) | b[5];
        for (int i = 0; i < n; ++i)
            if (std::memcmp (b + 12 + 16 * i, "head", 4) == 0)
            {
                // A record holds tag, checksum, offset and length, four bytes each, so the
                // big-endian offset starts at byte 8; 00 00 01 2C gives 300.
                const auto off = (size_t) ((b[12 + 16 * i + 8] << 24) | (b[12 + 16 * i + 9] << 16) | (b[12 + 16 * i + 10] << 8) | b[12 + 16 * i + 11]);
                // Flipping all bits guarantees a changed byte, while the directory stays whole:
                // checking table bounds alone would not catch it.
                b[off + 12] ^= 0xff;
            }
        bad.push_back ({ "broken head", m });
    }
    {
        // The header claims nine fonts, whose offsets would need 12 + 9 * 4 = 48 bytes, but the
        // block ends after 16.
        const juce::uint8 collection[] = { 't', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 9, 0, 0, 0, 12 };
        bad.push_back ({ "collection past its end", juce::MemoryBlock (collection, sizeof (collection)) });
    }
    {
        const char text[] = "<html>not a font</html>";
        bad.push_back ({ "text", juce::MemoryBlock (text, sizeof (text)) });
    }

    for (const auto& [what, bytes] : bad)
    {
        EXPECT_FALSE (nolvplatform::looksLikeFontData (bytes.getData(), bytes.getSize())) << what;
        EXPECT_EQ (nolvplatform::typefaceFromFontData (bytes.getData(), bytes.getSize()), nullptr) << what;
    }
    // A null pointer with a non-zero size, unlike the empty block above, whose size is 0.
    EXPECT_EQ (nolvplatform::typefaceFromFontData (nullptr, 100), nullptr);

    // A refused face leaves the caption on the bold sans, which draws.
    const auto fallback = nolvui::captionFont (nolvplatform::typefaceFromFontData (jost, size / 2));
    // Cleared to transparent, so any alpha counted below comes from the text.
    juce::Image img (juce::Image::ARGB, 80, 20, true);
    juce::Graphics g (img);
    g.setFont (fallback);
    g.setColour (juce::Colours::white);
    g.drawText ("CUTOFF", img.getBounds(), juce::Justification::centred, false);
    int lit = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x)
            lit += img.getPixelAt (x, y).getAlpha() > 128;
    EXPECT_GT (lit, 20);
}
