// The effect displays: the poll (held meters and their decay, the chorus phase and its two-cycle
// sweep, when a repaint is due), and the numbers behind each unit's picture (echo taps, reverb
// decay, distortion transfer, compressor curve, cut filters), with a few pictures checked by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EditorSupport.h"
#include "ui/fx/FxDisplay.h"
#include "ui/fx/FxDrawing.h"

namespace
{
struct DisplayFixture
{
    std::unique_ptr<nolvprocessor::NolvBassSynthAudioProcessor> proc = editortest::makePlugin();

    void meter (int unit, int index, float v) { proc->shared().fxMeters[(size_t) unit][(size_t) index].store (v); }
    void set (const char* id, float plain)
    {
        auto* p = proc->apvts().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }
};

// The number of polls after which a held value that gets no new reading reaches 0.
int pollsToSilence (nolvui::fx::FxDisplay& d, const std::function<float()>& held)
{
    for (int n = 1; n < 1000; ++n)
    {
        d.poll();
        if (held() == 0.0f)
            return n;
    }
    return -1;
}

juce::Image paint (juce::Component& c)
{
    juce::Image img (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (img);
    c.paintEntireComponent (g, true);
    return img;
}
} // namespace

TEST (FxDisplayPoll, HeldLevelsAndGainReductionDecayToSilence)
{
    DisplayFixture f;
    nolvui::fx::FxDisplay dist (f.proc->shared(), f.proc->apvts(), 2);
    f.meter (2, 0, 1.0f);
    dist.poll();
    EXPECT_EQ (dist.level (0), 1.0f);
    f.meter (2, 0, 0.0f);
    // x 0.8 per tick: 0.8^41 is still above the 0.0001 floor, 0.8^42 is not (about 1.4 s).
    EXPECT_EQ (pollsToSilence (dist, [&] { return dist.level (0); }), 42);

    // Only a higher reading replaces the held value; a falling meter decays, and may for one
    // tick show a value below the new reading (0.5 x 0.8 = 0.4 while the reading is 0.45).
    f.meter (2, 1, 0.5f);
    dist.poll();
    f.meter (2, 1, 0.45f);
    dist.poll();
    EXPECT_FLOAT_EQ (dist.level (1), 0.4f);
    dist.poll();
    EXPECT_FLOAT_EQ (dist.level (1), 0.45f);
    f.meter (2, 1, 0.1f);
    dist.poll();
    EXPECT_FLOAT_EQ (dist.level (1), 0.36f);

    nolvui::fx::FxDisplay comp (f.proc->shared(), f.proc->apvts(), 4);
    f.meter (4, 4, 10.0f);
    comp.poll();
    EXPECT_EQ (comp.heldGainReduction(), 10.0f);
    f.meter (4, 4, 0.0f);
    EXPECT_EQ (pollsToSilence (comp, [&] { return comp.heldGainReduction(); }), 77);

    // The delay takes its time unchanged.
    nolvui::fx::FxDisplay delay (f.proc->shared(), f.proc->apvts(), 0);
    f.meter (0, 4, 0.125f);
    delay.poll();
    EXPECT_EQ (delay.delayTime(), 0.125f);
}

TEST (FxDisplayPoll, ChorusPhaseWrapsIntoATwoCycleSweep)
{
    DisplayFixture f;
    nolvui::fx::FxDisplay chorus (f.proc->shared(), f.proc->apvts(), 1);
    struct Step { float phase; int cycle; float sweep; };
    // The first poll counts no wrap; 0.97 -> 0.03 is one; the next wrap returns to cycle 0.
    const Step steps[] = { { 0.9f, 0, 0.45f }, { 0.97f, 0, 0.485f }, { 0.03f, 1, 0.515f }, { 0.6f, 1, 0.8f },
                           { 0.02f, 0, 0.01f } };
    for (const auto& s : steps)
    {
        f.meter (1, 4, s.phase);
        chorus.poll();
        EXPECT_EQ (chorus.cycle(), s.cycle) << s.phase;
        EXPECT_NEAR (chorus.sweep(), s.sweep, 1.0e-6f) << s.phase;
    }

    nolvui::fx::FxDisplay fresh (f.proc->shared(), f.proc->apvts(), 1);
    f.meter (1, 4, 0.1f);
    fresh.poll();  // a low first phase is not a wrap
    EXPECT_EQ (fresh.cycle(), 0);

    // Out-of-range readings count as 0 (and 0 after 0.5 is a wrap).
    for (const float bad : { 1.0f, -0.25f, std::numeric_limits<float>::quiet_NaN() })
    {
        nolvui::fx::FxDisplay d (f.proc->shared(), f.proc->apvts(), 1);
        f.meter (1, 4, 0.5f);
        d.poll();
        f.meter (1, 4, bad);
        d.poll();
        EXPECT_EQ (d.phase(), 0.0f) << bad;
        EXPECT_EQ (d.cycle(), 1) << bad;
    }
}

TEST (FxDisplayPoll, RepaintsOnlyWhenWhatItShowsMoves)
{
    DisplayFixture f;
    nolvui::fx::FxDisplay reverb (f.proc->shared(), f.proc->apvts(), 3);
    reverb.poll();
    const auto base = reverb.repaintsRequested();
    EXPECT_EQ (base, 1);  // the first poll always paints (nothing shown yet)
    reverb.poll();
    EXPECT_EQ (reverb.repaintsRequested(), base);  // silent and unchanged: no painting

    struct Case { int index; float value; bool repaints; };
    // Levels 2 and 3 move the picture past 0.002; 0 and 1 past 0.003.
    for (const auto c : { Case { 2, 0.0019f, false }, Case { 2, 0.0021f, true }, Case { 0, 0.0029f, false }, Case { 0, 0.0031f, true } })
    {
        nolvui::fx::FxDisplay d (f.proc->shared(), f.proc->apvts(), 3);
        d.poll();
        f.meter (3, c.index, c.value);
        const auto before = d.repaintsRequested();
        d.poll();
        EXPECT_EQ (d.repaintsRequested() > before, c.repaints) << c.index << " " << c.value;
        f.meter (3, c.index, 0.0f);
    }

    // A setting of the shown unit repaints even with silent meters; another unit's does not.
    auto count = reverb.repaintsRequested();
    f.set ("reverbSize", 0.3f);
    reverb.poll();
    EXPECT_EQ (reverb.repaintsRequested(), ++count);
    f.set ("delayFb", 0.8f);
    reverb.poll();
    EXPECT_EQ (reverb.repaintsRequested(), count);

    // The chorus phase alone repaints while the chorus is on, never while it is off.
    nolvui::fx::FxDisplay chorus (f.proc->shared(), f.proc->apvts(), 1);
    f.set ("chorusOn", 1.0f);
    chorus.poll();
    count = chorus.repaintsRequested();
    f.meter (1, 4, 0.25f);
    chorus.poll();
    EXPECT_EQ (chorus.repaintsRequested(), ++count);
    f.set ("chorusOn", 0.0f);
    chorus.poll();  // the switch itself is a shown setting
    count = chorus.repaintsRequested();
    f.meter (1, 4, 0.5f);
    chorus.poll();
    EXPECT_EQ (chorus.repaintsRequested(), count);

    // Hidden and shown again: the first tick after showing repaints.
    juce::Component parent;
    parent.setBounds (0, 0, 400, 200);
    parent.addAndMakeVisible (reverb);
    reverb.setVisible (false);
    reverb.setVisible (true);
    count = reverb.repaintsRequested();
    reverb.poll();
    EXPECT_EQ (reverb.repaintsRequested(), count + 1);
    parent.removeChildComponent (&reverb);
}

TEST (FxDisplayDrawing, ShadingTextsAndCutResponse)
{
    EXPECT_EQ (nolvui::fx::brighten (nolvui::kFxTint, -0.25f).getARGB(), 0xff7d0000u);
    EXPECT_EQ (nolvui::fx::brighten (juce::Colour (0x80000000), 1.0f).getARGB(), 0x807f7f7fu);  // alpha kept
    EXPECT_EQ (nolvui::fx::traceColour (false), nolvui::fx::brighten (nolvui::kFxTint, -0.25f));

    EXPECT_EQ (nolvui::fx::freqText (999.6f), "1000");
    EXPECT_EQ (nolvui::fx::freqText (1000.0f), "1.0k");
    EXPECT_EQ (nolvui::fx::freqText (120.0f), "120");
    EXPECT_EQ (nolvui::fx::freqText (12500.0f), "12.5k");
    EXPECT_EQ (nolvui::fx::timeText (0.25f), "250 ms");
    EXPECT_EQ (nolvui::fx::timeText (1.0f), "1.00 s");
    EXPECT_EQ (nolvui::fx::timeText (0.0625f), "62 ms");  // 62.5 ties to even

    // A low cut at 1 kHz is about -68 dB at 20 Hz (the plot clamps it to -30); off is flat.
    EXPECT_NEAR (nolvui::fx::dB (nolvui::fx::cutMagnitude (20.0f, 1000.0f, true, 20000.0f, false)), -68.0f, 0.1f);
    EXPECT_EQ (nolvui::fx::cutMagnitude (20.0f, 1000.0f, false, 1000.0f, false), 1.0f);
    EXPECT_NEAR (nolvui::fx::dB (nolvui::fx::cutMagnitude (1000.0f, 1000.0f, true, 20000.0f, false)), -3.01f, 0.01f);
    EXPECT_NEAR (nolvui::fx::dB (nolvui::fx::cutMagnitude (2000.0f, 20.0f, false, 2000.0f, true)), -3.01f, 0.01f);
}

TEST (FxDisplayDrawing, DelayTapPicture)
{
    const float cw = 400, ch = 100;  // yR = 96, so taps stand on y 96 and reach 85 px up
    // Feedback 0: one tap (the second would be 0 px high).
    ASSERT_EQ (nolvui::fx::delayTaps (0.3f, 0.0f, false, cw, ch).size(), 1u);

    // 0.3 s across a 1.32 s span: taps at 0.3, 0.6, 0.9, 1.2 s, each fb times the last.
    EXPECT_FLOAT_EQ (nolvui::fx::delaySpan (0.3f), 1.32f);
    const auto taps = nolvui::fx::delayTaps (0.3f, 0.9f, false, cw, ch);
    ASSERT_EQ (taps.size(), 4u);
    const auto pw = 0.62f * cw - 28.0f;
    for (size_t i = 0; i < taps.size(); ++i)
    {
        EXPECT_NEAR (taps[i].x, 33.0f + (0.3f * (float) (i + 1)) / 1.32f * pw, 1.0e-3f);
        EXPECT_EQ (taps[i].y0, 96.0f);
        EXPECT_NEAR (taps[i].y0 - taps[i].y1, 85.0f * std::pow (0.9f, (float) i), 1.0e-3f);
    }
    // Short times widen the span to 0.6 s; long ones cut it at 2.6 s (two taps of 1 s).
    EXPECT_FLOAT_EQ (nolvui::fx::delaySpan (0.1f), 0.6f);
    EXPECT_FLOAT_EQ (nolvui::fx::delaySpan (1.0f), 2.6f);
    EXPECT_EQ (nolvui::fx::delayTaps (1.0f, 0.9f, false, cw, ch).size(), 2u);

    // Ping-pong: from the middle line the first tap rises, the second hangs down.
    const auto pp = nolvui::fx::delayTaps (0.3f, 0.9f, true, cw, ch);
    ASSERT_GE (pp.size(), 2u);
    EXPECT_FLOAT_EQ (pp[0].y0, (96.0f + 11.0f) / 2.0f);
    EXPECT_LT (pp[0].y1, pp[0].y0);
    EXPECT_GT (pp[1].y1, pp[1].y0);
}

TEST (FxDisplayDrawing, ReverbDecayPlot)
{
    EXPECT_EQ (juce::String (nolvui::fx::reverbT60 (0.75f), 1), "2.3");
    EXPECT_NEAR (nolvui::fx::reverbT60 (1.0f), 10.7f, 0.05f);
    EXPECT_FLOAT_EQ (nolvui::fx::reverbSpan (0.2f, 0.0f), 0.6f);   // short rooms: 0.6 s at least
    EXPECT_FLOAT_EQ (nolvui::fx::reverbSpan (20.0f, 0.1f), 12.0f);  // long ones: 12 s at most

    // From the pre-delay the curve jumps to full height and falls to -60 dB after the decay time.
    const float x0 = 10, pw = 300, yb = 100, ph = 80, pre = 0.1f, span = 2.0f, D = 1.0f;
    const auto yAt = [&] (const juce::Path& path, float seconds)
    {
        const auto x = x0 + seconds / span * pw;
        const juce::Line<float> probe (x, 0.0f, x, 200.0f);
        juce::Point<float> hit;
        float best = 1.0e9f;
        for (juce::PathFlatteningIterator it (path); it.next();)
            if (juce::Line<float> (it.x1, it.y1, it.x2, it.y2).intersects (probe, hit))
                best = juce::jmin (best, hit.y);
        return best;
    };
    const auto path = nolvui::fx::decayPath (x0, pw, yb, ph, pre, span, D);
    EXPECT_NEAR (yAt (path, 0.05f), yb, 0.01f);                          // silence during the pre-delay
    EXPECT_NEAR (yAt (path, pre + 0.0001f), yb - ph, 0.1f);              // full height at its end
    EXPECT_NEAR (yAt (path, pre + D), yb - ph * std::exp (-6.9f), 0.3f); // -60 dB after D

    // The damped curve: damping 0 is the main curve itself, damping 1 falls in a quarter of the time.
    const auto damped = [&] (float damping) { return nolvui::fx::decayPath (x0, pw, yb, ph, pre, span, D * (1.0f - 0.75f * damping)); };
    EXPECT_EQ (damped (0.0f).toString(), path.toString());
    EXPECT_NEAR (yAt (damped (1.0f), pre + 0.25f * D), yb - ph * std::exp (-6.9f), 0.3f);
    EXPECT_GT (yAt (damped (1.0f), pre + 0.2f * D), yAt (path, pre + 0.2f * D) + 10.0f);  // lower: quieter
}

TEST (FxDisplayDrawing, DistortionAndCompressorCurves)
{
    // Drive 0 (gain 1): the ends reach tanh(1) = 0.76 of the half height; drive 1 is within half
    // a percent of full from t = 0.3 outwards.
    EXPECT_NEAR (nolvui::fx::distortionOut (1.0f, 0.0f), 0.7616f, 1.0e-4f);
    EXPECT_NEAR (nolvui::fx::distortionOut (-1.0f, 0.0f), -0.7616f, 1.0e-4f);
    for (float t = 0.3f; t <= 1.0f; t += 0.05f)
        EXPECT_GT (nolvui::fx::distortionOut (t, 1.0f), 0.995f) << t;

    struct Case { float in, thr, ratio, makeup, mix, out; };
    const Case cases[] = {
        { -30, -20, 1, 0, 1, -30 },      // ratio 1: on the diagonal
        { -20, -20, 4, 0, 1, -20 },      // the knee at the threshold
        { 0, -20, 4, 0, 1, -15 },        // -20 + 20 / 4
        { 0, -20, 4, 18, 1, 3 },         // makeup lifts the end past the top (clipped when drawn)
        { -10, -40, 20, 18, 0, -10 },    // mix 0: the dry diagonal whatever the settings
        { -50, -40, 1, 0, 0.5f, -50 },   // equal wet and dry add back to the input
    };
    for (const auto& c : cases)
        EXPECT_NEAR (nolvui::fx::compressorOutDb (c.in, c.thr, c.ratio, c.makeup, c.mix), c.out, 1.0e-3f)
            << c.in << " " << c.thr << " " << c.ratio << " " << c.makeup << " " << c.mix;
    // A half mix of a strongly compressed signal lies between the wet and dry levels.
    const auto half = nolvui::fx::compressorOutDb (0, -40, 20, 0, 0.5f);
    EXPECT_LT (half, 0.0f);
    EXPECT_GT (half, nolvui::fx::compressorOutDb (0, -40, 20, 0, 1.0f));
}

TEST (FxDisplayDrawing, MeterBarsFollowTheirLevels)
{
    // The bar's rows in a 12 x 111 meter: a 100-px well, 1 px gap, 10 px label row.
    const auto barRows = [] (float valueDb, float floorDb, bool fromTop)
    {
        juce::Image img (juce::Image::ARGB, 12, 111, true);
        juce::Graphics g (img);
        nolvui::fx::drawMeter (g, { 0, 0, 12, 111 }, valueDb, floorDb, "", juce::Colours::white, fromTop);
        int rows = 0;
        for (int y = 0; y < 100; ++y)
            rows += img.getPixelAt (6, y).getBrightness() > 0.5f ? 1 : 0;
        return rows;
    };
    EXPECT_EQ (barRows (-48.0f, -48.0f, false), 0);     // at the floor: only the well
    EXPECT_EQ (barRows (-60.0f, -48.0f, false), 0);
    EXPECT_NEAR (barRows (0.0f, -48.0f, false), 100, 1);
    EXPECT_NEAR (barRows (6.0f, -48.0f, false), 100, 1);
    // Gain reduction hangs from the top: full with none, half at 12 dB, none at 30 dB.
    EXPECT_NEAR (barRows (-0.0f, -24.0f, true), 100, 1);
    EXPECT_NEAR (barRows (-12.0f, -24.0f, true), 50, 1);
    EXPECT_EQ (barRows (-30.0f, -24.0f, true), 0);
}

TEST (FxDisplayDrawing, DotsOnlyForASignalOnAUnitThatIsOn)
{
    DisplayFixture f;
    for (const int unit : { 2, 4 })
    {
        nolvui::fx::FxDisplay d (f.proc->shared(), f.proc->apvts(), unit);
        d.setBounds (0, 0, 384, 115);
        const auto ampers = [&]
        {
            d.poll();
            const auto img = paint (d);
            int n = 0;
            // Opaque amber pixels inside the plot (left of the meter column).
            for (int y = 8; y < 100; ++y)
                for (int x = 9; x < 384 - 100; ++x)
                {
                    const auto c = img.getPixelAt (x, y);
                    n += (c.getRed() > 200 && c.getGreen() > 130 && c.getGreen() < 190 && c.getBlue() < 110) ? 1 : 0;
                }
            return n;
        };
        f.set (unit == 2 ? "distOn" : "compOn", 1.0f);
        f.meter (unit, 0, 0.0005f);   // silent input: no dot
        f.meter (unit, 1, 0.0005f);
        EXPECT_EQ (ampers(), 0) << unit;
        f.meter (unit, 0, 0.5f);
        f.meter (unit, 1, 0.4f);
        EXPECT_GT (ampers(), 5) << unit;
        f.set (unit == 2 ? "distOn" : "compOn", 0.0f);
        EXPECT_EQ (ampers(), 0) << unit;
    }
}
