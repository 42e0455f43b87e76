// What opening the editor costs in pictures. Building it decodes none on the message thread: the
// backdrop, with the panel photograph decoded once straight to the size it is drawn at, is drawn
// on a worker meanwhile and taken by the first paint; an effect unit's pictures are decoded when
// the FX page first shows that unit; the about panel takes its pictures while it is shown and
// lets them go when it is closed. And the photograph decoded row by row gives the very pixels of
// a whole decode resampled at once, while broken bytes give no picture and no crash.
#include <BinaryData.h>

#include <cmath>
#include <vector>

#include "platform/ThreadStart.h"
#include "tests/update/UpdateTestSupport.h"
#include "tests/editor/EditorProbe.h"
#include "ui/editor/Backdrop.h"
#include "ui/toolkit/EmbeddedPictures.h"
#include "ui/toolkit/FxArt.h"

using editortest::OpenEditor;

namespace
{
const nolvui::Source kPanelPhoto { BinaryData::panel_bg_jpg, (size_t) BinaryData::panel_bg_jpgSize };

struct Decodes
{
    int count = nolvui::decodeCount(), onMessageThread = nolvui::decodesOnMessageThread();
    juce::int64 pixels = nolvui::decodedPixels();

    int countSince() const { return nolvui::decodeCount() - count; }
    int onMessageThreadSince() const { return nolvui::decodesOnMessageThread() - onMessageThread; }
    juce::int64 pixelsSince() const { return nolvui::decodedPixels() - pixels; }
};

// A plain area-averaging resample of a whole picture (each output pixel the mean of the source
// area it covers, fractional weights at the edges), summed in the most obvious order: the
// reference the row-by-row decode must meet exactly.
juce::Image referenceResample (const juce::Image& picture, int width, int height)
{
    const auto source = picture.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    struct Span
    {
        int first = 0;
        std::vector<float> weights;
    };
    auto spans = [] (int sourceSize, int n) {
        std::vector<Span> s ((size_t) n);
        const double step = (double) sourceSize / n;
        for (int i = 0; i < n; ++i)
        {
            const double a = i * step, b = (i + 1) * step;
            const int k0 = (int) std::floor (a), k1 = juce::jmin ((int) std::ceil (b), sourceSize);
            s[(size_t) i].first = k0;
            for (int k = k0; k < k1; ++k)
                s[(size_t) i].weights.push_back ((float) ((std::min (b, k + 1.0) - std::max (a, (double) k)) / step));
        }
        return s;
    };
    const auto across = spans (source.getWidth(), width), down = spans (source.getHeight(), height);
    juce::Image result (juce::Image::ARGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float sum[4] {};
            const auto& sy = down[(size_t) y];
            for (size_t j = 0; j < sy.weights.size(); ++j)
            {
                float acc[4] {};
                const auto& sx = across[(size_t) x];
                for (size_t i = 0; i < sx.weights.size(); ++i)
                {
                    const auto* p = reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (sx.first + (int) i, sy.first + (int) j));
                    acc[0] += sx.weights[i] * p->getAlpha();
                    acc[1] += sx.weights[i] * p->getRed();
                    acc[2] += sx.weights[i] * p->getGreen();
                    acc[3] += sx.weights[i] * p->getBlue();
                }
                for (int c = 0; c < 4; ++c)
                    sum[c] += sy.weights[j] * acc[c];
            }
            auto byte = [] (float v) { return (juce::uint8) juce::jlimit (0, 255, (int) (v + 0.5f)); };
            juce::Image::BitmapData out (result, x, y, 1, 1, juce::Image::BitmapData::writeOnly);
            reinterpret_cast<juce::PixelARGB*> (out.data)->setARGB (byte (sum[0]), byte (sum[1]), byte (sum[2]), byte (sum[3]));
        }
    return result;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}

juce::int64 cacheKey (const char* data) { return (juce::int64) (juce::pointer_sized_int) data; }

