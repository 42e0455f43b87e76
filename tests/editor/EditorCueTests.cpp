// The no-effect cues: the cue table drives a pass over the parameter states that make each knob
// inert (and the states that bring it back), then the thresholds, the SYNC pair, the wheel that
// lifts the LFO cue, the LFO value tags and the ping-pong lamp.
#include <gtest/gtest.h>

#include <map>

#include "tests/editor/EditorProbe.h"
#include "ui/toolkit/Palette.h"

using editortest::OpenEditor;
using Cue = nolvui::editor::NoEffectCues::Cue;

namespace
{
using Settings = std::vector<std::pair<const char*, float>>;

// For each cue: the settings that make its knobs inert, and those that make them live again.
struct CueStates
{
    // Plain values in the parameters' own units, applied in order through `apply`. A state lists
    // only what its cue depends on; every other parameter stays as earlier steps left it.
    Settings inert, live;
};
// The cue test looks each table row up here with `at`, which throws for a cue without an entry.
// `delayTime` and `delayDiv` need two settings to come alive, since either knob is inert both with
// the wrong SYNC position and with MIX at 0: turning SYNC off would not free TIME if an earlier
// row had left `delayMix` at 0.
const std::map<Cue, CueStates> kStates = {
    { Cue::lfo, { { { "lfoDepth", 0.0f } }, { { "lfoDepth", 0.5f } } } },
    { Cue::env, { { { "fSustain", 0.0f } }, { { "fSustain", 0.5f } } } },
    { Cue::pw1, { { { "osc1Wave", 0.0f } }, { { "osc1Wave", 4.0f } } } },
    { Cue::pw2, { { { "osc2Wave", 3.0f } }, { { "osc2Wave", 4.0f } } } },
    { Cue::unison, { { { "unisonVoices", 1.0f } }, { { "unisonVoices", 2.0f } } } },
    { Cue::delayTime, { { { "delaySync", 1.0f } }, { { "delaySync", 0.0f }, { "delayMix", 0.5f } } } },
    { Cue::delayOff, { { { "delayMix", 0.0f } }, { { "delayMix", 0.5f } } } },
    { Cue::delayDiv, { { { "delaySync", 0.0f } }, { { "delaySync", 1.0f }, { "delayMix", 0.5f } } } },
    { Cue::chorusOff, { { { "chorusMix", 0.0f } }, { { "chorusMix", 0.5f } } } },
    { Cue::distOff, { { { "distMix", 0.0f } }, { { "distMix", 0.5f } } } },
    { Cue::reverbOff, { { { "reverb", 0.0f } }, { { "reverb", 0.5f } } } },
    { Cue::compIdle, { { { "compThr", 0.0f } }, { { "compThr", -20.0f } } } },
};

// Takes the value in the parameter's own units, so -20 for `compThr` goes in as -20 and is
// normalised here. The ASSERT on an unknown id leaves only this function: the failure is recorded,
// but the calling test runs on.
void set (nolvprocessor::NolvBassSynthAudioProcessor& p, const char* id, float plain)
{
    auto* param = p.apvts().getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

// Only writes parameters. The cues follow at the next `timerCallback`, so callers must poll before
// they look at a knob.
void apply (nolvprocessor::NolvBassSynthAudioProcessor& p, const Settings& s)
{
    for (const auto& [id, v] : s)
        set (p, id, v);
}

// A knob that never got the property reads as false, the same as a live one; the end of the table
// test therefore uses `contains` to tell the two apart. The id must belong to a slider, as the
// result of the lookup is used unchecked.
bool inert (Editor& e, const char* id)
{
    return (bool) editortest::sliderFor (e, id)->getProperties()[nolvui::props::noEffect];
}

juce::String tip (Editor& e, const char* id) { return editortest::sliderFor (e, id)->getTooltip(); }
} // namespace

// Takes each row through inert, poll, check, then live, poll, check, on one plug-in and one
// editor, so both directions of the change are seen and settings carry over from row to row.
TEST (EditorCues, EachKnobOfTheTableIsCuedWhileItsSettingsMakeItInert)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;
    // A map drops a repeated key without a word, so the count also catches a cue entered twice
    // above.
    ASSERT_EQ (kStates.size(), 12u);

