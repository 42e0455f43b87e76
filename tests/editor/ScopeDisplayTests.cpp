// The oscilloscope: the trigger search, the copy of the newest samples out of the ring, the
// trace's geometry in pixels, and the picture of a live held note.
#include "tests/editor/DisplaySupport.h"

#include <cmath>

#include "tests/editor/DisplayProbes.h"
#include "ui/displays/ScopeDisplay.h"

using displaytest::LivePlugin;

namespace
{
const juce::Colour kTrace (0xffac4137);

// The 1.4 px core covers the two pixel rows round its centre line most of the way: strong red
// there, only the faint glow passes and the glass elsewhere.
bool onTrace (const juce::Image& img, int x, int y) { return img.getPixelAt (x, y).getRed() >= 0x80; }

// Every sample of the render thread's ring at one value, and the scope's tick that copies it.
void showLevel (nolvui::displays::ScopeDisplay& scope, nolvprocessor::EngineShared& shared, float level)
{
    for (auto& s : shared.scopeRing)
        s.store (level);
    scope.timerCallback();
}

nolvui::displays::ScopeDisplay::View sine (double period, double phase, float amplitude = 0.3f)
{
    nolvui::displays::ScopeDisplay::View v {};
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * ((double) k + phase) / period);
    return v;
}
} // namespace

TEST (Scope, TriggerIsTheFirstRisingCrossingAmongTheFirst225Samples)
{
    struct Case { const char* name; nolvui::displays::ScopeDisplay::View view; int trigger; };
    std::vector<Case> cases;
    cases.push_back ({ "silence: 0 is not below 0", {}, 0 });
    // A sine whose first negative-to-non-negative step is between samples 40 and 41.
    cases.push_back ({ "sine", sine (100.0, -40.5), 41 });
    {
        nolvui::displays::ScopeDisplay::View v {};
        v.fill (-0.2f);
        v[225] = 0.2f;   // the first crossing lies past the search
        v[300] = 0.2f;
        cases.push_back ({ "crossing after 224", v, 0 });
        v[224] = 0.0f;   // an exact zero after a negative sample counts
        cases.push_back ({ "crossing onto zero at 224", v, 224 });
        v[0] = -0.1f;
        v[1] = 0.1f;
        cases.push_back ({ "crossing at 1", v, 1 });
    }
    {
        nolvui::displays::ScopeDisplay::View v {};
        v.fill (0.2f);   // only falling: none
        v[50] = -0.2f;
        cases.push_back ({ "falling only then rising", v, 51 });
    }
    for (const auto& c : cases)
        EXPECT_EQ (nolvui::displays::ScopeDisplay::triggerIndex (c.view), c.trigger) << c.name;
}

TEST (Scope, CopiesTheNewest900SamplesAcrossTheRingsWrap)
{
    auto plugin = editortest::makePlugin();
    nolvui::displays::ScopeDisplay scope (plugin->shared());
    scope.stopTimer();
    auto& view = ScopeDisplayProbe::view (scope);
    auto& shared = plugin->shared();
    for (int i = 0; i < nolvprocessor::EngineShared::kScopeSize; ++i)
        shared.scopeRing[(size_t) i].store ((float) i);
    for (int w : { 100, 900, 2047, 0 })
    {
        shared.scopeWrite.store (w);
        scope.timerCallback();
        EXPECT_EQ (view[899], (float) ((w + 2047) % 2048)) << w;     // the newest: just before w
        EXPECT_EQ (view[0], (float) ((w - 900 + 2048) % 2048)) << w;
        for (int k = 1; k < 900; ++k)
            ASSERT_EQ ((int) view[(size_t) k], ((int) view[(size_t) k - 1] + 1) % 2048) << w << " " << k;
    }
}

