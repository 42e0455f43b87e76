// The EQ strip: the band it opens on, band selection from keys and graph (clamped, remembered,
// re-binding the five controls), the no-effect cues over every band state, typed values (NaN and
// infinity refused), RESET as three gestures, and the EQ page against a playing processor.
#include "tests/editor/DisplayProbes.h"
#include "tests/editor/EqTestSupport.h"

#include "ui/displays/Eq8Display.h"
#include "ui/eq/EqStrip.h"
#include "ui/toolkit/NolvLookAndFeel.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/ParamAccess.h"
#include "ui/toolkit/PropertyNames.h"
#include "ui/toolkit/ValueWindow.h"

using eqtest::HostLog;
using eqtest::LiveEq;

namespace
{
// Fixture holding a playing plug-in, the EQ graph and, once make() has run, the strip bound to
// both. Until then strip is null, and litKey() and dimmed() dereference it, so they may only be
// used after make(). The gap lets a test set parameters or the remembered band first. Members are
// destroyed in reverse order, so the strip goes before the graph it hooks into, and both go before
// the plug-in whose parameters they use.
struct Strip
{
    LiveEq live;
    nolvui::displays::Eq8Display graph { live->shared(), live->apvts() };
    std::unique_ptr<nolvui::eq::EqStrip> strip;

    // Node positions depend on the graph's size, so it is set before a test asks for a node centre
    // to press on.
    Strip() { graph.setSize (752, 218); }
    // Builds the strip late, because its opening band is chosen during construction from the
    // switches and the remembered band as they stand at that moment. The reference returned is
    // valid until strip is reset or replaced.
    nolvui::eq::EqStrip& make()
    {
        strip = std::make_unique<nolvui::eq::EqStrip> (live->apvts(), live->generation(), live->uiSettings().eqBand, graph);
        return *strip;
    }
    // Folds all eight toggle states into one number, so a single comparison proves that the
    // expected key is lit and the other seven are dark. No key lit gives -1. With keys 2 and 5
    // lit, lit becomes 2 and then 99, and it stays 99 for further lit keys.
    int litKey() const
    {
        int lit = -1;
        for (int k = 0; k < 8; ++k)
            if (strip->bandButton (k).getToggleState())
                lit = lit == -1 ? k : 99;   // 99: more than one
        return lit;
    }
    // A knob without the property counts as undimmed, the same as one holding false, so the tests
    // do not depend on which of the two the strip uses.
    bool dimmed (nolvui::eq::EqStrip::Knob k) const
    {
        const auto& p = strip->knob (k).getProperties();
        return p.contains (nolvui::props::noEffect) && (bool) p[nolvui::props::noEffect];
    }
};

// Types text into a value box as a user does: double-click editor, text, focus leaves.
void typeInto (nolvui::EnumTag* box, const juce::String& text)
{
    // A failed ASSERT returns from this helper only; the calling test carries on. It still guards
    // the dereferences that follow.
    ASSERT_NE (box, nullptr);
    box->showEditor();
    ASSERT_NE (box->getCurrentTextEditor(), nullptr);
    // The false suppresses the text-change notification, so the value is taken when the editor
    // closes and not while the text is being placed.
    box->getCurrentTextEditor()->setText (text, false);
    // The argument says whether to discard the contents: false keeps the typed text and commits
    // it, while true would throw it away and test nothing.
    box->hideEditor (false);
}
} // namespace

// Each case has its own scope and a fresh Strip, so a band remembered in one cannot leak into the
// next. Bands count from 0 in code and from 1 on screen: band 1 has the key "2" and the tooltips
// of BAND 2.
TEST (EqStrip, OpensOnTheRememberedBandElseTheLowestBandSwitchedOn)
{
    {
        Strip s;   // factory defaults: band 0 off, bands 1..6 on
        auto& strip = s.make();
        EXPECT_EQ (strip.selectedBand(), 1);
        EXPECT_EQ (s.litKey(), 1) << "key \"2\"";
        // The band chosen at opening is written back to the settings as well, not only one picked
        // later by the user.
        EXPECT_EQ (s.live.plugin->uiSettings().eqBand, 1);
        EXPECT_EQ (s.graph.selection(), 1);
        EXPECT_EQ (strip.onButton().getTooltip(), "BAND 2 on / off");
        EXPECT_EQ (strip.knob (nolvui::eq::EqStrip::gainKnob).getTooltip(), "BAND 2 GAIN");
    }
    {
        Strip s;
        // The switches go off before make(), since switching them afterwards would come too late
        // to affect the opening band. The temporary String lives to the end of the statement, so
        // the raw pointer stays valid during the call.
        for (int b = 0; b < 8; ++b)
            s.live.set (("eqOn" + juce::String (b)).toRawUTF8(), 0.0f);
        EXPECT_EQ (s.make().selectedBand(), 0) << "all off, none remembered";
    }
    {
        Strip s;
        s.live.plugin->uiSettings().eqBand = 7;   // remembered from an earlier editor, although band 7 is off
        EXPECT_EQ (s.make().selectedBand(), 7);
        EXPECT_EQ (s.litKey(), 7);
    }
}

