// The right-click menu of a parameter control: its header and items for every learn state, what
// each item does to the learn table, which clicks open it, the value dialog answered with Set,
// Cancel and Escape, the typed-value rule, and a controller learnt and then moving its parameter.
#include "tests/StateTestSupport.h"
#include "tests/TestSupport.h"
#include "tests/editor/MenuProbe.h"

using editortest::OpenEditor;

namespace
{
int learnIndex (nolvprocessor::NolvBassSynthAudioProcessor& p, const juce::String& id) { return p.midiLearn().learnIndexOf (id); }

void clearLearn (nolvprocessor::NolvBassSynthAudioProcessor& p)
{
    p.midiLearn().deserialiseMidiLearn ("");   // reading replaces the whole table: nothing bound
    p.midiLearn().arm (-1);
}

// Controller cc learned for the learn index as the render thread learns one: the index armed,
// the controller arriving. A learn that was waiting before waits again after.
void learnController (nolvprocessor::MidiLearn& learn, int cc, int index)
{
    const int waiting = learn.armedIndex();
    learn.arm (index);
    learn.learnOrApplyController (cc, 64);
    learn.arm (waiting);
}

struct DesktopEditor
{
    explicit DesktopEditor (nolvprocessor::NolvBassSynthAudioProcessor& p) : editor (p)
    {
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        menutest::pump();
    }
    ~DesktopEditor() { menutest::closeDialogs(); }

    OpenEditor editor;
};
} // namespace

TEST (ParamMenu, HeaderAndItemsFollowTheLearnStateOfTheMomentItOpens)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& p = *plugin;
    const int cutoff = learnIndex (p, "cutoff"), reso = learnIndex (p, "resonance");
    ASSERT_GE (cutoff, 0);
    auto& learn = p.midiLearn();

    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        const char* id;
        const char* header;
        bool learnEnabled, forgetEnabled;
    };
    const Case cases[] = {
        { "nothing mapped", [] {}, "cutoff", "No CC mapped", true, false },
        { "two controllers: the lower one is named", [&] { learnController (learn, 74, cutoff); learnController (learn, 20, cutoff); },
          "cutoff", "Mapped: CC 20", true, true },
        { "waiting here, nothing mapped", [&] { p.midiLearn().arm (cutoff); }, "cutoff",
          "Waiting for CC... (not CC1 / CC64)", false, true },
        { "waiting here beats a mapping", [&] { learn.arm (cutoff); learnController (learn, 5, cutoff); },
          "cutoff", "Waiting for CC... (not CC1 / CC64)", false, true },
        { "another parameter waits", [&] { learn.arm (reso); learnController (learn, 74, cutoff); }, "cutoff",
          "Mapped: CC 74", true, true },
        { "an armed index past the list", [&] { p.midiLearn().arm (100000); }, "cutoff", "No CC mapped", true, false },
        { "not a learnable ID", [&] { learnController (learn, 3, cutoff); }, "noSuchParam", "No CC mapped", true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clearLearn (p);
        c.setUp();
        const auto rows = menutest::rowsOf (editor->buildParamMenu (c.id));
        ASSERT_EQ (rows.size(), 5u);
        EXPECT_TRUE (rows[0].header);
        EXPECT_EQ (rows[0].text, c.header);
        EXPECT_EQ (rows[1].id, nolvui::editor::ParamMenu::paramMenuLearn);
        EXPECT_EQ (rows[1].text, "MIDI Learn");
        EXPECT_EQ (rows[1].enabled, c.learnEnabled);
        EXPECT_EQ (rows[2].id, nolvui::editor::ParamMenu::paramMenuForget);
        EXPECT_EQ (rows[2].text, "Forget CC");
        EXPECT_EQ (rows[2].enabled, c.forgetEnabled);
        EXPECT_EQ (rows[3].text, "-");
        EXPECT_EQ (rows[4].id, nolvui::editor::ParamMenu::paramMenuEnterValue);
        EXPECT_EQ (rows[4].text, "Enter value...");
        EXPECT_TRUE (rows[4].enabled);
        for (const auto& r : rows)
            EXPECT_FALSE (r.ticked);
    }
}

