// The halo pictures: the tables they share with the engine, the ring's look and its repaint
// thresholds, the partial model, the display's clock, and both pictures against a live note.
#include "tests/editor/DisplaySupport.h"

#include <cmath>

#include "processor/dsp/HaloResonator.h"   // the engine's tables, to hold the UI's copy equal
#include "tests/editor/DisplayProbes.h"
#include "ui/displays/HaloDisplay.h"
#include "ui/displays/HaloInset.h"
#include "ui/displays/HaloPartials.h"
#include "ui/displays/HaloRing.h"
#include "ui/toolkit/NolvLookAndFeel.h"
#include "ui/toolkit/PropertyNames.h"

using displaytest::LivePlugin;

namespace
{
// A knob 74 x 74 in a parent and the ring behind it, grown by 16 px: centre (53, 53), R0 = 35.
struct RingRig
{
    juce::Component parent;
    juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    std::unique_ptr<nolvui::displays::HaloRing> ring;

    explicit RingRig (nolvprocessor::NolvBassSynthAudioProcessor& p)
    {
        parent.setSize (200, 200);
        knob.setRange (0.0, 1.0);
        knob.setBounds (40, 40, 74, 74);
        ring = std::make_unique<nolvui::displays::HaloRing> (knob, p.shared(), p.apvts());
        ring->stopTimer();
        ring->setBounds (knob.getBounds().expanded (16));
        parent.addAndMakeVisible (*ring);
        parent.addAndMakeVisible (knob);
    }
};
} // namespace

TEST (HaloPictures, TheUisTablesAreTheEnginesTables)
{
    using R = nolvdsp::HaloResonator;
    for (int i = 0; i < nolvui::displays::kNumPartials; ++i)
    {
        EXPECT_EQ (nolvui::displays::kHarm[i], R::kHarm[i]) << i;
        EXPECT_EQ (nolvui::displays::kDetune[i], R::kDetune[i]) << i;
        EXPECT_EQ (nolvui::displays::kDriftRateA[i], R::kDriftRateA[i]) << i;
        EXPECT_EQ (nolvui::displays::kDriftRateB[i], R::kDriftRateB[i]) << i;
    }
    EXPECT_EQ (nolvui::displays::kNumPartials, R::kNumPartials);
}

TEST (HaloPictures, RingIntensityGrowsWithAmountAndLevelAndIsFaintWhenOff)
{
    struct Case { float amount; bool on; float level; float intensity, outer; juce::uint8 glowAlpha, ringAlpha; };
    const Case cases[] = {
        { 0.0f, false, 0.0f, 0.05f, 41.0f, 10, 41 },     // off: alpha 0.04 glow, 0.16 ring
        { 1.0f, false, 1.0f, 0.10f, 49.0f, 20, 41 },
        { 1.0f, true, 1.0f, 1.0f, 49.0f, 204, 242 },     // full: glow 0.8, ring 0.95
        { 0.5f, true, 0.0f, 0.85f * 0.625f, 45.0f, 108, 159 },
        { 1.6f, true, 3.0f, 1.0f, 49.0f, 204, 242 },     // amount and level clamped
        { -0.3f, true, 0.5f, 0.925f * 0.25f, 41.0f, 47, 76 },   // 76.5 rounds to even
    };
    for (const auto& c : cases)
    {
        const auto look = nolvui::displays::HaloRing::lookFor (c.amount, c.on, c.level, 35.0f);
        EXPECT_NEAR (look.intensity, c.intensity, 1e-5) << c.amount << " " << c.on;
        EXPECT_FLOAT_EQ (look.outerRadius, c.outer);
        EXPECT_EQ (look.glow.getAlpha(), c.glowAlpha) << c.amount << " " << c.on;
        EXPECT_EQ (look.ring.getAlpha(), c.ringAlpha) << c.amount << " " << c.on;
        EXPECT_FLOAT_EQ (look.ringRadius, 37.2f);
        EXPECT_NEAR (look.glowStop, 34.0f / c.outer, 1e-6);
    }
    // Warmer with the amount: from crimson towards amber.
    EXPECT_LT (nolvui::displays::HaloRing::lookFor (0, true, 0, 35).glow.getGreen(), nolvui::displays::HaloRing::lookFor (1, true, 0, 35).glow.getGreen());
    EXPECT_EQ (nolvui::displays::HaloRing::lookFor (0, true, 0, 35).glow.withAlpha ((juce::uint8) 255),
               juce::Colour (0xffc41e3a).interpolatedWith (juce::Colour (0xffe0a040), 0.3f));
}