// Whether anything but the framework's image cache still holds the embedded picture.
bool heldOutsideTheCache (const char* data)
{
    juce::ImageCache::releaseUnusedImages();
    return juce::ImageCache::getFromHashCode (cacheKey (data)).isValid();
}
} // namespace

TEST (EditorOpening, BuildingTheEditorDecodesNoPictureOnTheMessageThreadOnAnyPage)
{
    auto plugin = editortest::makePlugin();
    for (int page = 0; page < 4; ++page)
    {
        SCOPED_TRACE (page);
        plugin->uiSettings().tab = page;
        const Decodes before;
        OpenEditor editor (*plugin);
        EXPECT_EQ (before.onMessageThreadSince(), 0);
        EXPECT_LE (before.countSince(), 1) << "at most the backdrop's photograph, on the worker";
    }
}

TEST (EditorOpening, ThePhotographIsDecodedOnceAtTheSizeItIsDrawnAheadOfTheFirstPaint)
{
    auto plugin = editortest::makePlugin();
    bool faceplates[nolvfx::kNumFxUnits];
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
        faceplates[u] = nolvui::FxArt::get().faceplate().isDecoded (u);

    // The plate is 1032 x 756 and the 3312 x 2480 photograph covers it: scaled by 1032 / 3312 it
    // is 1032 x 773 pixels, and never decoded at its own size. The worker decodes it while the
    // editor is built; the first paint takes the backdrop it drew.
    const Decodes first;
    OpenEditor editor (*plugin);
    auto& e = *editor;
    e.selectTab (0);
    editortest::snapshot (e);
    EXPECT_EQ (first.countSince(), 1);
    EXPECT_EQ (first.onMessageThreadSince(), 0);
    EXPECT_EQ (first.pixelsSince(), 1032 * 773);
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
        EXPECT_EQ (nolvui::FxArt::get().faceplate().isDecoded (u), faceplates[u]) << "the KEYS page shows no faceplate";

    // Later paints blit the backdrop; at twice the pixel density the paint renders it again, at
    // that size (the worker drew it for the density expected at opening).
    const Decodes again;
    editortest::snapshot (e);
    e.selectTab (3);
    editortest::snapshot (e);
    EXPECT_EQ (again.countSince(), 0);
    e.createComponentSnapshot (e.getLocalBounds(), true, 2.0f);
    EXPECT_EQ (again.countSince(), 1);
    EXPECT_EQ (again.onMessageThreadSince(), 1);
    EXPECT_EQ (again.pixelsSince(), 2064 * 1546);
}

TEST (EditorOpening, ABackdropDrawnAheadIsTakenOnceAndOnlyForItsSizeAndPhotograph)
{
    const auto photo = nolvui::editor::embeddedPhoto();
    nolvui::editor::Ahead ahead (1080.0f, 1.0f, photo);
    EXPECT_FALSE (ahead.take ({ 2160, 1600 }, photo).isValid()) << "another size";
    EXPECT_FALSE (ahead.take ({ 1080, 800 }, {}).isValid()) << "another photograph";
    const auto drawn = ahead.take (nolvui::editor::pixelSize (1080.0f, 1.0f), photo);
    ASSERT_TRUE (drawn.isValid());
    EXPECT_EQ (drawn.getBounds(), juce::Rectangle<int> (0, 0, 1080, 800));
    EXPECT_FALSE (ahead.take ({ 1080, 800 }, photo).isValid()) << "taken already";
    // The worker's picture is the message thread's, pixel for pixel.
    EXPECT_EQ (differingPixels (drawn, nolvui::editor::render (1080.0f, 1.0f, photo)), 0);

    // One nobody takes is finished before it goes.
    {
        nolvui::editor::Ahead dropped (1080.0f, 2.0f, photo);
    }
}

