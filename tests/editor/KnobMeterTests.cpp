// The knob painter and the value meter: materials, pointer geometry, the patina's fixed spots,
// meter pixels against values worked out independently from the meter's formulas, and the
// meter cache's keys and eviction.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/toolkit/FxKnobPainter.h"
#include "tests/editor/ToolkitProbes.h"
#include "ui/toolkit/ValueMeter.h"

namespace
{
juce::Image knob (int material, bool main, bool dim, float angle = 0.0f, float diameter = 120.0f)
{
    juce::Image img (juce::Image::ARGB, 141, 141, true);
    juce::Graphics g (img);
    nolvui::drawFxKnob (g, { 70.5f, 70.5f }, diameter, angle, material, main, dim);
    return img;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

juce::uint32 rawPixel (const juce::Image& img, int x, int y)
{
    const juce::Image::BitmapData d (img, juce::Image::BitmapData::readOnly);
    return reinterpret_cast<const juce::PixelARGB*> (d.getPixelPointer (x, y))->getNativeARGB();
}
} // namespace

TEST (FxKnob, MaterialsClampPointersReachTheirLengthsAndDimTakesTheCapColour)
{
    EXPECT_TRUE (samePixels (knob (9, true, false), knob (7, true, false)));
    EXPECT_TRUE (samePixels (knob (-2, true, false), knob (0, true, false)));
    EXPECT_EQ (&nolvui::knobMaterial (12), &nolvui::knobMaterial (7));

    // Pointer straight up from the centre (70.5, 70.5), r = 60, line 5.4 wide: material 4 reaches
    // 0.715 r, every other material 0.68 r. At 0.70 r only material 4 shows its pointer.
    const auto at70 = [] (const juce::Image& img) { return img.getPixelAt (70, 70 - 42); };
    EXPECT_EQ (at70 (knob (4, true, false)), juce::Colour (nolvui::knobMaterial (4).pointer));
    EXPECT_NE (at70 (knob (0, true, false)), juce::Colour (nolvui::knobMaterial (0).pointer));
    EXPECT_EQ (knob (0, true, false).getPixelAt (70, 70 - 30), juce::Colour (nolvui::knobMaterial (0).pointer));

    // Dimmed: the pointer is 62 % of the way to the cap's light colour.
    const auto& m6 = nolvui::knobMaterial (6);
    EXPECT_EQ (knob (6, true, false).getPixelAt (70, 70 - 24), juce::Colour (m6.pointer));
    EXPECT_EQ (knob (6, true, true).getPixelAt (70, 70 - 24),
               juce::Colour (m6.pointer).interpolatedWith (juce::Colour (m6.capLight), 0.62f));

    // A small knob is still drawn with lines of at least 1 px (s never below 1).
    const auto small = knob (0, false, false, 0.0f, 30.0f);
    EXPECT_GT (small.getPixelAt (70, 70).getAlpha(), 250);
}

TEST (FxKnob, PatinaSpotsComeFromTheirOwnSequenceAndAreTheSameOnEveryCall)
{
    // The sequence: x = (x * 0x5DEECE66D + 11) mod 2^48, value = (x >> 16) / 2^32.
    nolvui::PatinaRandom a (804847), b (804847);
    const auto first = a.next();
    EXPECT_DOUBLE_EQ (first, (double) (((804847ull * 0x5DEECE66Dull + 11ull) & 0xffffffffffffull) >> 16) / 4294967296.0);
    EXPECT_DOUBLE_EQ (b.next(), first);
    for (int i = 0; i < 1000; ++i)
    {
        const auto v = a.next();
        EXPECT_GE (v, 0.0);
        EXPECT_LE (v, 0.99999988);
    }
    // Nothing else draws from it: a global random call between paints changes nothing.
    const auto one = knob (3, false, false, 0.7f);
    std::srand (99);
    juce::Random::getSystemRandom().nextInt();
    EXPECT_TRUE (samePixels (one, knob (3, false, false, 0.7f)));
    EXPECT_FALSE (samePixels (knob (3, true, false, 0.7f), one)); // the large knob has its own spots
}

TEST (ValueMeter, RingGeometryAndColours)
{
    struct Case { float D; int style; float radius, width; };
    const Case cases[] = { { 60, 0, 32.7f, 2.0f }, { 100, 3, 54.5f, 3.0f }, { 60, 2, 33.22f, 2.2f },
                           { 120, 2, 63.44f, 2.4f }, { 200, 2, 103.9f, 3.0f } };
    for (const auto& c : cases)
    {
        const auto ring = nolvui::meterRing (c.D, c.style);
        EXPECT_NEAR (ring.radius, c.radius, 1e-4) << c.D << " " << c.style;
        EXPECT_NEAR (ring.width, c.width, 1e-4) << c.D << " " << c.style;
    }
    EXPECT_EQ (nolvui::meterColour (-1), juce::Colour (0xfff2b866));
    EXPECT_EQ (nolvui::meterColour (1), juce::Colour (0xff4a9cf0));
    EXPECT_EQ (nolvui::meterColour (7), juce::Colour (0xffff4a46));
}

TEST (ValueMeter, PixelsMatchIndependentlyWorkedValues)
{
    // Premultiplied ARGB of both layers, computed outside this code base from the meter's
    // formulas in double precision, for a 60 px knob, range -2.4 .. 2.4 rad, at scale 1. The
    // picture is N x N with N = 83 (86 for style 2) and drawn centred on the knob, so a target
    // of that size holds it pixel for pixel.
    struct Case { int style; float intensity, value; int x, y; juce::uint32 under, over; };
    const Case cases[] = {
        { 0, 1.0f, 0.5f, 41, 8, 0xfef5d9b1u, 0x00000000u },    // on the arc just before its tip
        { 0, 1.0f, 0.5f, 41, 10, 0xb4a47f4bu, 0xc2b9945fu },   // inside the ring: glow spills over the knob
        { 0, 1.0f, 0.5f, 72, 29, 0xa5040302u, 0x00000000u },   // past the value: the dark groove
        { 0, 1.0f, 0.5f, 41, 74, 0x00000000u, 0x00000000u },   // the gap below the range
        { 0, 1.0f, 0.5f, 41, 41, 0x00000000u, 0x00000000u },   // the knob's centre
        { 0, 1.0f, 0.5f, 12, 30, 0x735f4e34u, 0x635e4b30u },
        { 0, 1.0f, 0.5f, 20, 70, 0x08080603u, 0x00000000u },   // the groove's lit lower edge
        { 1, 1.0f, 0.5f, 41, 8, 0xffc4def8u, 0x00000000u },
        { 1, 1.0f, 0.5f, 41, 10, 0x9c345d85u, 0xc24d82b7u },
        { 1, 1.0f, 0.5f, 72, 29, 0xd2050302u, 0x00000000u },
        { 0, 0.3f, 0.5f, 41, 8, 0xecbd9050u, 0x00000000u },    // intensity 0.3 (77/255) dims the arc
        { 0, 0.3f, 0.5f, 72, 29, 0xa5040302u, 0x00000000u },   // and leaves the groove alone
        { 0, 0.3f, 0.5f, 12, 30, 0x4d383127u, 0x23211b11u },
        { 2, 1.0f, 0.5f, 41, 10, 0xfdf8b16fu, 0xc8c7884du },   // the distortion's wider ring
        { 2, 1.0f, 0.5f, 12, 30, 0xf0d4853bu, 0x6e6e4b2bu },
        { 0, 1.0f, 0.025f, 41, 10, 0x321d1c1bu, 0x00000000u },
        { 0, 1.0f, 0.025f, 20, 70, 0x09090604u, 0x00000000u }, // a dim dot at the start (6/255)
        { 0, 1.0f, 0.0f, 20, 70, 0x03030201u, 0x00000000u },
        { 0, 1.0f, 1.0f, 41, 8, 0xf0c79854u, 0x00000000u },
        { 0, 1.0f, 1.0f, 72, 29, 0xf0ca9a55u, 0x00000000u },   // value 1: lit past the top
        { 0, 1.0f, 1.0f, 12, 30, 0x6a564731u, 0x5551412au },
        { 7, 1.0f, 0.5f, 41, 10, 0xb4ac3936u, 0xc2c14d4au },   // styles above 3 are red
    };
    const auto near = [] (juce::uint32 a, juce::uint32 b)
    {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs ((int) ((a >> shift) & 255) - (int) ((b >> shift) & 255)) > 1)
                return false;
        return true;
    };
    for (const auto& c : cases)
    {
        const int N = c.style == 2 ? 86 : 83;
        for (const auto layer : { nolvui::MeterLayer::under, nolvui::MeterLayer::over })
        {
            juce::Image img (juce::Image::ARGB, N, N, true);
            juce::Graphics g (img);
            nolvui::drawValueMeter (g, { N / 2.0f, N / 2.0f }, 60.0f, -2.4f, 2.4f, c.value, c.style, layer, c.intensity);
            const auto got = rawPixel (img, c.x, c.y);
            const auto expected = layer == nolvui::MeterLayer::under ? c.under : c.over;
            EXPECT_TRUE (near (got, expected)) << "style " << c.style << " value " << c.value << " intensity " << c.intensity
                                               << " at " << c.x << "," << c.y << (layer == nolvui::MeterLayer::under ? " under" : " over")
                                               << ": got " << std::hex << got << " expected " << expected;
        }
    }
}

