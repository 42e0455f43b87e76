// The EQ graph: node geometry and hit test, the summed response against the coefficients the
// render thread publishes, the analyser on a pure tone (one peak, no floor from the ring's
// splice), its release and reset, and an unprepared processor (sample rate 0).
#include "tests/editor/DisplayProbes.h"
#include "tests/editor/EqTestSupport.h"

#include <algorithm>
#include <complex>

#include "ui/displays/Eq8Display.h"

using eqtest::LiveEq;

namespace
{
constexpr int kW = 752, kH = 218;   // the size the editor gives the graph

// A graph at the editor's size with its analyser driven by hand.
struct Graph
{
    LiveEq live;
    nolvui::displays::Eq8Display graph { live->shared(), live->apvts() };
    Graph() { graph.setSize (kW, kH); }
};

// The sum over switched-on bands of 20 log10 |H(e^jw)|, straight from the published biquads.
double publishedResponseDb (nolvprocessor::NolvBassSynthAudioProcessor& p, double hz, double sr)
{
    const std::complex<double> z1 = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / sr);
    double sum = 0.0;
    for (int b = 0; b < 8; ++b)
    {
        if (p.apvts().getRawParameterValue ("eqOn" + juce::String (b))->load() <= 0.5f)
            continue;
        const auto k = p.shared().eqBands[(size_t) b].load();
        const auto num = (double) k[0] + (double) k[1] * z1 + (double) k[2] * z1 * z1;
        const auto den = 1.0 + (double) k[3] * z1 + (double) k[4] * z1 * z1;
        sum += 20.0 * std::log10 (std::abs (num) / std::abs (den));
    }
    return sum;
}

// Fills the scope ring with a continuous tone in time order from the write position w (so the
// newest sample sits just before w), as the render thread leaves it.
void toneInRing (nolvprocessor::NolvBassSynthAudioProcessor& p, double hz, double sr, float amplitude, int w)
{
    for (int i = 0; i < nolvprocessor::EngineShared::kScopeSize; ++i)
        p.shared().scopeRing[(size_t) ((w + i) & 2047)].store (
            amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sr + 0.3));
    p.shared().scopeWrite.store (w);
}

int peakBin (const std::vector<float>& s) { return (int) (std::max_element (s.begin(), s.end()) - s.begin()); }
} // namespace

TEST (EqGraph, NodeCentresStayClearOfTheLabelStrips)
{
    const auto x1k = std::log (50.0f) / std::log (1000.0f) * (float) kW;
    struct Case { const char* name; float hz, db, W, H; juce::Point<float> centre; };
    const Case cases[] = {
        { "below 20 Hz sits at x 11", 10.0f, 0.0f, kW, kH, { 11.0f, 109.0f } },
        { "above 20 kHz is 20 kHz, kept 40 px from the right", 25000.0f, 0.0f, kW, kH, { kW - 40.0f, 109.0f } },
        { "+24 dB at y 11, not the top edge", 1000.0f, 24.0f, kW, kH, { x1k, 11.0f } },
        { "-24 dB at H - 23", 1000.0f, -24.0f, kW, kH, { x1k, kH - 23.0f } },
        { "+12 dB a quarter down", 1000.0f, 12.0f, kW, kH, { x1k, kH / 4.0f } },
        { "a tiny graph pins both at 11", 20000.0f, -24.0f, 30.0f, 20.0f, { 11.0f, 11.0f } },
    };
    for (const auto& c : cases)
    {
        const auto p = nolvui::displays::Eq8Display::nodeCentreFor (c.hz, c.db, c.W, c.H);
        EXPECT_NEAR (p.x, c.centre.x, 1e-3f) << c.name;
        EXPECT_NEAR (p.y, c.centre.y, 1e-3f) << c.name;
    }
}

TEST (EqGraph, HitTestIsStrictlyInside14PxAndTheLowerBandWins)
{
    Graph g;
    auto& live = g.live;
    live.setBand (4, 0, 3000.0f, 12.0f, 0.7f, true);
    live.setBand (5, 0, 3000.0f, 12.0f, 0.7f, false);   // off nodes are handles too
    const auto c = g.graph.nodeCentre (4);

    EXPECT_EQ (g.graph.hitTestNode (c.x, c.y), 4) << "two nodes on one spot: the lower band";
    EXPECT_EQ (g.graph.hitTestNode (c.x + 13.9f, c.y), 4);
    EXPECT_EQ (g.graph.hitTestNode (c.x + 14.0f, c.y), -1) << "exactly 14 px misses";
    EXPECT_EQ (g.graph.hitTestNode (c.x, c.y - 14.0f), -1);

    live.setBand (4, 0, 300.0f, 0.0f, 0.7f, true);
    EXPECT_EQ (g.graph.hitTestNode (c.x, c.y), 5) << "band 4 moved away";
    EXPECT_EQ (g.graph.hitTestNode (5.0f, 200.0f), -1);

    for (int m = 0; m < 6; ++m)
    {
        live.set ("eqMode2", (float) m);
        EXPECT_EQ (g.graph.bandIsCut (2), m >= 3) << "mode " << m;
    }
}