TEST (HaloPictures, RingPaintsRoundTheKnobAndRepaintsOnlyPastItsThresholds)
{
    LivePlugin live;
    RingRig rig (*live);
    auto& ring = *rig.ring;
    const HaloRingProbe took { ring };
    live.set ("haloOn", 0.0f);
    const auto off = displaytest::paintAt (ring);
    // Centre (53, 53): the glow alone at alpha 0.04; outside Rr = 41 nothing.
    EXPECT_EQ (off.getPixelAt (53, 53).getAlpha(), 10);
    EXPECT_EQ (off.getPixelAt (53 + 43, 53).getAlpha(), 0);
    EXPECT_GT (off.getPixelAt (53 + 37, 53).getAlpha(), 40);   // the ring at R0 + 2.2

    live.set ("haloOn", 1.0f);
    rig.knob.setValue (1.0);
    live.plugin->shared().haloLevelShown.store (1.0f);
    const auto full = displaytest::paintAt (ring);
    EXPECT_EQ (full.getPixelAt (53, 53).getAlpha(), 204);
    EXPECT_GT (full.getPixelAt (53 + 44, 53).getAlpha(), 20);   // the glow reaches further
    EXPECT_EQ (full.getPixelAt (53 + 50, 53).getAlpha(), 0);
    editortest::writeSnapshot (displaytest::paintAt (rig.parent, 2.0f), "halo-ring-full");

    // The first tick always takes the values; later ones only past 0.002 (amount), 0.02 (level)
    // or a switch.
    ring.timerCallback();
    EXPECT_EQ (took.lastAmount(), 1.0f);
    EXPECT_EQ (took.lastOn(), 1);
    struct Step { double knob; float level; float on; float lastAmount, lastLevel; };
    const Step steps[] = {
        { 0.999, 1.0f, 1.0f, 1.0f, 1.0f },       // too small a turn
        { 0.997, 1.0f, 1.0f, 0.997f, 1.0f },
        { 0.997, 0.985f, 1.0f, 0.997f, 1.0f },   // level within 0.02
        { 0.997, 0.97f, 1.0f, 0.997f, 0.97f },
        { 0.997, 0.97f, 0.0f, 0.997f, 0.97f },   // switched off
    };
    for (const auto& s : steps)
    {
        rig.knob.setValue (s.knob);
        live.plugin->shared().haloLevelShown.store (s.level);
        live.set ("haloOn", s.on);
        ring.timerCallback();
        EXPECT_FLOAT_EQ (took.lastAmount(), s.lastAmount) << s.knob;
        EXPECT_FLOAT_EQ (took.lastLevel(), s.lastLevel) << s.level;
        EXPECT_EQ (took.lastOn(), s.on > 0.5f ? 1 : 0);
    }
    bool self = true, children = true;
    ring.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}