TEST (ParamMenu, LearnAndForgetWorkOnTheTableAsItIsWhenChosen)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& p = *plugin;
    auto& learn = p.midiLearn();
    const int cutoff = learnIndex (p, "cutoff"), reso = learnIndex (p, "resonance");

    // Arming B while A waits leaves only B waiting.
    clearLearn (p);
    editor->applyParamMenuChoice ("cutoff", nolvui::editor::ParamMenu::paramMenuLearn);
    EXPECT_EQ (learn.armedIndex(), cutoff);
    editor->applyParamMenuChoice ("resonance", nolvui::editor::ParamMenu::paramMenuLearn);
    EXPECT_EQ (learn.armedIndex(), reso);

    // Forget clears every controller of the parameter and its own wait, nothing else.
    clearLearn (p);
    learnController (learn, 74, cutoff);
    learnController (learn, 20, cutoff);
    learnController (learn, 71, reso);
    learn.arm (reso);
    editor->applyParamMenuChoice ("cutoff", nolvui::editor::ParamMenu::paramMenuForget);
    EXPECT_EQ (learn.boundTo (74), -1);
    EXPECT_EQ (learn.boundTo (20), -1);
    EXPECT_EQ (learn.boundTo (71), reso);
    EXPECT_EQ (learn.armedIndex(), reso);
    editor->applyParamMenuChoice ("resonance", nolvui::editor::ParamMenu::paramMenuForget);
    EXPECT_EQ (learn.armedIndex(), -1);
    EXPECT_EQ (learn.boundTo (71), -1);

    // An ID that is not learnable: "MIDI Learn" cancels a pending learn, "Forget CC" does nothing.
    learnController (learn, 9, cutoff);
    learn.arm (cutoff);
    editor->applyParamMenuChoice ("noSuchParam", nolvui::editor::ParamMenu::paramMenuForget);
    EXPECT_EQ (learn.armedIndex(), cutoff);
    EXPECT_EQ (learn.boundTo (9), cutoff);
    editor->applyParamMenuChoice ("noSuchParam", nolvui::editor::ParamMenu::paramMenuLearn);
    EXPECT_EQ (learn.armedIndex(), -1);
    EXPECT_EQ (learn.boundTo (9), cutoff);

    // A result that is no item does nothing.
    editor->applyParamMenuChoice ("cutoff", 77);
    EXPECT_EQ (learn.armedIndex(), -1);
}

TEST (ParamMenu, ALearntControllerThenMovesItsParameter)
{
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    p.prepareToPlay (48000.0, 256);
    OpenEditor editor (p);
    clearLearn (p);
    statetest::setPlain (p, "cutoff", 800.0f);

    editor->applyParamMenuChoice ("cutoff", nolvui::editor::ParamMenu::paramMenuLearn);
    juce::AudioBuffer<float> buffer (2, 256);
    auto block = [&] (int cc, int value) {
        juce::MidiBuffer midi;
        nolvtest::controller (midi, 10, cc, value);
        p.processBlock (buffer, midi);
    };
    block (1, 90);    // the mod wheel is never learnt
    EXPECT_EQ (p.midiLearn().armedIndex(), learnIndex (p, "cutoff"));
    block (74, 5);    // learnt; the learning message sets nothing
    EXPECT_EQ (p.midiLearn().armedIndex(), -1);
    EXPECT_EQ (p.midiLearn().boundTo (74), learnIndex (p, "cutoff"));
    EXPECT_NEAR (statetest::plain (p, "cutoff"), 800.0f, 0.01f);
    EXPECT_EQ (menutest::rowsOf (editor->buildParamMenu ("cutoff"))[0].text, "Mapped: CC 74");

    block (74, 127);
    EXPECT_NEAR (statetest::plain (p, "cutoff"), 18000.0f, 0.5f);
    block (74, 0);
    EXPECT_NEAR (statetest::plain (p, "cutoff"), 20.0f, 0.01f);

    editor->applyParamMenuChoice ("cutoff", nolvui::editor::ParamMenu::paramMenuForget);
    block (74, 127);
    EXPECT_NEAR (statetest::plain (p, "cutoff"), 20.0f, 0.01f);
}