TEST (EqGraph, SummedResponseMatchesThePublishedCoefficients)
{
    Graph g;
    auto& live = g.live;
    live.setBand (0, 4, 60.0f, 0.0f, 0.7f, true);      // high pass
    live.setBand (1, 1, 150.0f, 4.0f, 0.7f, true);     // low shelf +4
    live.setBand (3, 0, 1000.0f, 6.0f, 2.0f, true);    // bell +6 at 1 kHz
    live.setBand (4, 0, 2500.0f, -9.0f, 1.0f, false);  // off: adds nothing
    live.setBand (5, 5, 4000.0f, 0.0f, 4.0f, true);    // notch
    live.setBand (6, 2, 9000.0f, -3.0f, 0.7f, true);   // high shelf -3
    live.setBand (7, 3, 16000.0f, 0.0f, 0.7f, true);   // low pass
    live.runFor (0.4);   // the band smoothers (50 ms) settle; coefficients publish every block

    const auto mask = g.graph.bandsOnMask();
    EXPECT_EQ (mask, 0xefu);
    for (double hz : { 25.0, 60.0, 150.0, 400.0, 1000.0, 2500.0, 4000.0, 9000.0, 15000.0, 19000.0 })
        EXPECT_NEAR (g.graph.responseDb ((float) hz, mask), publishedResponseDb (*live, hz, LiveEq::kRate), 2e-3) << hz;

    // What the musician set shows where it was set: +6 dB at 1 kHz (the neighbours add a little).
    EXPECT_NEAR (g.graph.responseDb (1000.0f, 1u << 3), 6.0f, 0.05f);
    EXPECT_LT (g.graph.responseDb (4000.0f, 1u << 5), -30.0f) << "the notch";
    EXPECT_NEAR (g.graph.responseDb (1000.0f, 0u), 0.0f, 0.0f) << "all bands off: flat";

    // The curve is drawn there: bright at the response's row in the 700 Hz column (clear of the
    // nodes), dark 20 px off. The graph was never shown: no analyser frame lies under the curve.
    for (auto v : Eq8DisplayProbe::spectrum (g.graph))
        ASSERT_EQ (v, nolvui::displays::Eq8Display::kFloorDb);
    const auto img = displaytest::paintAt (g.graph);
    const int x = (int) (nolvui::displays::Eq8Display::freqPosition (700.0f) * kW);
    const auto y = nolvui::displays::Eq8Display::gainY (g.graph.responseDb (nolvui::displays::Eq8Display::freqAt ((float) x, kW), mask), kH);
    EXPECT_GT (img.getPixelAt (x, juce::roundToInt (y)).getGreen(), 0x90) << "curve at y " << y;
    EXPECT_LT (img.getPixelAt (x, juce::roundToInt (y) + 20).getGreen(), 0x40);
}

TEST (EqGraph, AToneAt1kHzShowsOnePeakAndNoBroadbandFloor)
{
    Graph g;
    auto& graph = g.graph;
    // 1 kHz at 48 kHz: 42.67 periods in the ring, so the ring read in array order would hold a
    // jump where the newest sample meets the oldest. Written from position 777 like a live ring.
    toneInRing (*g.live, 1000.0, LiveEq::kRate, 0.5f, 777);
    graph.timerCallback();

    const auto& s = Eq8DisplayProbe::spectrum (graph);
    const int peak = peakBin (s);
    EXPECT_NEAR (peak, 1000.0 / 24000.0 * 1024.0, 1.0);
    EXPECT_NEAR (s[(size_t) peak], 20.0f * std::log10 (0.25f), 1.5f) << "a 0.5 sine: half its amplitude per side";

    int peaksAbove60 = 0, loudFarBins = 0;
    for (int k = 1; k + 1 < nolvui::displays::Eq8Display::kBins; ++k)
    {
        if (s[(size_t) k] > -60.0f && s[(size_t) k] >= s[(size_t) k - 1] && s[(size_t) k] > s[(size_t) k + 1])
            ++peaksAbove60;
        if (std::abs (k - peak) > 20 && s[(size_t) k] > -80.0f)   // -80 dB is the picture's bottom edge
            ++loudFarBins;
    }
    EXPECT_EQ (peaksAbove60, 1);
    EXPECT_EQ (loudFarBins, 0) << "bins far from the tone must sit below the drawn floor";

    // The picture: fill in the 1 kHz column, none at 100 Hz or 10 kHz.
    const auto withTone = displaytest::paintAt (graph);
    editortest::writeSnapshot (withTone, "eq-graph-tone-1k");
    graph.setVisible (true);   // shown again: the analyser starts from its floor
    graph.setVisible (false);
    const auto silent = displaytest::paintAt (graph);
    const auto columnDiffers = [&] (float hz)
    {
        const int x = (int) (nolvui::displays::Eq8Display::freqPosition (hz) * kW) + 2;
        for (int y = 12; y < kH - 14; ++y)
            if (withTone.getPixelAt (x, y) != silent.getPixelAt (x, y))
                return true;
        return false;
    };
    EXPECT_TRUE (columnDiffers (1000.0f));
    EXPECT_FALSE (columnDiffers (100.0f));
    EXPECT_FALSE (columnDiffers (10000.0f));
}