TEST (HaloPictures, PartialModelPlacesWeighsAndDriftsTheEightPartials)
{
    // Before any note, 55 Hz: partials at 110 .. 1320 Hz (before detune); at level 0 nothing glows.
    const auto silent = nolvui::displays::partialsFor (55.0f, 48000.0, 0.0f, 0.5f, 0.0);
    const float expected[] = { 110, 165, 220, 330, 440, 660, 880, 1320 };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_NEAR (silent.freq[(size_t) i], expected[i] * (1.0f + 0.00057762f * nolvui::displays::kDetune[i]), 1e-3);
        EXPECT_EQ (silent.mag[(size_t) i], 0.0f);
    }
    EXPECT_EQ (silent.maxVis, 0.0f);
    EXPECT_FLOAT_EQ (nolvui::displays::positionOf (150.0f), 0.0f);
    EXPECT_NEAR (nolvui::displays::positionOf (6000.0f), 1.0f, 1e-5);
    EXPECT_NEAR (nolvui::displays::positionOf (0.2f), nolvui::displays::positionOf (1.0f), 1e-6);

    // Level 1, tone 1 (no tilt), at T = 0 the drift is 1 + 0.07 sin(i): partials at or below
    // 200 Hz and at or above 4.5 kHz weigh nothing; between 320 Hz and 3 kHz the weight is the
    // low-frequency fall-off below 500 Hz and 1 above.
    const auto lit = nolvui::displays::partialsFor (110.0f, 48000.0, 1.0f, 1.0f, 0.0);   // 220 .. 2640 Hz
    for (int i = 0; i < 8; ++i)
    {
        const auto f = lit.freq[(size_t) i];
        const auto drift = 1.0f + 0.07f * std::sin ((float) i);
        if (f >= 320.0f && f <= 3000.0f)
        {
            EXPECT_NEAR (lit.mag[(size_t) i], juce::jmin (1.0f, (f < 500.0f ? f * 0.002f : 1.0f) * drift), 1e-4) << f;
        }
        EXPECT_NEAR (lit.vis[(size_t) i], std::pow (lit.mag[(size_t) i], 0.6f), 1e-6);
    }
    const auto high = nolvui::displays::partialsFor (400.0f, 48000.0, 1.0f, 1.0f, 0.0);   // 800 .. 9600 Hz
    for (int i = 0; i < 8; ++i)
    {
        if (high.freq[(size_t) i] >= 4500.0f)
        {
            EXPECT_EQ (high.mag[(size_t) i], 0.0f) << high.freq[(size_t) i];
        }
    }
    const auto low = nolvui::displays::partialsFor (50.0f, 48000.0, 1.0f, 0.5f, 0.0);
    EXPECT_EQ (low.mag[0], 0.0f);   // 100 Hz
    EXPECT_EQ (low.mag[1], 0.0f);   // 150 Hz

    // Tone 0 tilts the partials above 500 Hz down by 7.5 dB per octave.
    const auto dark = nolvui::displays::partialsFor (250.0f, 48000.0, 0.5f, 0.0f, 0.0);
    const auto flat = nolvui::displays::partialsFor (250.0f, 48000.0, 0.5f, 1.0f, 0.0);
    const auto octaves = std::log2 (dark.freq[2] / 500.0f);   // about 1000 Hz
    EXPECT_NEAR (20.0f * std::log10 (dark.mag[2] / flat.mag[2]), -7.5f * octaves, 0.01f);

    // Partials above 0.45 x the sample rate are pinned there (0 or less counts as 48 kHz).
    const auto pinned = nolvui::displays::partialsFor (2000.0f, 22050.0, 1.0f, 0.5f, 0.0);
    EXPECT_FLOAT_EQ (pinned.freq[7], 0.45f * 22050.0f);
    EXPECT_FLOAT_EQ (nolvui::displays::partialsFor (4000.0f, 0.0, 1, 0.5f, 0).freq[7], 0.45f * 48000.0f);

    // The clock moves the partials' brightness, never their places.
    const auto later = nolvui::displays::partialsFor (110.0f, 48000.0, 1.0f, 1.0f, 3.7);
    EXPECT_EQ (later.pos, lit.pos);
    EXPECT_NE (later.mag, lit.mag);
}