TEST (EqStrip, SelectingABandClampsRemembersAndRebindsTheFiveControls)
{
    Strip s;
    auto& strip = s.make();
    // Requests below and above 0..7 land on the nearest end: -5 gives 0 and 12 gives 7. The order
    // matters, because the last pair leaves band 3 selected for the checks after the loop.
    for (auto [asked, shown] : { std::pair { -5, 0 }, { 12, 7 }, { 3, 3 } })
    {
        strip.selectEqBand (asked);
        EXPECT_EQ (strip.selectedBand(), shown) << asked;
        EXPECT_EQ (s.litKey(), shown) << asked;
        EXPECT_EQ (s.graph.selection(), shown) << asked;
        EXPECT_EQ (s.live.plugin->uiSettings().eqBand, shown) << asked;
        EXPECT_EQ (strip.knob (nolvui::eq::EqStrip::qKnob).getProperties()[nolvui::props::paramID].toString(), "eqQ" + juce::String (shown));
        EXPECT_EQ (strip.caption (nolvui::eq::EqStrip::qKnob).getProperties()[nolvui::props::captionFor].toString(), "eqQ" + juce::String (shown));
    }

    // Band 3 (BAND 4) shown: the knobs move band 3's parameters only, and follow the host.
    strip.knob (nolvui::eq::EqStrip::gainKnob).setValue (6.0, juce::sendNotificationSync);
    EXPECT_NEAR (s.live.raw ("eqGain3"), 6.0f, 1e-4f);
    // Band 7 was shown earlier in the loop, so a binding left over from it would carry the 6 dB
    // into eqGain7.
    EXPECT_EQ (s.live.raw ("eqGain7"), 0.0f);
    // Now the opposite direction: the parameter changes first and the knob and its box have to
    // follow.
    s.live.set ("eqFreq3", 2000.0f);
    EXPECT_NEAR (strip.knob (nolvui::eq::EqStrip::freqKnob).getValue(), 2000.0, 0.01);
    EXPECT_EQ (strip.valueBox (nolvui::eq::EqStrip::freqKnob)->getText(), "2.0 kHz") << "the parameter's own text";
    EXPECT_EQ (strip.valueBox (nolvui::eq::EqStrip::gainKnob)->getText(), "+6.0 dB");
    EXPECT_EQ (strip.valueBox (nolvui::eq::EqStrip::modeKnob)->getText(), "BELL");
    strip.onButton().setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (s.live.raw ("eqOn3"), 0.0f);

    // A band key and a node pressed on the graph choose the band too.
    strip.bandButton (5).onClick();
    EXPECT_EQ (strip.selectedBand(), 5);
    // Band 3's gain is still +6 dB here while band 5's is untouched, so a reading of 0 shows that
    // the knob really changed its binding.
    EXPECT_EQ (strip.knob (nolvui::eq::EqStrip::gainKnob).getValue(), 0.0) << "now bound to eqGain5";
    s.graph.mouseDown (eqtest::mouseAt (s.graph, s.graph.nodeCentre (2)));
    s.graph.mouseUp (eqtest::mouseAt (s.graph, s.graph.nodeCentre (2)));
    EXPECT_EQ (strip.selectedBand(), 2);
    EXPECT_EQ (s.litKey(), 2);
    EXPECT_EQ (s.graph.selection(), 2);

    // The graph outlives the strip here: the hook goes with the strip.
    s.strip.reset();
    EXPECT_FALSE ((bool) s.graph.onBandSelected);
}