// A process at its thread limit: no worker draws the backdrop ahead, and the first paint draws it
// itself, the very same picture.
TEST (EditorOpening, WithNoThreadToBeHadTheFirstPaintDrawsTheBackdropItself)
{
    const auto photo = nolvui::editor::embeddedPhoto();
    {
        const nolvplatform::ThreadStartsRefused refused;
        nolvui::editor::Ahead ahead (1080.0f, 1.0f, photo);
        EXPECT_FALSE (ahead.take (nolvui::editor::pixelSize (1080.0f, 1.0f), photo).isValid());
    }

    auto plugin = editortest::makePlugin();
    auto paintOpened = [&]
    {
        OpenEditor editor (*plugin);
        editor->selectTab (0);
        return editortest::snapshot (*editor);
    };
    const auto withWorker = paintOpened();
    const nolvplatform::ThreadStartsRefused refused;
    const Decodes decodes;
    const auto withoutWorker = paintOpened();
    EXPECT_EQ (decodes.onMessageThreadSince(), 1) << "the paint decodes the photograph itself";
    EXPECT_EQ (differingPixels (withoutWorker, withWorker), 0);
}

TEST (EditorOpening, AnEffectUnitsPicturesAreDecodedWhenTheFxPageFirstShowsIt)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;
    auto& art = nolvui::FxArt::get();
    bool before[nolvfx::kNumFxUnits], knobsBefore[2] = { art.knobMain().isDecoded (nolvfx::kFxDistortion), art.knobSmall().isDecoded (nolvfx::kFxDistortion) };
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
        before[u] = art.faceplate().isDecoded (u);

    e.selectTab (1);
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
    {
        SCOPED_TRACE (u);
        EditorProbe::fxSlot (e, u).onSelect (u);
        editortest::snapshot (e);
        for (int v = 0; v < nolvfx::kNumFxUnits; ++v)
            EXPECT_EQ (art.faceplate().isDecoded (v), before[v] || v <= u) << "unit " << v;
        // Only the distortion unit has bitmap knobs, decoded when its knobs are first painted.
        EXPECT_EQ (art.knobMain().isDecoded (nolvfx::kFxDistortion), knobsBefore[0] || u >= nolvfx::kFxDistortion);
        EXPECT_EQ (art.knobSmall().isDecoded (nolvfx::kFxDistortion), knobsBefore[1] || u >= nolvfx::kFxDistortion);
        EXPECT_TRUE (art.faceplate()[u].isValid());
    }
    for (int u = 0; u < nolvfx::kNumFxUnits; ++u)
        EXPECT_FALSE (art.knobMain().isDecoded (u) && u != nolvfx::kFxDistortion) << u;
}

TEST (EditorOpening, TheAboutPanelTakesItsPicturesWhileShownAndLetsThemGoWhenClosed)
{
    updatetest::CheckedJustNow noUpdateCheck;
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;
    e.selectTab (0);
    editortest::snapshot (e);
    EXPECT_FALSE (heldOutsideTheCache (BinaryData::rear_panel_jpg));
    EXPECT_FALSE (heldOutsideTheCache (BinaryData::logo_png));

    auto* about = EditorProbe::member (e, "aboutPanel");
    about->setBounds (e.getLocalBounds());
    about->setVisible (true);
    about->toFront (false);
    const auto shown = editortest::snapshot (e);
    EXPECT_TRUE (heldOutsideTheCache (BinaryData::rear_panel_jpg));
    EXPECT_TRUE (heldOutsideTheCache (BinaryData::logo_png));
    // The photograph fills the window: its red power switch, not the plain dark backdrop.
    const auto rocker = shown.getPixelAt (268, 770);
    EXPECT_GT (rocker.getRed(), 2 * rocker.getGreen()) << rocker.toString();

    about->setVisible (false);
    EXPECT_FALSE (heldOutsideTheCache (BinaryData::rear_panel_jpg));
    EXPECT_FALSE (heldOutsideTheCache (BinaryData::logo_png));

    // Shown again, it takes them again.
    about->setVisible (true);
    EXPECT_EQ (differingPixels (editortest::snapshot (e), shown), 0);
}