TEST (ParamMenu, OnlyAPopupClickOnAParameterKnobOrFaderOpensIt)
{
    auto plugin = editortest::makePlugin();
    DesktopEditor window (*plugin);
    auto& e = *window.editor;
    auto* peer = e.getPeer();
    ASSERT_NE (peer, nullptr);

    using M = juce::ModifierKeys;
    struct Case
    {
        const char* name;
        juce::Component* target;
        int mods;
        bool opens;
    };
    auto* cutoffCaption = editortest::captionFor (e, "cutoff");
    const Case cases[] = {
        { "left click on a knob", editortest::sliderFor (e, "cutoff"), M::leftButtonModifier, false },
        { "right click on a knob", editortest::sliderFor (e, "cutoff"), M::rightButtonModifier, true },
        { "control-click on a knob", editortest::sliderFor (e, "cutoff"), M::leftButtonModifier | M::ctrlModifier, true },
        { "right click on a fader", editortest::sliderFor (e, "attack"), M::rightButtonModifier, true },
        { "right click on a key carrying a parameter", editortest::buttonWithText (e, "LFO"), M::rightButtonModifier, false },
        { "right click on a caption", cutoffCaption, M::rightButtonModifier, false },
    };
    juce::int64 t = juce::Time::currentTimeMillis();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (c.target, nullptr);
        const auto at = e.getLocalArea (c.target->getParentComponent(), c.target->getBounds()).getCentre().toFloat();
        // Keyboard modifiers reach a mouse event from the system's current state, as a held key would.
        M::currentModifiers = M (c.mods).withoutMouseButtons();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, M (c.mods),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, t += 50);
        // Looked at before anything is pumped: a menu opens within the press, and under a server
        // without a window manager its own timer would soon close it again.
        EXPECT_EQ (! menutest::menuWindows().empty(), c.opens);
        M::currentModifiers = M();
        menutest::closeDialogs();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, M(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, t += 50);
        menutest::pump (20);
    }
}

TEST (ParamMenu, TypedValuesSnapToTheRangeAndNonNumbersAreRefused)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& p = *plugin;
    struct Case
    {
        const char* id;
        const char* typed;
        bool set;
        float expected;
    };
    const Case cases[] = {
        { "cutoff", "440 Hz", true, 440.0f },
        { "cutoff", "  1200.5", true, 1200.5f },
        { "cutoff", ".5e3", true, 500.0f },
        { "cutoff", "+440", true, 440.0f },
        { "cutoff", "1e6", true, 18000.0f },         // beyond the end
        { "cutoff", "1e39", true, 18000.0f },        // too large for a float, still just beyond the end
        { "cutoff", "-5", true, 20.0f },
        { "unisonVoices", "2.6", true, 3.0f },       // interval 1
        { "compThr", "-12.25 dB", true, -12.25f },
        { "octave", "-7", true, -2.0f },
        // Text that holds no number is refused like a non-finite one: nothing changes.
        { "cutoff", "hello", false, 0.0f },
        { "cutoff", "abc", false, 0.0f },
        { "cutoff", "", false, 0.0f },
        { "cutoff", "   ", false, 0.0f },
        { "cutoff", "-", false, 0.0f },
        { "cutoff", ".", false, 0.0f },
        { "cutoff", "Hz 440", false, 0.0f },        // the number is read from the start only
        { "compThr", "e5", false, 0.0f },
        { "cutoff", "nan", false, 0.0f },
        { "cutoff", "inf", false, 0.0f },
        { "cutoff", "-infinity", false, 0.0f },
        { "cutoff", "3e-4294967295", true, 20.0f },   // too small for a double: 0, clamped (the framework's reader read 30)
        { "cutoff", "1e-999", true, 20.0f },
        { "cutoff", "1e4294967297 Hz", false, 0.0f },
        { "noSuchParam", "3", false, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " <- " + c.typed);
        if (auto* param = p.apvts().getParameter (c.id))
            param->setValueNotifyingHost (0.5f);
        const auto before = p.apvts().getParameter (c.id) != nullptr ? statetest::plain (p, c.id) : 0.0f;
        EXPECT_EQ (editor->setTypedValue (c.id, c.typed), c.set);
        if (p.apvts().getParameter (c.id) == nullptr)
            continue;
        const auto now = statetest::plain (p, c.id);
        EXPECT_TRUE (std::isfinite (now));
        EXPECT_NEAR (now, c.set ? c.expected : before, std::abs (c.expected) * 1.0e-4f + 1.0e-4f);
    }
}

