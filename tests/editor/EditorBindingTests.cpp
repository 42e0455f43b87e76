// Every knob, fader and toggle of the editor bound to its own parameter: moving the parameter
// moves the control and moving the control moves the parameter; knobs speak the panel's value
// text; double-click (or Alt-click) returns a control to its parameter's default.
#include <functional>
#include <thread>

#include "tests/editor/EditorProbe.h"
#include "ui/fx/FxPage.h"

using editortest::OpenEditor;

namespace
{
juce::MouseEvent mouseEventOn (juce::Component& c, juce::ModifierKeys mods, int clicks)
{
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, centre, now,
                             clicks, false);
}

// A click as the button's own click callback delivers it (toggling and notifying listeners).
void click (juce::Button& b)
{
    b.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

bool isEffectRow (int row) { return row >= 40 && row <= 68; }

float plainValue (juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getValue()); }
} // namespace

TEST (EditorBinding, EveryKnobAndFaderIsBoundToItsOwnParameterBothWays)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& apvts = plugin->apvts();

    for (int row = 1; row <= nolvui::editor::ControlTable::kNumControls; ++row)
    {
        const auto& ctl = nolvui::editor::ControlTable::kControlTable[row - 1];
        SCOPED_TRACE (juce::String ("row ") + juce::String (row) + " " + ctl.id());
        auto* slider = editortest::sliderFor (*editor, ctl.id());
        ASSERT_NE (slider, nullptr);
        auto* param = apvts.getParameter (ctl.id());
        ASSERT_NE (param, nullptr);

        // Kind, caption and flags as the table gives them.
        EXPECT_EQ (dynamic_cast<nolvui::fx::FxKnob*> (slider) != nullptr, isEffectRow (row));
        EXPECT_EQ (slider->getSliderStyle(), ctl.fader ? juce::Slider::LinearVertical
                                                         : juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox);
        auto* caption = editortest::captionFor (*editor, ctl.id());
        ASSERT_NE (caption, nullptr);
        EXPECT_EQ (caption->getText(), ctl.caption);
        EXPECT_EQ (caption->getMinimumHorizontalScale(), 1.0f);
        if (! ctl.fader)
        {
            EXPECT_EQ ((bool) slider->getProperties()[nolvui::props::lfo], ctl.lfo);
        }
        // Effect knobs lose the caption tooltip (their faceplates carry the names); a knob that
        // is inert right now explains why instead (the cue tests look at those sentences).
        if (! (bool) slider->getProperties()[nolvui::props::noEffect])
        {
            EXPECT_EQ (slider->getTooltip(), isEffectRow (row) ? juce::String() : juce::String (ctl.caption));
        }

        // The parameter moves the control...
        for (const float target : { 0.0f, 1.0f, 0.37f })
        {
            param->setValueNotifyingHost (target);
            EXPECT_NEAR (slider->getValue(), plainValue (*param), 1.0e-3 * (1.0 + std::abs (plainValue (*param))));
        }
        // ... and the control moves the parameter.
        const auto range = apvts.getParameterRange (ctl.id());
        const auto wanted = (double) range.snapToLegalValue (range.convertFrom0to1 (0.81f));
        slider->setValue (wanted, juce::sendNotificationSync);
        EXPECT_NEAR (plainValue (*param), wanted, 1.0e-3 * (1.0 + std::abs (wanted)));

        // Bubbles and tags speak the panel's words, not the parameter's.
        const auto v = slider->getValue();
        EXPECT_EQ (slider->getTextFromValue (v), ctl.fader ? nolvui::editor::ControlText::faderText (ctl.fmt, v) : nolvui::editor::ControlText::knobText (ctl.fmt, v));
    }
    EXPECT_EQ (EditorProbe::formatterCount (*editor), (size_t) nolvui::editor::ControlTable::kNumControls);
    EXPECT_EQ (EditorProbe::firstFormatted (*editor), editortest::sliderFor (*editor, "osc1Wave"));
    EXPECT_EQ (EditorProbe::lastFormatted (*editor), editortest::sliderFor (*editor, "pan"));
}