TEST (ValueMeter, KeysQuantiseTheInputsAndOneEntryServesBothLayers)
{
    const auto k = nolvui::MeterCache::keyFor (60.0f, -2.4005f, 2.4f, 0.025f, 0, 0.3f, 1.0f);
    EXPECT_EQ (k.sizeKey, 240);
    EXPECT_EQ (k.valueKey, 6);
    EXPECT_EQ (k.intensityKey, 77);
    EXPECT_EQ (k.scaleKey, 4);
    EXPECT_EQ (k.startKey, -2401); // halves away from zero
    EXPECT_EQ (k.endKey, 2400);

    const auto same = [] (float d, float start, float value)
    { return nolvui::MeterCache::keyFor (60.0f, -2.4f, 2.4f, 0.5f, 1, 1.0f, 1.0f) == nolvui::MeterCache::keyFor (d, start, 2.4f, value, 1, 1.0f, 1.0f); };
    EXPECT_TRUE (same (60.1f, -2.4f, 0.5f));
    EXPECT_TRUE (same (60.0f, -2.4004f, 0.5015f));
    EXPECT_FALSE (same (60.2f, -2.4f, 0.5f));
    EXPECT_FALSE (same (60.0f, -2.401f, 0.5f));
    EXPECT_FALSE (same (60.0f, -2.4f, 0.504f));

    // Through the painter: values within the same 255th and either layer use one entry.
    juce::Image img (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (img);
    const auto before = MeterCacheProbe::entries (nolvui::meterCache()).size();
    nolvui::drawValueMeter (g, { 50, 50 }, 61.25f, -2.1f, 2.1f, 0.3f, 3, nolvui::MeterLayer::under, 1.0f);
    const auto afterFirst = MeterCacheProbe::entries (nolvui::meterCache()).size();
    nolvui::drawValueMeter (g, { 50, 50 }, 61.25f, -2.1f, 2.1f, 0.3012f, 3, nolvui::MeterLayer::over, 1.0f);
    nolvui::drawValueMeter (g, { 20, 70 }, 61.25f, -2.1f, 2.1f, 0.3015f, 3, nolvui::MeterLayer::under, 1.0f);
    EXPECT_EQ (afterFirst, before + 1);
    EXPECT_EQ (MeterCacheProbe::entries (nolvui::meterCache()).size(), afterFirst);
    nolvui::drawValueMeter (g, { 50, 50 }, 61.25f, -2.1f, 2.1f, 0.31f, 3, nolvui::MeterLayer::under, 1.0f);
    EXPECT_EQ (MeterCacheProbe::entries (nolvui::meterCache()).size(), afterFirst + 1);
}

TEST (ValueMeter, CacheDropsTheLeastRecentlyUsedBeyondThirtyTwoMebibytesAndHandsOutCopies)
{
    nolvui::MeterCache cache;
    int renders = 0;
    const auto render = [&]
    {
        ++renders;
        juce::Image layer (juce::Image::ARGB, 1024, 1024, true); // both layers: 8 MiB
        return nolvui::MeterCache::Entry { {}, layer, layer.createCopy(), 512.0f, 0 };
    };
    const auto key = [] (int v) { return nolvui::MeterCache::Key { 0, 240, v, 4, -2400, 2400, 255 }; };

    for (int v = 0; v < 4; ++v)
        cache.lookup (key (v), render);
    cache.lookup (key (0), render); // a hit: value 0 is now the newest
    EXPECT_EQ (renders, 4);
    // 32 MiB exactly is not over the bound: the fifth is added without eviction.
    cache.lookup (key (4), render);
    ASSERT_EQ (MeterCacheProbe::entries (cache).size(), 5u);
    // Now 40 MiB: before the sixth is added the oldest goes (value 1), the rest keep their order.
    const auto held = cache.lookup (key (5), render);
    ASSERT_EQ (MeterCacheProbe::entries (cache).size(), 5u);
    std::vector<int> values;
    for (const auto& e : MeterCacheProbe::entries (cache))
        values.push_back (e.key.valueKey);
    EXPECT_EQ (values, (std::vector<int> { 0, 2, 3, 4, 5 }));

    // An entry handed out keeps its pictures after the cache dropped it.
    for (int v = 10; v < 20; ++v)
        cache.lookup (key (v), render);
    for (const auto& e : MeterCacheProbe::entries (cache))
        EXPECT_NE (e.key.valueKey, 5);
    EXPECT_TRUE (held.under.isValid());
    EXPECT_EQ (held.over.getWidth(), 1024);
    EXPECT_EQ (held.key.valueKey, 5);
}