TEST (EqStrip, CuesDimExactlyTheControlsWithoutEffectAndSayWhy)
{
    // The four bools say which knobs are expected to be dimmed, not which ones work. The last is
    // called mode_ because mode already holds the filter type to set.
    struct Case { const char* name; bool on; int mode; bool freq, gain, q, mode_; const char* gainTip; const char* qTip; };
    const char* const off = "GAIN has no effect while BAND 3 is off. Switch it ON.";
    const char* const shelfQ = "Q has no effect on a shelf: LO SHELF and HI SHELF use a fixed slope. Set MODE to BELL, LOW PASS, HI PASS or NOTCH to use Q.";
    // Being off outranks the mode: "off in a cut" uses mode 3, yet expects all four knobs dimmed
    // and the tooltip about the switch, not the one about LOW PASS. With the band on, a shelf dims
    // only Q, a cut or notch only GAIN, and a bell nothing.
    const Case cases[] = {
        { "off", false, 0, true, true, true, true, off, "Q has no effect while BAND 3 is off. Switch it ON." },
        { "off in a cut", false, 3, true, true, true, true, off, "Q has no effect while BAND 3 is off. Switch it ON." },
        { "bell", true, 0, false, false, false, false, "BAND 3 GAIN", "BAND 3 Q" },
        { "low shelf", true, 1, false, false, true, false, "BAND 3 GAIN", shelfQ },
        { "high shelf", true, 2, false, false, true, false, "BAND 3 GAIN", shelfQ },
        { "low pass", true, 3, false, true, false, false,
          "GAIN has no effect in LOW PASS: a cut has no gain, only FREQ and Q act. Set MODE to BELL or a shelf to use GAIN.", "BAND 3 Q" },
        { "high pass", true, 4, false, true, false, false,
          "GAIN has no effect in HI PASS: a cut has no gain, only FREQ and Q act. Set MODE to BELL or a shelf to use GAIN.", "BAND 3 Q" },
        { "notch", true, 5, false, true, false, false,
          "GAIN has no effect in NOTCH: a cut has no gain, only FREQ and Q act. Set MODE to BELL or a shelf to use GAIN.", "BAND 3 Q" },
    };
    Strip s;
    auto& strip = s.make();
    strip.selectEqBand (2);
    // All rows run on one strip in sequence, so cues must also disappear again: the step from "off
    // in a cut" to "bell" has to clear all four.
    for (const auto& c : cases)
    {
        s.live.set ("eqMode2", (float) c.mode);
        s.live.set ("eqOn2", c.on ? 1.0f : 0.0f);
        strip.refresh();   // one poll
        // k is cast to Knob below, so these entries must stand in the order of that enum's values:
        // FREQ, GAIN, Q, MODE.
        const bool expected[] = { c.freq, c.gain, c.q, c.mode_ };
        for (int k = 0; k < 4; ++k)
        {
            const auto knob = (nolvui::eq::EqStrip::Knob) k;
            EXPECT_EQ (s.dimmed (knob), expected[k]) << c.name << " knob " << k;
            EXPECT_EQ (strip.caption (knob).findColour (juce::Label::textColourId), expected[k] ? nolvui::kPanelCaptionDim : nolvui::kPanelCaptionInk)
                << c.name << " caption " << k;
            EXPECT_EQ (strip.valueBox (knob)->findColour (juce::Label::textColourId), expected[k] ? nolvui::kEnumTagDim : nolvui::kEnumTagInk)
                << c.name << " box " << k;
        }
        EXPECT_EQ (strip.knob (nolvui::eq::EqStrip::gainKnob).getTooltip(), c.gainTip) << c.name;
        EXPECT_EQ (strip.knob (nolvui::eq::EqStrip::qKnob).getTooltip(), c.qTip) << c.name;
        EXPECT_EQ (strip.knob (nolvui::eq::EqStrip::freqKnob).getTooltip(),
                   c.on ? "BAND 3 FREQ" : "FREQ has no effect while BAND 3 is off. Switch it ON.") << c.name;
        EXPECT_EQ (strip.knob (nolvui::eq::EqStrip::modeKnob).getTooltip(),
                   c.on ? "BAND 3 MODE" : "MODE has no effect while BAND 3 is off. Switch it ON.") << c.name;
    }

    // The band lamps follow the switches on the same poll.
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ (strip.lamps().isBandOn (b), s.live.raw ("eqOn" + juce::String (b)) > 0.5f) << b;
}