    for (const auto& row : nolvui::editor::NoEffectCues::kCueTable)
    {
        SCOPED_TRACE (nolvparams::idOf (row.param));
        const auto& states = kStates.at (row.cue);
        // The caption can belong to another parameter than the knob: the beat division `lfoDiv`
        // goes by the LFO RATE caption.
        auto* caption = editortest::captionFor (e, nolvparams::idOf (row.captionParam));

        apply (*plugin, states.inert);
        // The poll is called directly, so the test neither runs the message loop nor waits for a
        // timer.
        e.timerCallback();
        ASSERT_TRUE (inert (e, nolvparams::idOf (row.param)));
        // Read back from the plug-in rather than worked out from the row, because SYNC may still
        // be on from an earlier one: the live state of `delayDiv` leaves it at 1. A row with a
        // `syncText` must show that text whenever SYNC is on.
        const bool syncOn = plugin->apvts().getRawParameterValue ("delaySync")->load() > 0.5f;
        EXPECT_EQ (tip (e, nolvparams::idOf (row.param)), syncOn && row.syncText != nullptr ? row.syncText : row.text);
        if (row.dimCaption)
        {
            EXPECT_EQ (caption->findColour (juce::Label::textColourId), nolvui::kPanelCaptionDim);
        }

        apply (*plugin, states.live);
        e.timerCallback();
        EXPECT_FALSE (inert (e, nolvparams::idOf (row.param)));
        // A live main-panel knob is named by its caption again; a live effect knob says nothing.
        EXPECT_EQ (tip (e, nolvparams::idOf (row.param)), row.dimCaption ? caption->getText() : juce::String());
        if (row.dimCaption)
        {
            EXPECT_EQ (caption->findColour (juce::Label::textColourId), nolvui::kPanelCaptionInk);
        }
    }

    // Every knob of the table carries the property after the first pass, and no other knob does.
    for (const auto& ctl : nolvui::editor::ControlTable::kControlTable)
    {
        // Compared by knob parameter alone, so a control that merely lends its caption to a row
        // does not count as listed.
        const bool listed = std::any_of (std::begin (nolvui::editor::NoEffectCues::kCueTable), std::end (nolvui::editor::NoEffectCues::kCueTable),
                                         [&] (const auto& r) { return r.param == ctl.param; });
        // Presence is tested, not value: a knob brought back to life keeps the property, set to
        // false.
        EXPECT_EQ (editortest::sliderFor (e, ctl.id())->getProperties().contains (nolvui::props::noEffect), listed)
            << ctl.id();
    }
}

// Most rows come in pairs either side of a limit: a `delayMix` of 0.001 still counts as nothing,
// while 0.0011 makes the knob live. For `compThr` the live side lies below zero, so -0.01 is cued
// and -0.02 is not.
TEST (EditorCues, ThresholdsSitJustAboveZero)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;

    struct Row
    {
        // The parameter that is moved; `knob` is the one whose cue must answer, and `cued` what it
        // must then show.
        const char* id;
        float value;
        const char* knob;
        bool cued;
    };
    const Row rows[] = {
        { "lfoDepth", 0.001f, "lfoShape", true },   { "lfoDepth", 0.0011f, "lfoShape", false },
        { "compThr", -0.01f, "compAtk", true },     { "compThr", -0.02f, "compAtk", false },
        { "delayMix", 0.001f, "delayFb", true },    { "delayMix", 0.0011f, "delayFb", false },
        { "fSustain", 0.001f, "filterEnvAmt", true }, { "fSustain", 0.0011f, "filterEnvAmt", false },
        { "unisonVoices", 1.0f, "unisonDetune", true }, { "unisonVoices", 2.0f, "unisonDetune", false },
        { "osc1Wave", 4.0f, "pulseWidth", false },  { "osc1Wave", 3.0f, "pulseWidth", true },
    };
    for (const auto& r : rows)
    {
        set (*plugin, r.id, r.value);
        e.timerCallback();
        EXPECT_EQ (inert (e, r.knob), r.cued) << r.id << " = " << r.value;
    }
}

// Covers the four combinations of MIX at zero or not and SYNC on or off. Where both reasons hold
// for one knob, the SYNC sentence wins: at MIX 0 with SYNC off, DIV blames SYNC while TIME, which
// SYNC off would allow, blames MIX.
TEST (EditorCues, TimeAndDivNameWhateverMakesThemInert)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;
    const juce::String syncOnTime = "DELAY TIME has no effect while SYNC is on: DIV sets the time. Switch SYNC off.";
    const juce::String mixTime = "DELAY TIME has no effect while the delay's MIX is 0. Raise MIX.";
    const juce::String mixDiv = "DIV has no effect while the delay's MIX is 0. Raise MIX.";
    const juce::String syncOffDiv = "DIV has no effect while SYNC is off: TIME sets the time. Switch SYNC on.";

    struct Row
    {
        float mix, sync;
        bool timeCued, divCued;
        juce::String timeTip, divTip;
    };
    // An empty tip stands for a live knob, as effect knobs carry no tooltip of their own. Each row
    // sets both parameters, so the rows do not depend on their order.
    const Row rows[] = {
        { 0.0f, 1.0f, true, true, syncOnTime, mixDiv },
        { 0.0f, 0.0f, true, true, mixTime, syncOffDiv },
        { 0.5f, 1.0f, true, false, syncOnTime, {} },
        { 0.5f, 0.0f, false, true, {}, syncOffDiv },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.mix) + " " + juce::String (r.sync));
        set (*plugin, "delayMix", r.mix);
        set (*plugin, "delaySync", r.sync);
        e.timerCallback();
        EXPECT_EQ (inert (e, "delayTime"), r.timeCued);
        EXPECT_EQ (inert (e, "delayDiv"), r.divCued);
        EXPECT_EQ (tip (e, "delayTime"), r.timeTip);
        EXPECT_EQ (tip (e, "delayDiv"), r.divTip);
    }
}