TEST (EqGraph, AnalyserFallsOneAndAHalfDecibelsPerTickAndResetsWhenShownAgain)
{
    Graph g;
    auto& graph = g.graph;
    toneInRing (*g.live, 1000.0, LiveEq::kRate, 0.5f, 5);
    graph.timerCallback();
    const int peak = peakBin (Eq8DisplayProbe::spectrum (graph));
    const auto top = Eq8DisplayProbe::spectrum (graph)[(size_t) peak];

    for (auto& v : g.live.plugin->shared().scopeRing)
        v.store (0.0f);
    graph.timerCallback();
    EXPECT_FLOAT_EQ (Eq8DisplayProbe::spectrum (graph)[(size_t) peak], top - 1.5f) << "silence: m = 0 reads as the floor";
    for (int t = 0; t < 60; ++t)
        graph.timerCallback();
    for (auto v : Eq8DisplayProbe::spectrum (graph))
        ASSERT_EQ (v, nolvui::displays::Eq8Display::kFloorDb);

    // Samples that are not numbers (a fault upstream) never stick in the display.
    toneInRing (*g.live, 1000.0, LiveEq::kRate, 0.5f, 5);
    g.live.plugin->shared().scopeRing[100].store (std::numeric_limits<float>::infinity());
    g.live.plugin->shared().scopeRing[200].store (std::numeric_limits<float>::quiet_NaN());
    graph.timerCallback();
    for (auto v : Eq8DisplayProbe::spectrum (graph))
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_GT (Eq8DisplayProbe::spectrum (graph)[(size_t) peak], -20.0f);

    graph.setVisible (true);
    EXPECT_TRUE (graph.isTimerRunning());
    for (auto v : Eq8DisplayProbe::spectrum (graph))
        ASSERT_EQ (v, nolvui::displays::Eq8Display::kFloorDb) << "shown again: no old spectrum";
    graph.setVisible (false);
    EXPECT_FALSE (graph.isTimerRunning());
}

TEST (EqGraph, AnUnpreparedProcessorDrawsAFlatCurveAndNoSpectrum)
{
    auto plugin = editortest::makePlugin();   // no sample rate yet: getSampleRate() is 0
    ASSERT_EQ (plugin->getSampleRate(), 0.0);
    nolvui::displays::Eq8Display graph (plugin->shared(), plugin->apvts());
    graph.setSize (kW, kH);

    EXPECT_EQ (graph.responseDb (1000.0f, 0xffu), 0.0f);
    EXPECT_EQ (nolvui::displays::Eq8Display::binForColumn (300.0f, kW, 0.0), -1);
    EXPECT_EQ (nolvui::displays::Eq8Display::binForColumn (300.0f, kW, 48000.0), (int) (nolvui::displays::Eq8Display::freqAt (300.0f, kW) / 24000.0f * 1024.0f));
    EXPECT_EQ (nolvui::displays::Eq8Display::binForColumn ((float) kW, kW, 1e-30), nolvui::displays::Eq8Display::kBins - 1) << "huge bins are clamped, not cast";

    const auto floor = displaytest::paintAt (graph);
    // Loud everywhere (full-scale noise in the ring), but no bins to show.
    juce::Random noise (11);
    for (auto& v : plugin->shared().scopeRing)
        v.store (noise.nextFloat() * 2.0f - 1.0f);
    graph.timerCallback();
    const auto& loudSpectrum = Eq8DisplayProbe::spectrum (graph);
    ASSERT_GT (std::count_if (loudSpectrum.begin(), loudSpectrum.end(), [] (float db) { return db > -60.0f; }), nolvui::displays::Eq8Display::kBins / 2);
    const auto loud = displaytest::paintAt (graph);
    EXPECT_TRUE (displaytest::samePixels (floor, loud));
    const auto zeroRow = (int) nolvui::displays::Eq8Display::gainY (0.0f, kH);
    for (int x : { 5, 200, 600 })
        EXPECT_GT (floor.getPixelAt (x, zeroRow).getGreen(), 0x90) << "flat 0 dB curve at column " << x;
}