TEST (HaloPictures, DisplayClockAndRepaintsFollowItsThresholds)
{
    LivePlugin live;
    nolvui::displays::HaloDisplay display (live->shared(), live->apvts());
    display.stopTimer();
    const HaloDisplayProbe shown { display };
    auto& shared = live.plugin->shared();
    shared.haloLevelShown.store (0.0f);
    shared.haloFreqShown.store (55.0f);

    display.pollAt (1000.0);
    EXPECT_EQ (shown.animTime(), 0.0);          // the first poll only starts the clock
    display.pollAt (1033.0);
    EXPECT_NEAR (shown.animTime(), 0.033, 1e-9);
    display.pollAt (9000.0);                    // a long pause advances 0.25 s only
    EXPECT_NEAR (shown.animTime(), 0.283, 1e-9);
    display.pollAt (8000.0);                    // a clock going back does not run it backwards
    EXPECT_NEAR (shown.animTime(), 0.283, 1e-9);

    // The note: followed above 20 Hz, kept otherwise.
    shared.haloFreqShown.store (220.0f);
    display.pollAt (8033.0);
    EXPECT_EQ (shown.noteFreq(), 220.0f);
    shared.haloFreqShown.store (20.0f);
    display.pollAt (8066.0);
    EXPECT_EQ (shown.noteFreq(), 220.0f);
    EXPECT_EQ (shown.lastFreq(), 220.0f);

    // A silent resonator takes new values only past 0.002; an audible one on every poll.
    shared.haloLevelShown.store (0.0015f);
    display.pollAt (8100.0);
    EXPECT_FLOAT_EQ (shown.lastLevel(), 0.0f);
    shared.haloLevelShown.store (0.0025f);
    display.pollAt (8133.0);
    EXPECT_FLOAT_EQ (shown.lastLevel(), 0.0025f);
    shared.haloLevelShown.store (0.0026f);
    display.pollAt (8166.0);
    EXPECT_FLOAT_EQ (shown.lastLevel(), 0.0026f);
    shared.haloLevelShown.store (0.0f);
    display.pollAt (8200.0);
    live.set ("haloTone", 0.501f);   // 0.001: below the threshold
    display.pollAt (8233.0);
    EXPECT_FLOAT_EQ (shown.lastTone(), 0.5f);
    live.set ("haloTone", 0.51f);
    display.pollAt (8266.0);
    EXPECT_FLOAT_EQ (shown.lastTone(), 0.51f);

    EXPECT_TRUE (display.isOpaque());
    bool self = true, children = true;
    display.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}