TEST (Scope, TracePixelsSitOnTheCentreLineAndStopAtTheLimits)
{
    auto plugin = editortest::makePlugin();
    nolvui::displays::ScopeDisplay scope (plugin->shared());
    scope.stopTimer();
    scope.setSize (200, 100);   // screen 192 x 92: centre y 50, amplitude 40, x span 180 from x = 10

    // Silence: a flat line through the vertical centre, from x = 10 to 190.
    auto img = displaytest::paintAt (scope);
    for (int x : { 12, 100, 188 })
    {
        EXPECT_TRUE (onTrace (img, x, 49) && onTrace (img, x, 50)) << x;
        EXPECT_FALSE (onTrace (img, x, 47) || onTrace (img, x, 52)) << x;
    }
    EXPECT_FALSE (onTrace (img, 5, 50));   // the trace begins at x = 10

    // Samples of 0.6 and -0.6 are clamped to 6 px inside the screen: y 10 and 90.
    showLevel (scope, plugin->shared(), 0.6f);
    img = displaytest::paintAt (scope);
    EXPECT_TRUE (onTrace (img, 100, 9) && onTrace (img, 100, 10));
    EXPECT_FALSE (onTrace (img, 100, 7));
    showLevel (scope, plugin->shared(), -0.6f);
    img = displaytest::paintAt (scope);
    EXPECT_TRUE (onTrace (img, 100, 89) && onTrace (img, 100, 90));
    EXPECT_FALSE (onTrace (img, 100, 92));

    // The path: n + 1 points from the trigger on, stretched across the same span.
    for (double phase : { -40.5, -200.5, 0.0 })
    {
        const auto v = sine (230.0, phase);
        const auto t = nolvui::displays::ScopeDisplay::triggerIndex (v);
        const auto path = nolvui::displays::ScopeDisplay::tracePath (v, 200, 100);
        std::vector<juce::Point<float>> pts;
        for (juce::Path::Iterator it (path); it.next();)
            pts.push_back ({ it.x1, it.y1 });
        ASSERT_EQ ((int) pts.size(), 900 - t) << phase;
        EXPECT_FLOAT_EQ (pts.front().x, 10.0f);
        EXPECT_FLOAT_EQ (pts.back().x, 190.0f);
        EXPECT_NEAR (pts.front().y, 50.0f - 2.2f * 40.0f * v[(size_t) t], 1e-3);
    }

    // A sample that is not a number draws on the centre line instead of breaking the path.
    nolvui::displays::ScopeDisplay::View withNaN {};
    withNaN[500] = std::numeric_limits<float>::quiet_NaN();
    const auto flat = nolvui::displays::ScopeDisplay::tracePath (withNaN, 200, 100);   // the iterator holds a reference
    for (juce::Path::Iterator it (flat); it.next();)
        ASSERT_EQ (it.y1, 50.0f);

    // Screens too small for a grid or a trace still paint.
    for (const auto& [w, h] : { std::pair<int, int> { 8, 8 }, { 14, 40 }, { 40, 14 }, { 0, 0 } })
    {
        scope.setSize (w, h);
        EXPECT_NO_THROW (displaytest::paintAt (scope));
    }
}

TEST (Scope, AHeldNoteStandsStillOnARisingCrossing)
{
    LivePlugin live;
    nolvui::displays::ScopeDisplay scope (live->shared());
    scope.stopTimer();
    auto& view = ScopeDisplayProbe::view (scope);
    scope.setSize (340, 130);   // where the editor places it
    live.runFor (0.3, 48);      // C3, a period of about 367 samples at 48 kHz

    std::vector<juce::Image> frames;
    for (int frame = 0; frame < 2; ++frame)
    {
        live.run (3);
        scope.timerCallback();
        const auto t = nolvui::displays::ScopeDisplay::triggerIndex (view);
        ASSERT_GT (t, 0) << frame;
        EXPECT_LT (view[(size_t) t - 1], 0.0f);
        EXPECT_GE (view[(size_t) t], 0.0f);
        float peak = 0.0f;
        for (auto s : view)
            peak = juce::jmax (peak, std::abs (s));
        EXPECT_GT (peak, 0.05f);   // a note, not silence
        frames.push_back (displaytest::paintAt (scope, 2.0f));
    }
    editortest::writeSnapshot (frames[0], "scope-held-note");
    // The trace starts at the left edge on the centre line in both frames.
    for (const auto& f : frames)
        EXPECT_TRUE (onTrace (f, 20, 129) || onTrace (f, 20, 130));
}