TEST (EditorBinding, EveryToggleFollowsItsParameterAndAClickSetsIt)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;
    auto byParamProperty = [&] (const char* id) {
        return dynamic_cast<juce::Button*> (editortest::findComponent (e, [&] (juce::Component& c) {
            return dynamic_cast<juce::Button*> (&c) != nullptr && c.getProperties()[nolvui::props::paramID].toString() == id;
        }));
    };
    auto byTooltip = [&] (const char* tip) {
        return dynamic_cast<juce::Button*> (editortest::findComponent (e, [&] (juce::Component& c) {
            auto* b = dynamic_cast<juce::Button*> (&c);
            return b != nullptr && b->getTooltip() == tip;
        }));
    };
    const std::pair<juce::Button*, const char*> toggles[] = {
        { byParamProperty ("haloOn"), "haloOn" },
        { byParamProperty ("haloModLfo"), "haloModLfo" },
        { byParamProperty ("haloModFilter"), "haloModFilter" },
        { byParamProperty ("haloModEnv"), "haloModEnv" },
        { editortest::buttonWithText (e, "PP"), "delayPingPong" },
        { editortest::buttonWithText (e, "SYNC"), "delaySync" },
        { byTooltip ("Enable the clip sequencer"), "clipOn" },
        { editortest::buttonWithText (e, "SUB"), "subOn" },
        { &EditorProbe::fxLamp (e, 0), "delayOn" },
        { &EditorProbe::fxLamp (e, 1), "chorusOn" },
        { &EditorProbe::fxLamp (e, 2), "distOn" },
        { &EditorProbe::fxLamp (e, 3), "reverbOn" },
        { &EditorProbe::fxLamp (e, 4), "compOn" },
    };
    for (const auto& [button, id] : toggles)
    {
        SCOPED_TRACE (id);
        ASSERT_NE (button, nullptr);
        auto* param = plugin->apvts().getParameter (id);
        ASSERT_NE (param, nullptr);
        param->setValueNotifyingHost (1.0f);
        EXPECT_TRUE (button->getToggleState());
        param->setValueNotifyingHost (0.0f);
        EXPECT_FALSE (button->getToggleState());
        click (*button);
        EXPECT_TRUE (button->getToggleState());
        EXPECT_GT (param->getValue(), 0.5f);
        click (*button);
        EXPECT_LT (param->getValue(), 0.5f);
    }
    EXPECT_EQ (EditorProbe::fxLamp (e, nolvfx::kFxReverb).getTooltip(), "CATHEDRAL on/off");
}

TEST (EditorBinding, DoubleClickOrAltClickReturnsEveryControlToItsDefault)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& apvts = plugin->apvts();
    for (const auto& ctl : nolvui::editor::ControlTable::kControlTable)
    {
        SCOPED_TRACE (ctl.id());
        auto* slider = editortest::sliderFor (*editor, ctl.id());
        auto* param = apvts.getParameter (ctl.id());
        ASSERT_TRUE (slider != nullptr && param != nullptr);
        const auto range = apvts.getParameterRange (ctl.id());
        const auto def = (double) range.convertFrom0to1 (param->getDefaultValue());
        EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
        EXPECT_NEAR (slider->getDoubleClickReturnValue(), def, 1.0e-4 * (1.0 + std::abs (def)));

        const auto away = param->getDefaultValue() < 0.5f ? 0.9f : 0.1f;
        param->setValueNotifyingHost (away);
        slider->mouseDoubleClick (mouseEventOn (*slider, juce::ModifierKeys::leftButtonModifier, 2));
        EXPECT_NEAR (plainValue (*param), def, 1.0e-3 * (1.0 + std::abs (def)));

        param->setValueNotifyingHost (away);
        const juce::ModifierKeys altClick (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        slider->mouseDown (mouseEventOn (*slider, altClick, 1));
        slider->mouseUp (mouseEventOn (*slider, altClick, 1));
        EXPECT_NEAR (plainValue (*param), def, 1.0e-3 * (1.0 + std::abs (def)));
    }
    // On a skewed range the default is the parameter's own value, not mid-travel.
    auto* cutoff = editortest::sliderFor (*editor, "cutoff");
    EXPECT_NE (cutoff->getDoubleClickReturnValue(), apvts.getParameterRange ("cutoff").convertFrom0to1 (0.5f));
}

TEST (EditorBinding, RadioKeysSwitchEachOtherOffAndTheOthersToggleAlone)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;
    const std::pair<const char*, const char*> pairs[] = { { "LPF", "HPF" }, { "12", "24" }, { "Hz", "BEAT" } };
    for (const auto& [first, second] : pairs)
    {
        auto* a = editortest::buttonWithText (e, first);
        auto* b = editortest::buttonWithText (e, second);
        ASSERT_TRUE (a != nullptr && b != nullptr);
        a->setToggleState (true, juce::sendNotificationSync);
        EXPECT_FALSE (b->getToggleState()) << first;
        b->setToggleState (true, juce::sendNotificationSync);
        EXPECT_FALSE (a->getToggleState()) << second;
    }
    auto* pp = editortest::buttonWithText (e, "PP");
    auto* sync = editortest::buttonWithText (e, "SYNC");
    pp->setToggleState (true, juce::sendNotificationSync);
    sync->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (pp->getToggleState() && sync->getToggleState());
}