TEST (EqStrip, TypedValuesGoToTheShownBandAndNonNumbersAreRefused)
{
    Strip s;
    auto& strip = s.make();
    strip.selectEqBand (4);   // BAND 5
    // Attached after the band is selected, so the log holds only what typing causes.
    HostLog host (*s.live);
    typeInto (strip.valueBox (nolvui::eq::EqStrip::gainKnob), "-7.5 dB");
    EXPECT_NEAR (s.live.raw ("eqGain4"), -7.5f, 1e-4f);
    EXPECT_EQ (strip.valueBox (nolvui::eq::EqStrip::gainKnob)->getText(), "-7.5 dB");
    typeInto (strip.valueBox (nolvui::eq::EqStrip::freqKnob), "2.5k");
    EXPECT_NEAR (s.live.raw ("eqFreq4"), 2500.0f, 0.1f);
    typeInto (strip.valueBox (nolvui::eq::EqStrip::qKnob), "3");
    EXPECT_NEAR (s.live.raw ("eqQ4"), 3.0f, 1e-4f);
    // Three typed values make three gestures, one each, which lets a host record every entry as a
    // separate edit.
    EXPECT_EQ (host.count ('b'), 3);
    EXPECT_TRUE (host.changesInsideGestures());

    // Text that reads as infinity or NaN, or holds no digit, sets nothing.
    host.events.clear();
    // 1e999 lies beyond the range of a double (about 1.8e308) and so reads as infinity. Each text
    // goes into two boxes, and the log must remain empty after all twelve attempts: even a gesture
    // without a change would fail.
    for (auto* text : { "1e999", "-1e999 dB", "-inf", "-nan", "x 1e999", "loud" })
    {
        typeInto (strip.valueBox (nolvui::eq::EqStrip::gainKnob), text);
        typeInto (strip.valueBox (nolvui::eq::EqStrip::freqKnob), text);
    }
    EXPECT_TRUE (host.events.empty());
    EXPECT_NEAR (s.live.raw ("eqGain4"), -7.5f, 1e-4f);
    EXPECT_NEAR (s.live.raw ("eqFreq4"), 2500.0f, 0.1f);
    EXPECT_EQ (strip.valueBox (nolvui::eq::EqStrip::gainKnob)->getText(), "-7.5 dB") << "the box shows the value again";
    EXPECT_EQ (dynamic_cast<nolvui::ValueWindow*> (strip.valueBox (nolvui::eq::EqStrip::modeKnob)), nullptr) << "MODE's tag is not editable";
}

TEST (EqStrip, ResetSetsBellAndDefaultGainAndQAsThreeGestures)
{
    Strip s;
    // Mode, gain and Q start away from the values RESET gives, so each has to move. The band is
    // off, which must neither block the reset nor be altered by it.
    s.live.setBand (3, 5, 2000.0f, 6.0f, 3.0f, false);
    auto& strip = s.make();
    strip.selectEqBand (3);
    EXPECT_EQ (strip.resetButton().getTooltip(), "Reset BAND 4: BELL, 0 dB, Q 0.7. FREQ and ON stay as they are.");
    HostLog host (*s.live);
    strip.resetButton().onClick();

    EXPECT_EQ (s.live.raw ("eqMode3"), 0.0f);
    EXPECT_EQ (s.live.raw ("eqGain3"), 0.0f);
    EXPECT_NEAR (s.live.raw ("eqQ3"), 0.7f, 1e-4f);
    EXPECT_NEAR (s.live.raw ("eqFreq3"), 2000.0f, 0.1f);
    EXPECT_EQ (s.live.raw ("eqOn3"), 0.0f);
    EXPECT_EQ (host.count ('b'), 3);
    EXPECT_EQ (host.count ('e'), 3);
    EXPECT_TRUE (host.changesInsideGestures());
    // Each gesture logs begin, change, end, so the three begin at events 0, 3 and 6. Their
    // parameter indices show the order: mode, gain, Q.
    const std::vector<int> order { host.events[0].index, host.events[3].index, host.events[6].index };
    EXPECT_EQ (order, (std::vector<int> { eqtest::indexOf (*s.live, "eqMode3"), eqtest::indexOf (*s.live, "eqGain3"),
                                          eqtest::indexOf (*s.live, "eqQ3") }));
}