TEST (HaloPictures, ALiveHeldNoteLightsThePartialsAndTheyDriftBetweenFrames)
{
    LivePlugin live;
    live.set ("haloAmount", 1.0f);
    nolvui::displays::HaloDisplay display (live->shared(), live->apvts());
    display.stopTimer();
    const HaloDisplayProbe shown { display };
    display.setBounds (226, 506, 444, 72);   // where the editor places it, inset at (33, 500, 1014, 96)
    display.setInset ({ 33.0f - 226.0f, 500.0f - 506.0f, 1014.0f, 96.0f });

    // Before the note: the line alone at the fill alpha, no partial glows.
    display.pollAt (1000.0);
    const auto before = displaytest::paintAt (display);
    live.runFor (0.4, 45);   // A2: the resonator follows 110 Hz
    ASSERT_GT (live.plugin->shared().haloLevelShown.load(), 0.002f);
    display.pollAt (1033.0);
    EXPECT_NEAR (shown.noteFreq(), 110.0f, 0.5f);
    const auto parts = nolvui::displays::partialsFor (shown.noteFreq(), live.plugin->getSampleRate(),
                                                 live.plugin->shared().haloLevelShown.load(), 0.5f, shown.animTime());
    ASSERT_GT (parts.maxVis, 0.004f);

    const auto frame1 = displaytest::paintAt (display);
    // A lit partial glows above the line where its spot sits; before the note it was dark there.
    int brightest = 0;
    for (int i = 1; i < 8; ++i)
        if (parts.vis[(size_t) i] > parts.vis[(size_t) brightest])
            brightest = i;
    const auto x = (int) (10.0f + parts.pos[(size_t) brightest] * 424.0f);
    EXPECT_GT (frame1.getPixelAt (x, 36 - 5).getRed(), before.getPixelAt (x, 36 - 5).getRed() + 30);
    editortest::writeSnapshot (displaytest::paintAt (display, 2.0f), "halo-display-frame1");

    // Two seconds of animation later the same note draws differently: the partials drift.
    for (int i = 1; i <= 8; ++i)
    {
        live.run (1);
        display.pollAt (1033.0 + 250.0 * i);
    }
    const auto frame2 = displaytest::paintAt (display);
    EXPECT_FALSE (displaytest::samePixels (frame1, frame2));
    editortest::writeSnapshot (displaytest::paintAt (display, 2.0f), "halo-display-frame2");
    // And one tick (33 ms) later, too.
    display.pollAt (1033.0 + 2000.0 + 33.0);
    EXPECT_FALSE (displaytest::samePixels (frame2, displaytest::paintAt (display)));

    // The backdrop continues the editor's inset: above the line, away from the glows, the
    // display's pixel is the inset's pixel at the same place of the window.
    juce::Image inset (juce::Image::ARGB, 1080, 904, true);
    {
        juce::Graphics g (inset);
        nolvui::displays::paintHaloInset (g, { 33.0f, 500.0f, 1014.0f, 96.0f });
    }
    live.runFor (3.0, -1, 45);   // released and silent
    display.pollAt (9000.0);
    const auto quiet = displaytest::paintAt (display);
    editortest::writeSnapshot (displaytest::paintAt (display, 2.0f), "halo-display-silent");
    for (const auto& p : { juce::Point<int> (3, 2), juce::Point<int> (220, 4), juce::Point<int> (440, 68) })
        EXPECT_TRUE (displaytest::pixelNear (quiet, p.x, p.y, inset.getPixelAt (226 + p.x, 506 + p.y), 3)) << p.toString();
}

TEST (HaloPictures, RingAndDisplayOfALiveNoteInTheirSection)
{
    // The halo section as the editor lays it out: the inset, the ring behind the amount knob and
    // the partial picture, painted together for a look.
    LivePlugin live;
    live.set ("haloAmount", 0.8f);
    live.set ("haloRes", 0.8f);
    nolvui::NolvLookAndFeel lnf;
    juce::Component section;
    section.setLookAndFeel (&lnf);
    section.setSize (700, 110);
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff0d0202));
            nolvui::displays::paintHaloInset (g, { 8.0f, 7.0f, 684.0f, 96.0f });
        }
    } backdrop;
    backdrop.setBounds (section.getLocalBounds());
    section.addAndMakeVisible (backdrop);
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.8);
    knob.setBounds (88, 18, 74, 74);
    knob.getProperties().set (nolvui::props::panelRole, 0);   // a large panel knob
    nolvui::displays::HaloRing ring (knob, live->shared(), live->apvts());
    ring.stopTimer();
    ring.setBounds (knob.getBounds().expanded (16).getIntersection ({ 9, 8, 682, 94 }));
    section.addAndMakeVisible (ring);
    section.addAndMakeVisible (knob);
    nolvui::displays::HaloDisplay display (live->shared(), live->apvts());
    display.stopTimer();
    display.setBounds (201, 19, 444, 72);
    display.setInset ({ 8.0f - 201.0f, 7.0f - 19.0f, 684.0f, 96.0f });
    section.addAndMakeVisible (display);

    live.runFor (0.4, 40);
    display.pollAt (1000.0);
    display.pollAt (1033.0);
    ring.timerCallback();
    EXPECT_GT (live.plugin->shared().haloLevelShown.load(), 0.002f);
    editortest::writeSnapshot (displaytest::paintAt (section, 2.0f), "halo-section");
    section.setLookAndFeel (nullptr);
}