TEST (EditorBinding, LfoRateShowsHertzOrBeatsAsTheSyncParameterSays)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;
    auto* rate = editortest::sliderFor (e, "lfoRate");
    auto* div = editortest::sliderFor (e, "lfoDiv");
    auto* hz = editortest::buttonWithText (e, "Hz");
    auto* beat = editortest::buttonWithText (e, "BEAT");
    auto* sync = plugin->apvts().getParameter ("lfoSync");
    nolvui::EnumTag* divTag = nullptr;
    for (auto* tag : EditorProbe::panelTags (e))
        if (tag->getSlider() == div)
            divTag = tag;
    ASSERT_NE (divTag, nullptr);

    EXPECT_TRUE (rate->isVisible());
    EXPECT_FALSE (div->isVisible());
    EXPECT_FALSE (divTag->isVisible());
    EXPECT_FALSE (editortest::captionFor (e, "lfoDiv")->isVisible());
    EXPECT_TRUE (hz->getToggleState());

    // Automation of the sync switch reaches the panel on the next poll.
    sync->setValueNotifyingHost (1.0f);
    plugin->apvts().getParameter ("lfoDiv")->setValueNotifyingHost (0.0f);
    e.timerCallback();
    EXPECT_FALSE (rate->isVisible());
    EXPECT_TRUE (div->isVisible());
    EXPECT_TRUE (divTag->isVisible());
    EXPECT_EQ (divTag->getText(), "8 BARS D");
    EXPECT_TRUE (beat->getToggleState());
    EXPECT_FALSE (hz->getToggleState());
    EXPECT_EQ (EditorProbe::lfoRateModeShown (e), 1);

    sync->setValueNotifyingHost (0.0f);
    e.timerCallback();
    EXPECT_TRUE (rate->isVisible());
    EXPECT_FALSE (div->isVisible());
    EXPECT_TRUE (hz->getToggleState());
}

// The tables that name parameters by typed id and lean on the control table: a row looked up by
// its parameter, and every parameter a page or a cue names has a control to find (a lookup that
// finds none leaves a knob unplaced, unbound or without its cue, with nothing to say so).
TEST (EditorBinding, EveryParameterThatAPageOrACueNamesHasItsRowInTheControlTable)
{
    using P = nolvparams::ParamId;
    int rows = 0;
    for (int i = 0; i < nolvparams::kNumParameters; ++i)
    {
        const auto p = (P) i;
        const auto* row = nolvui::editor::ControlTable::controlRowOf (p);
        SCOPED_TRACE (nolvparams::idOf (p));
        if (row == nullptr)
            continue;
        ++rows;
        EXPECT_EQ (row->param, p);
        EXPECT_STREQ (row->id(), nolvparams::idOf (p));
    }
    EXPECT_EQ (rows, nolvui::editor::ControlTable::kNumControls);   // each parameter at most once, every row found
    // Switches and the EQ's band parameters have keys and the strip, not rows.
    for (const auto p : { P::clipOn, P::haloOn, P::delaySync, P::lfoSync, P::eqFreq0, P::eqOn7 })
        EXPECT_EQ (nolvui::editor::ControlTable::controlRowOf (p), nullptr) << nolvparams::idOf (p);

    for (int unit = 0; unit < nolvfx::kNumFxUnits; ++unit)
        for (const auto p : nolvui::fx::knobsOf (unit))
            EXPECT_NE (nolvui::editor::ControlTable::controlRowOf (p), nullptr) << "unit " << unit << " " << nolvparams::idOf (p);
    for (const auto& cue : nolvui::editor::NoEffectCues::kCueTable)
    {
        EXPECT_NE (nolvui::editor::ControlTable::controlRowOf (cue.param), nullptr) << nolvparams::idOf (cue.param);
        EXPECT_NE (nolvui::editor::ControlTable::controlRowOf (cue.captionParam), nullptr) << nolvparams::idOf (cue.captionParam);
    }
}

// A parameter moved on another thread (the render thread: a learned controller, or the values it
// tells the host after a preset) marks its control, and the next poll shows it; nothing reaches
// the control from that thread, which must not post to the message loop. A change made on the
// message thread still shows at once (the tests above).
TEST (EditorBinding, ControlsShowValuesMovedOnAnotherThreadAtTheNextPoll)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;

    struct Case
    {
        const char* id;
        std::function<double()> shown;   // the control's value, plain
    };
    auto* cutoff = editortest::sliderFor (e, "cutoff");
    auto* pan = editortest::sliderFor (e, "pan");
    auto* sub = editortest::buttonWithText (e, "SUB");
    auto* delayLamp = &EditorProbe::fxLamp (e, nolvfx::kFxDelay);
    ASSERT_NE (cutoff, nullptr);
    ASSERT_NE (pan, nullptr);
    ASSERT_NE (sub, nullptr);
    const Case cases[] = {
        { "cutoff", [&] { return cutoff->getValue(); } },
        { "pan", [&] { return pan->getValue(); } },
        { "subOn", [&] { return sub->getToggleState() ? 1.0 : 0.0; } },
        { "delayOn", [&] { return delayLamp->getToggleState() ? 1.0 : 0.0; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* param = plugin->apvts().getParameter (c.id);
        ASSERT_NE (param, nullptr);
        param->setValueNotifyingHost (0.0f);
        const double before = c.shown();
        ASSERT_NEAR (before, param->convertFrom0to1 (0.0f), 1.0e-3);

        std::thread other ([param] { param->setValueNotifyingHost (1.0f); });
        other.join();
        EXPECT_EQ (c.shown(), before) << "shown before the poll";

        e.timerCallback();
        EXPECT_NEAR (c.shown(), param->convertFrom0to1 (1.0f), 1.0e-3);
        EXPECT_EQ (param->getValue(), 1.0f) << "showing it wrote the parameter back";
    }
}