TEST (ParamMenu, TheDialogMessageWritesTheRangeBounds)
{
    struct Case
    {
        const char* name;
        float start, end;
        const char* expected;
    };
    const Case cases[] = {
        { "Cutoff", 20.0f, 18000.0f, "Cutoff   (20 to 18000)" },
        { "Comp Atk", 0.001f, 0.2f, "Comp Atk   (0.001 to 0.200)" },
        { "Resonance", 0.1f, 18.0f, "Resonance   (0.100 to 18)" },
        { "Comp Thr", -40.0f, 0.0f, "Comp Thr   (-40 to 0)" },
        { "X", 0.5f, 4.00005f, "X   (0.500 to 4)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (nolvui::editor::ParamMenu::valuePromptMessage (c.name, juce::NormalisableRange<float> (c.start, c.end)), c.expected);
}

TEST (ParamMenu, TheValueDialogSetsOnlyOnSetAndNotAfterTheEditorClosed)
{
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    DesktopEditor window (p);
    auto& e = *window.editor;

    // Shows the current plain value with three decimals; Set (or Return) writes the typed one.
    statetest::setPlain (p, "pulseWidth", 0.5f);
    e.enterValuePrompt ("pulseWidth");
    auto* dialog = menutest::frontDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Enter Value");
    EXPECT_EQ (dialog->getTextEditorContents ("v"), "0.500");
    EXPECT_EQ (menutest::buttonsOf (*dialog), juce::StringArray ({ "Set", "Cancel" }));
    editortest::writeSnapshot (dialog->createComponentSnapshot (dialog->getLocalBounds()), "param-value-dialog");
    dialog->getTextEditor ("v")->setText ("0.25");
    ASSERT_TRUE (menutest::press (*dialog, "Set"));
    EXPECT_NEAR (statetest::plain (p, "pulseWidth"), 0.25f, 1.0e-5f);

    e.enterValuePrompt ("cutoff");
    dialog = menutest::frontDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTextEditorContents ("v"), "800.000");
    dialog->getTextEditor ("v")->setText ("2000");
    ASSERT_TRUE (menutest::pressKey (*dialog, juce::KeyPress::returnKey));
    EXPECT_NEAR (statetest::plain (p, "cutoff"), 2000.0f, 0.05f);

    // Cancel and Escape change nothing.
    for (const bool escape : { false, true })
    {
        e.enterValuePrompt ("cutoff");
        dialog = menutest::frontDialog();
        ASSERT_NE (dialog, nullptr);
        dialog->getTextEditor ("v")->setText ("100");
        ASSERT_TRUE (escape ? menutest::pressKey (*dialog, juce::KeyPress::escapeKey) : menutest::press (*dialog, "Cancel"));
        EXPECT_NEAR (statetest::plain (p, "cutoff"), 2000.0f, 0.05f);
    }

    // Letters typed key by key over the shown value, then Set (and Return): refused, the value
    // stays where it was.
    for (const bool viaReturn : { false, true })
    {
        e.enterValuePrompt ("cutoff");
        dialog = menutest::frontDialog();
        ASSERT_NE (dialog, nullptr);
        menutest::pump();   // the dialog on the screen, its shown value settled, as the user sees it
        auto* field = dialog->getTextEditor ("v");
        ASSERT_NE (field, nullptr);
        field->selectAll();
        for (const auto ch : juce::String ("abc"))
            field->keyPressed (juce::KeyPress (ch, {}, ch));
        EXPECT_EQ (field->getText(), "abc");
        ASSERT_TRUE (viaReturn ? menutest::pressKey (*dialog, juce::KeyPress::returnKey) : menutest::press (*dialog, "Set"));
        EXPECT_NEAR (statetest::plain (p, "cutoff"), 2000.0f, 0.05f);
    }

    // A parameter that does not exist opens no dialog.
    e.enterValuePrompt ("noSuchParam");
    menutest::pump();
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    // The dialog outlives the editor; its Set then does nothing.
    e.enterValuePrompt ("cutoff");
    dialog = menutest::frontDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("v")->setText ("100");
    window.editor.close();
    ASSERT_TRUE (menutest::press (*dialog, "Set"));
    EXPECT_NEAR (statetest::plain (p, "cutoff"), 2000.0f, 0.05f);
}

TEST (ParamMenu, ChosenFromTheShownMenuEnterValueOpensTheDialog)
{
    // The real road: the menu shown at the mouse, an item picked with the keys, its answer
    // reaching the editor asynchronously.
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    DesktopEditor window (p);
    auto& e = *window.editor;
    clearLearn (p);

    // Driven without pumping while it is open (see MainMenu.ShownOverTheEditorAndChosenWithTheKeys).
    e.showMidiLearnMenu ("resonance");
    ASSERT_FALSE (menutest::menuWindows().empty());
    auto* menu = menutest::menuWindows().front();
    // Down from nothing highlights "MIDI Learn"; Return picks it.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (menutest::pumpUntil ([&] { return p.midiLearn().armedIndex() == learnIndex (p, "resonance"); }, 3000));

    // Now "MIDI Learn" is disabled: Down goes to "Forget CC", then to "Enter value...".
    e.showMidiLearnMenu ("resonance");
    ASSERT_FALSE (menutest::menuWindows().empty());
    menu = menutest::menuWindows().front();
    for (int i = 0; i < 2; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    auto* dialog = menutest::frontDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Enter Value");
    ASSERT_TRUE (menutest::press (*dialog, "Cancel"));
    EXPECT_EQ (p.midiLearn().armedIndex(), learnIndex (p, "resonance"));
}