TEST (EditorOpening, ThePhotographDecodedRowByRowIsTheWholeDecodeResampled)
{
    // The panel photograph at the editor's sizes at 1x and 1.5x, exactly.
    const auto whole = nolvui::decode (kPanelPhoto);
    ASSERT_EQ (whole.getWidth(), 3312);
    for (const auto& size : { juce::Point<int> (1032, 773), juce::Point<int> (1548, 1159) })
    {
        SCOPED_TRACE (size.toString());
        const auto rows = nolvui::decodeScaled (kPanelPhoto, size.x, size.y);
        ASSERT_TRUE (rows.isValid());
        EXPECT_EQ (rows.getFormat(), juce::Image::ARGB);
        EXPECT_EQ (differingPixels (rows, referenceResample (whole, size.x, size.y)), 0);
    }

    // A small picture of noise, shrunk, kept, stretched and both at once.
    juce::Image noise (juce::Image::RGB, 37, 23, false);
    juce::Random random (11);
    for (int y = 0; y < noise.getHeight(); ++y)
        for (int x = 0; x < noise.getWidth(); ++x)
            noise.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
    juce::MemoryOutputStream jpeg;
    juce::JPEGImageFormat format;
    format.setQuality (0.9f);
    ASSERT_TRUE (format.writeImageToStream (noise, jpeg));
    const nolvui::Source source { jpeg.getData(), jpeg.getDataSize() };
    const auto decoded = nolvui::decode (source);
    ASSERT_TRUE (decoded.isValid());
    for (const auto& size : { juce::Point<int> (1, 1), juce::Point<int> (5, 3), juce::Point<int> (37, 23),
                              juce::Point<int> (80, 51), juce::Point<int> (3, 40) })
    {
        SCOPED_TRACE (size.toString());
        EXPECT_EQ (differingPixels (nolvui::decodeScaled (source, size.x, size.y),
                                    referenceResample (decoded, size.x, size.y)), 0);
    }
}

TEST (EditorOpening, BrokenOrForeignBytesGiveNoPictureAndNoSize)
{
    const std::vector<unsigned char> garbage = [] {
        std::vector<unsigned char> v (4096);
        juce::Random random (5);
        for (auto& b : v)
            b = (unsigned char) random.nextInt (256);
        v[0] = 0xff;   // a start-of-image marker, then noise
        v[1] = 0xd8;
        return v;
    }();
    const nolvui::Source cases[] = {
        {},                                                            // nothing
        { BinaryData::panel_bg_jpg, 300 },                             // cut inside its headers
        { garbage.data(), garbage.size() },                            // noise after the marker
        { BinaryData::Jost600Semi_ttf, (size_t) BinaryData::Jost600Semi_ttfSize },   // a font
        { BinaryData::logo_png, 20 },                                  // a PNG cut before its size
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((juce::pointer_sized_int) c.data) + " " + juce::String ((int) c.size));
        EXPECT_FALSE (nolvui::sizeOf (c).has_value());
        EXPECT_FALSE (nolvui::decodeScaled (c, 10, 10).isValid());
    }
    // A PNG has a size but is not decoded row by row; sizes below one pixel give nothing.
    EXPECT_EQ (nolvui::sizeOf ({ BinaryData::logo_png, (size_t) BinaryData::logo_pngSize }), juce::Point<int> (1500, 1080));
    EXPECT_FALSE (nolvui::decodeScaled ({ BinaryData::logo_png, (size_t) BinaryData::logo_pngSize }, 10, 10).isValid());
    EXPECT_FALSE (nolvui::decodeScaled (kPanelPhoto, 0, 10).isValid());
    EXPECT_FALSE (nolvui::decodeScaled (kPanelPhoto, 10, -1).isValid());
}
