// Typing into the editor's text dialogs (Enter Value, Save Preset As) as a musician does: the
// dialog opens, and keys arrive through its window as the X server delivers them, to whatever
// holds the keyboard. The test gives the focus to nothing: the field must already have it, with
// its text selected, so typing replaces it; Return applies what was typed, Escape cancels, and
// Tab goes round the field and the buttons.
#include "tests/StateTestSupport.h"
#include "tests/editor/MenuProbe.h"
#include "tests/editor/XFocusWatch.h"
#include "tests/editor/XQueueSupport.h"
#include "tests/ProcessorProbe.h"

using editortest::OpenEditor;

namespace
{
// What one run of typing into a dialog saw, and how many runs before it lost the keyboard.
struct Typed
{
    bool fieldHadKeysOnShow = false;
    bool textSelectedOnShow = false;
    bool tabCameRound = false;
    juce::String textBeforeLastKey;
    bool closedByLastKey = false;
    int disturbedRuns = 0;
};

// Where a run stands when the seam below is called: the dialog's window holds the keyboard and
// the run begins, or every key but the last has been typed.
enum class RunStep
{
    begins,
    keysTyped
};
using RunSeam = std::function<void (juce::AlertWindow&, RunStep)>;

// Opens a dialog with `open` (after `reset` puts the sound back), waits until its window holds
// the X keyboard focus (which the dialog takes itself), then types three Tabs, `text` and
// `lastKey` through the window's peer. Every test process of a run shares one X server and may
// take the focus at any moment; keys sent while the framework counts the focus lost go nowhere.
// The server is watched from the moment the run begins (the framework having handled every
// focus change before it): a run in which the focus left the window at all is repeated, for up
// to 30 s, and never counted. Nothing when the dialog is missing or no run kept the keyboard;
// a failure is recorded then.
template <typename Reset, typename Open>
std::optional<Typed> typeInto (Reset&& reset, Open&& open, const juce::String& fieldName, const juce::String& text, int lastKey,
                               const RunSeam& seam = {})
{
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 30000;
    int disturbed = 0;
    while (juce::Time::getMillisecondCounter() < giveUpAt)
    {
        menutest::closeDialogs();
        reset();
        open();
        juce::Component::SafePointer<juce::AlertWindow> dialog (menutest::frontDialog());
        if (dialog == nullptr)
        {
            ADD_FAILURE() << "no dialog opened";
            return std::nullopt;
        }
        auto* field = dialog->getTextEditor (fieldName);
        if (field == nullptr)
        {
            ADD_FAILURE() << "no field " << fieldName;
            return std::nullopt;
        }
        const auto peerFocused = [&] { return dialog != nullptr && dialog->getPeer() != nullptr && dialog->getPeer()->isFocused(); };
        if (! menutest::pumpUntil (peerFocused, 2000))
        {
            menutest::pump (xfocus::backOffMs (++disturbed));   // another window holds the X focus: let it be
            continue;
        }
        auto& peer = *dialog->getPeer();
        xfocus::Watch watch (peer.getNativeHandle());
        xqueue::handleEverythingSent();
        menutest::pump();
        if (seam)
            seam (*dialog, RunStep::begins);

        Typed t;
        t.fieldHadKeysOnShow = field->hasKeyboardFocus (false);
        t.textSelectedOnShow = field->getTotalNumChars() > 0
                               && field->getHighlightedRegion() == juce::Range<int> (0, field->getTotalNumChars());

        for (int k = 0; k < 3; ++k)
            peer.handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
        menutest::pump();
        t.tabCameRound = field->hasKeyboardFocus (false);

        for (const auto ch : text)
            peer.handleKeyPress (juce::KeyPress (ch, {}, ch));
        menutest::pump();
        t.textBeforeLastKey = field->getText();
        if (seam)
            seam (*dialog, RunStep::keysTyped);
        if (dialog == nullptr)
        {
            ADD_FAILURE() << "the dialog closed before its last key";
            return std::nullopt;
        }
        if (! watch.heldThroughout())
        {
            menutest::closeDialogs();
            menutest::pump (xfocus::backOffMs (++disturbed));
            continue;
        }

        peer.handleKeyPress (juce::KeyPress (lastKey));
        t.closedByLastKey = menutest::pumpUntil ([&] { return dialog == nullptr; }, 3000);
        t.disturbedRuns = disturbed;
        return t;
    }
    ADD_FAILURE() << "the dialog's window never kept the keyboard focus through a run in 30 s (" << disturbed
                  << " runs lost it to another client)";
    return std::nullopt;
}

void expectTypedInto (const Typed& t, const juce::String& text)
{
    EXPECT_TRUE (t.fieldHadKeysOnShow) << "the field has the keyboard when the dialog shows";
    EXPECT_TRUE (t.textSelectedOnShow) << "its offered text is selected";
    EXPECT_TRUE (t.tabCameRound) << "Tab goes round the buttons back to the field";
    EXPECT_EQ (t.textBeforeLastKey, text) << "typing replaces the offered text";
    EXPECT_TRUE (t.closedByLastKey);
}

struct DesktopEditor
{
    DesktopEditor() : plugin (editortest::makePlugin()), editor (*plugin)
    {
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        menutest::pump();
    }
    ~DesktopEditor() { menutest::closeDialogs(); }