TEST (EqStrip, TheEqPageAgainstAPlayingProcessor)
{
    // The lower band of the editor's canvas (y 620 .. 904) with the graph and the strip where
    // the editor places them, on the panel's backdrop colour.
    struct Page : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (nolvui::kSurface); }
    };
    // Declared before the page so that it outlives it; the page also lets go of it at the end of
    // the test.
    nolvui::NolvLookAndFeel lnf;
    Strip s;
    auto& live = s.live;
    live.setBand (0, 4, 45.0f, 0.0f, 0.9f, true);     // high pass
    live.setBand (1, 1, 120.0f, 5.0f, 0.7f, true);    // low shelf
    live.setBand (2, 0, 420.0f, -7.0f, 2.5f, true);   // bell cut
    live.setBand (3, 0, 1200.0f, 4.0f, 1.2f, true);   // bell boost
    live.setBand (4, 0, 2500.0f, 8.0f, 3.0f, false);  // off
    live.setBand (5, 5, 3800.0f, 0.0f, 6.0f, true);   // notch
    live.setBand (6, 2, 7000.0f, -4.0f, 0.7f, true);  // high shelf
    live.setBand (7, 3, 15000.0f, 0.0f, 0.7f, true);  // low pass
    live.set ("osc1Wave", 1.0f);

    Page page;
    page.setLookAndFeel (&lnf);
    constexpr int top = 620;
    // Canvas positions become page positions by subtracting top: the page is 904 - 620 = 284 px
    // high and the graph starts at 648 - 620 = 28.
    page.setSize (1080, 904 - top);
    page.addAndMakeVisible (s.graph);
    s.graph.setBounds (40, 648 - top, 752, 218);
    auto& strip = s.make();
    page.addAndMakeVisible (strip);
    strip.setBounds (nolvui::eq::EqStrip::canvasArea().translated (0, -top));
    s.graph.stopTimer();   // ticks by hand below
    strip.selectEqBand (5);

    live.run (1, 33);   // A1 held
    // Audio and analyser advance in step for 20 x 0.033 = 0.66 s, so every tick reads a ring that
    // the note has refreshed, and the band smoothers have long settled before the snapshots.
    for (int t = 0; t < 20; ++t)
    {
        live.runFor (0.033);
        s.graph.timerCallback();
    }
    // The lamps follow the switches on a poll, so one is made by hand before they are read and
    // drawn.
    strip.refresh();

    EXPECT_TRUE (strip.lamps().isBandOn (3));
    EXPECT_FALSE (strip.lamps().isBandOn (4));
    const auto img = page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);
    editortest::writeSnapshot (img, "eq-page-live");
    editortest::writeSnapshot (page.createComponentSnapshot (page.getLocalBounds(), true, 2.0f), "eq-page-live-2x");
    editortest::writeSnapshot (page.createComponentSnapshot (strip.getBounds(), true, 3.0f), "eq-strip-notch-3x");

    // The analyser shows the note's fundamental (55 Hz) and harmonics above the bottom edge.
    const int peak = (int) (std::max_element (Eq8DisplayProbe::spectrum (s.graph).begin(), Eq8DisplayProbe::spectrum (s.graph).end()) - Eq8DisplayProbe::spectrum (s.graph).begin());
    EXPECT_GT (Eq8DisplayProbe::spectrum (s.graph)[(size_t) peak], -40.0f);
    // A bin is 24000 / 1024 = 23.4 Hz wide, which puts 55 Hz near bin 2.3. The limit accepts peaks
    // up to bin 17 (398 Hz), since a harmonic may be louder than the fundamental.
    EXPECT_LT (peak * 24000.0 / 1024.0, 400.0);
    page.setLookAndFeel (nullptr);
}

// A band's parameter is band 0's of its kind and the band; a band number outside 0..7 (a stale
// or outside value) names no parameter rather than the next unit's.
TEST (EqStrip, ABandNamesItsOwnParametersAndABandOutsideTheEightNamesNone)
{
    using P = nolvparams::ParamId;
    auto plugin = editortest::makePlugin();
    auto& apvts = plugin->apvts();
    struct Case
    {
        P ofBand0;
        int band;
        const char* id;   // null: no parameter
    };
    // Bands 8 and -1 sit just outside the range at either end, and 1000 lies far beyond it.
    for (const auto& c : { Case { P::eqFreq0, 0, "eqFreq0" }, Case { P::eqGain0, 3, "eqGain3" },
                           Case { P::eqQ0, 5, "eqQ5" }, Case { P::eqMode0, 7, "eqMode7" }, Case { P::eqOn0, 7, "eqOn7" },
                           Case { P::eqOn0, 8, nullptr }, Case { P::eqMode0, 8, nullptr }, Case { P::eqFreq0, -1, nullptr },
                           Case { P::eqOn0, 1000, nullptr } })
    {
        SCOPED_TRACE (juce::String (nolvparams::idOf (c.ofBand0)) + " band " + juce::String (c.band));
        auto* param = nolvui::eqBandParameterOf (apvts, c.ofBand0, c.band);
        auto* value = nolvui::eqBandValueOf (apvts, c.ofBand0, c.band);
        if (c.id == nullptr)
        {
            EXPECT_EQ (param, nullptr);
            EXPECT_EQ (value, nullptr);
            continue;
        }
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->paramID, juce::String (c.id));
        // Compares addresses, not values: the lookup must return the very atomic the parameter
        // tree holds, as two parameters could share a value by chance.
        EXPECT_EQ (value, apvts.getRawParameterValue (c.id));
    }
}