// LFO DEPTH stays at 0 throughout, so only the wheel can bring the LFO in.
TEST (EditorCues, TheWheelOnLfoDepthLiftsTheLfoCueAndItsTags)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;
    set (*plugin, "lfoDepth", 0.0f);
    set (*plugin, "modwheelDest", 1.0f);   // LFO DEP

    auto tagColour = [&] (const char* id) {
        for (auto* tag : EditorProbe::panelTags (e))
            if (tag->getSlider() == editortest::sliderFor (e, id))
                return tag->findColour (juce::Label::textColourId);
        // No tag found for the slider: a transparent black comes back for the comparison to judge,
        // instead of a null tag being used.
        return juce::Colour();
    };
    // True only when all four knobs are cued; a single live one makes it false.
    auto lfoCued = [&] {
        for (const auto* id : { "lfoRate", "lfoDiv", "lfoShape", "lfoDest" })
            if (! inert (e, id))
                return false;
        return true;
    };

    // The return to 0 checks that the cue comes back once the wheel is down, not just that it can
    // be lifted.
    for (const float wheel : { 0.0f, 0.6f, 0.0f })
    {
        SCOPED_TRACE (wheel);
        // Written straight into the state the plug-in shares with the editor, so no MIDI or audio
        // block is needed to move the wheel.
        plugin->shared().modWheelShown = wheel;
        e.timerCallback();
        const bool cued = wheel == 0.0f;
        EXPECT_EQ (lfoCued(), cued);
        for (const auto* id : { "lfoShape", "lfoDest", "lfoDiv" })
            EXPECT_EQ (tagColour (id), cued ? nolvui::kEnumTagDim : nolvui::kEnumTagInk) << id;
        // A tag outside the LFO group must keep its ink in all three passes.
        EXPECT_EQ (tagColour ("satMode"), nolvui::kEnumTagInk);
        for (const auto* id : { "lfoRate", "lfoShape", "lfoDest" })
            EXPECT_EQ (editortest::captionFor (e, id)->findColour (juce::Label::textColourId),
                       cued ? nolvui::kPanelCaptionDim : nolvui::kPanelCaptionInk) << id;
        // The beat division's tooltip names the caption on screen, LFO RATE.
        EXPECT_EQ (tip (e, "lfoDiv"), cued ? "LFO RATE has no effect while LFO DEPTH is 0. Raise LFO DEPTH." : "LFO RATE");
    }

    // Another wheel destination does not bring the LFO in.
    set (*plugin, "modwheelDest", 2.0f);
    // The loop ended with the wheel at 0, so it is raised again to the position that lifted the
    // cue before; only the destination differs now.
    plugin->shared().modWheelShown = 0.6f;
    e.timerCallback();
    EXPECT_TRUE (lfoCued());
}

TEST (EditorCues, ThePingPongLampFadesWhileTheDelayIsSilent)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;
    // The argument `false` picks the ping-pong switch, as the tooltips below confirm.
    auto& pp = EditorProbe::fxSwitch (e, false);

    set (*plugin, "delayMix", 0.0f);
    e.timerCallback();
    // JUCE keeps a component's alpha in eight bits, so 0.55 reads back as 140/255, about 0.549;
    // the tolerance allows for that step. Full opacity survives exactly, hence the tighter check
    // further down.
    EXPECT_NEAR (pp.getAlpha(), 0.55f, 0.005f);
    EXPECT_EQ (pp.getTooltip(), "PING-PONG has no effect while the delay's MIX is 0. Raise MIX.");

    set (*plugin, "delayMix", 0.3f);
    e.timerCallback();
    EXPECT_FLOAT_EQ (pp.getAlpha(), 1.0f);
    EXPECT_EQ (pp.getTooltip(), "Ping-pong delay");
}