    statetest::ScratchDataFolder data;   // first, so the plug-in keeps its presets here
    std::unique_ptr<nolvprocessor::NolvBassSynthAudioProcessor> plugin;
    OpenEditor editor;
};
} // namespace

TEST (DialogTyping, EnterValueTakesTypedDigitsReturnAppliesEscapeCancels)
{
    DesktopEditor w;
    auto& p = *w.plugin;
    struct Case
    {
        int lastKey;
        float cutoffAfter;
    };
    for (const auto& c : { Case { juce::KeyPress::returnKey, 440.0f }, Case { juce::KeyPress::escapeKey, 800.0f } })
    {
        SCOPED_TRACE (c.lastKey == juce::KeyPress::returnKey ? "Return" : "Escape");
        const auto typed = typeInto ([&] { statetest::setPlain (p, "cutoff", 800.0f); },
                                     [&] { w.editor->enterValuePrompt ("cutoff"); }, "v", "440", c.lastKey);
        if (! typed.has_value())
            return;
        expectTypedInto (*typed, "440");
        EXPECT_NEAR (statetest::plain (p, "cutoff"), c.cutoffAfter, 0.05f);
    }
}

TEST (DialogTyping, SavePresetAsSavesUnderTheTypedNameOnReturnAndNothingOnEscape)
{
    DesktopEditor w;
    auto& p = *w.plugin;
    p.selectPreset (3);
    const auto offered = ProcessorProbe::presets (p)[3].name;
    const auto folder = w.data.presetFolder();
    for (const int lastKey : { (int) juce::KeyPress::escapeKey, (int) juce::KeyPress::returnKey })
    {
        SCOPED_TRACE (lastKey == juce::KeyPress::returnKey ? "Return" : "Escape");
        const auto typed = typeInto ([&] { folder.deleteRecursively(); },
                                     [&] { w.editor->applyMainMenuChoice (nolvui::editor::MainMenu::menuSavePreset); }, "name", "Night Bass", lastKey);
        if (! typed.has_value())
            return;
        expectTypedInto (*typed, "Night Bass");
        const bool saved = lastKey == juce::KeyPress::returnKey;
        EXPECT_EQ (folder.getChildFile ("Night Bass.nolvpreset").existsAsFile(), saved);
        EXPECT_FALSE (folder.getChildFile (offered + ".nolvpreset").existsAsFile()) << "nothing under the offered name";
    }
}

// The watch itself: another client takes the focus as the run begins, the framework sees the
// loss, and the focus comes back only once the keys are typed, so the framework sees nothing
// amiss by then. The keys went nowhere; that run must be run again, never counted.
TEST (DialogTyping, ARunThatLostTheKeyboardIsRunAgainNotCounted)
{
    DesktopEditor w;
    auto& p = *w.plugin;
    int runs = 0;
    std::unique_ptr<xfocus::OtherClient> other;
    const auto typed = typeInto ([&] { statetest::setPlain (p, "cutoff", 800.0f); },
                                 [&] { w.editor->enterValuePrompt ("cutoff"); }, "v", "440", juce::KeyPress::returnKey,
                                 [&] (juce::AlertWindow& dialog, RunStep step)
                                 {
                                     if (step == RunStep::begins && runs++ == 0)
                                     {
                                         other = std::make_unique<xfocus::OtherClient>();
                                         other->takeFocus();
                                         xqueue::handleEverythingSent();
                                         menutest::pump();
                                     }
                                     if (step == RunStep::keysTyped && other != nullptr)
                                     {
                                         other->giveFocusTo (dialog.getPeer()->getNativeHandle());
                                         other.reset();
                                     }
                                 });
    ASSERT_TRUE (typed.has_value());
    EXPECT_GE (runs, 2) << "the run that lost the keyboard was counted";
    EXPECT_GE (typed->disturbedRuns, 1);
    expectTypedInto (*typed, "440");
    EXPECT_NEAR (statetest::plain (p, "cutoff"), 440.0f, 0.05f);
}
