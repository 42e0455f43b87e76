// The editor's own painting: a backdrop rendered once per device size and the same every time,
// the plain plate without the photograph, the EQ page's plates and grooves, headers breaking the
// bezels, the HALO header's amber; and snapshots of every page (every effect unit) with a live
// processor playing a note.
#include <gtest/gtest.h>

#include "tests/TestSupport.h"
#include "tests/editor/EditorProbe.h"
#include "ui/editor/Backdrop.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

using editortest::OpenEditor;

namespace
{
float blueOverRed (juce::Colour c) { return (float) c.getBlue() / juce::jmax (1.0f, (float) c.getRed()); }
} // namespace

TEST (EditorPaint, TheBackdropIsRenderedOncePerDeviceSizeAndAlwaysTheSame)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;

    const auto first = editortest::snapshot (e);
    const auto& cache = EditorProbe::backdropCache (e);
    ASSERT_EQ (cache.getWidth(), 1080);
    ASSERT_EQ (cache.getHeight(), 800);
    const auto* pixels = juce::Image::BitmapData (cache, juce::Image::BitmapData::readOnly).data;

    // Painting again reuses it; at twice the pixel density it is rendered again, at that density.
    editortest::snapshot (e);
    EXPECT_EQ (juce::Image::BitmapData (EditorProbe::backdropCache (e), juce::Image::BitmapData::readOnly).data, pixels);
    e.createComponentSnapshot (e.getLocalBounds(), true, 2.0f);
    EXPECT_EQ (EditorProbe::backdropCache (e).getWidth(), 2160);
    EXPECT_EQ (EditorProbe::backdropCache (e).getHeight(), 1600);

    // Back at the first density it is rendered afresh, the very same picture: the grain comes
    // from fixed seeds.
    const auto second = editortest::snapshot (e);
    EXPECT_EQ (EditorProbe::backdropCache (e).getWidth(), 1080);
    int differing = 0;
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
            differing += first.getPixelAt (x, y) != second.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);


    // The bottom band repeats the backdrop's lower rows 104 further down: the lower screws at y 890.
    const auto screw = first.getPixelAt (14, 887), wood = first.getPixelAt (14, 880);
    EXPECT_EQ (screw, juce::Colour (0xff7a4a22).withAlpha (1.0f)) << "screw head";
    EXPECT_NE (wood, screw);
}

TEST (EditorPaint, WithoutThePhotographThePlateIsTheDarkSurface)
{
    const auto withPhoto = nolvui::editor::render (1080.0f, 1.0f, nolvui::editor::embeddedPhoto()).getPixelAt (350, 70);
    const auto plain = nolvui::editor::render (1080.0f, 1.0f, {}).getPixelAt (350, 70);
    // kSurface at alpha 0xf0 over the wood: nearly black with a trace of the wood's warmth.
    EXPECT_LT (plain.getBrightness(), 0.1f);
    EXPECT_GE (plain.getRed(), plain.getBlue());
    EXPECT_GT (withPhoto.getBrightness(), plain.getBrightness());
}

TEST (EditorPaint, TheEqPageAddsItsPlatesAndGroovesAndHeadersBreakTheBezels)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;

    e.selectTab (0);
    const auto keys = editortest::snapshot (e);
    e.selectTab (3);
    const auto eq = editortest::snapshot (e);
    // The groove at y 636 and the strip plate's lower edge exist on the EQ page only.
    EXPECT_LT (eq.getPixelAt (500, 636).getBrightness(), keys.getPixelAt (500, 636).getBrightness() - 0.05f);
    EXPECT_LT (eq.getPixelAt (500, 871).getBrightness(), keys.getPixelAt (500, 871).getBrightness() - 0.03f);

    // The oscilloscope's bezel runs along y 94 but leaves a gap where "SCOPE" stands.
    const auto textEnd = 384 + (int) std::ceil (nolvui::nolvHeaderFont().getStringWidthFloat ("SCOPE"));
    const auto gap = keys.getPixelAt (textEnd + 1, 94), bezel = keys.getPixelAt (textEnd + 20, 94);

    EXPECT_GT (bezel.getBrightness(), 0.6f);
    EXPECT_LT (gap.getBrightness(), 0.45f);

    // Header rules: the HALO one amber, the others in the cream panel ink.
    EXPECT_LT (blueOverRed (keys.getPixelAt (50, 516)), 0.6f) << "HALO";
    EXPECT_GT (blueOverRed (keys.getPixelAt (50, 97)), 0.6f) << "OSC 1";
}

TEST (EditorPaint, SnapshotsOfEveryPageWhileANotePlays)
{
    nolvtest::Host host;
    for (const auto* id : { "delayOn", "chorusOn", "distOn", "reverbOn", "compOn", "haloOn" })
        host.set (id, 1.0f);
    const std::pair<const char*, float> sound[] = { { "delayMix", 0.5f }, { "reverb", 0.5f }, { "distDrive", 0.7f },
                                                   { "compThr", -24.0f }, { "lfoDepth", 0.3f }, { "haloAmount", 0.7f },
                                                   { "fSustain", 0.4f }, { "osc2Wave", 4.0f }, { "unisonVoices", 3.0f },
                                                   { "chorusMix", 0.4f } };
    for (const auto& [id, v] : sound)
        host.set (id, v);
    juce::MidiBuffer midi;
    nolvtest::noteOn (midi, 0, 36, 110);
    nolvtest::noteOn (midi, 0, 60, 90);   // also held on the keyboard
    nolvtest::controller (midi, 0, 1, 70);
    host.render (host.samples (0.5), midi);

    OpenEditor editor (host.p());
    auto& e = *editor;
    // Blocks between the widgets' own 33 ms ticks and the editor's poll, as a host would run them.
    auto play = [&] {
        for (int i = 0; i < 6; ++i)
        {
            host.render (1536);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
        }
    };

    struct Page
    {
        int tab, unit;
        const char* name;
    };
    for (const auto& page : { Page { 0, 0, "keys" }, Page { 1, 0, "fx-delay" }, Page { 1, 1, "fx-chorus" },
                              Page { 1, 2, "fx-distortion" }, Page { 1, 3, "fx-reverb" }, Page { 1, 4, "fx-comp" },
                              Page { 2, 0, "clip" }, Page { 3, 0, "eq" } })
    {
        SCOPED_TRACE (page.name);
        e.selectTab (page.tab);
        if (page.tab == 1)
            EditorProbe::fxSlot (e, page.unit).onSelect (page.unit);
        play();
        // The poll runs on its own timer, which a loaded machine can hold up past the blocks
        // above: the first page waits until it has shown the wheel (30 s at most).
        for (int waited = 0; page.tab == 0 && EditorProbe::modWheelMeter (e).position() <= 0.5f && waited < 30000; waited += 40)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
        const auto image = editortest::snapshot (e);
        editortest::writeSnapshot (image, juce::String ("editor-live-") + page.name);
        ASSERT_EQ (image.getWidth(), 1080);
        ASSERT_EQ (image.getHeight(), 904);
        if (page.tab == 0)
        {
            // The held MIDI note lights its key on the keyboard (C4, near the key's bottom).
            EXPECT_TRUE (host.p().keyboardState().isNoteOn (1, 60));
            EXPECT_GT (EditorProbe::modWheelMeter (e).position(), 0.5f);
        }
        if (page.tab == 1)
        {
            EXPECT_TRUE (EditorProbe::fxDisplay (e, page.unit).isVisible());
        }
    }
}
