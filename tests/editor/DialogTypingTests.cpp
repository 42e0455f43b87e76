// Typing into the editor's text dialogs (Enter Value, Save Preset As) as a musician does: the
// dialog opens, and keys arrive through its window as the X server delivers them, to whatever
// holds the keyboard. The test gives the focus to nothing: the field must already have it, with
// its text selected, so typing replaces it; Return applies what was typed, Escape cancels, and
// Tab goes round the field and the buttons.
#include "tests/StateTestSupport.h"
#include "tests/editor/MenuProbe.h"

using editortest::OpenEditor;

namespace
{
// What one run of typing into a dialog saw.
struct Typed
{
    bool fieldHadKeysOnShow = false;
    bool textSelectedOnShow = false;
    bool tabCameRound = false;
    juce::String textBeforeLastKey;
    bool closedByLastKey = false;
};

// Whether the keyboard focus left the dialog while it watched.
struct FocusWatch final : juce::FocusChangeListener
{
    explicit FocusWatch (juce::Component& d) : dialog (&d) { juce::Desktop::getInstance().addFocusChangeListener (this); }
    ~FocusWatch() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }
    void globalFocusChanged (juce::Component* c) override
    {
        lost = lost || c == nullptr || dialog == nullptr || ! (dialog == c || dialog->isParentOf (c));
    }
    juce::Component::SafePointer<juce::Component> dialog;
    bool lost = false;
};

// Whether a text field lost the keyboard while it was watched (told at once, unlike FocusWatch).
struct FieldFocusLoss
{
    explicit FieldFocusLoss (juce::TextEditor& f) : field (&f) { f.onFocusLost = [this] { lost = true; }; }
    ~FieldFocusLoss()
    {
        if (field != nullptr)
            field->onFocusLost = nullptr;
    }
    juce::Component::SafePointer<juce::TextEditor> field;
    bool lost = false;
};

// Opens a dialog with `open` (after `reset` puts the sound back), waits until its window holds
// the X keyboard focus (which the dialog takes itself), then types `text`, three Tabs and
// `lastKey` through the window's peer. Every test process of a run shares one X server and may
// take the focus at any moment: a run that did not keep the focus is repeated, for up to 20 s.
// Nothing when no run kept it (or the dialog was missing: then a failure is recorded).
template <typename Reset, typename Open>
std::optional<Typed> typeInto (Reset&& reset, Open&& open, const juce::String& fieldName, const juce::String& text, int lastKey)
{
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 20000;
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
            menutest::pump (100);   // another window holds the X focus: let it be, then try again
            continue;
        }
        menutest::pump();
        auto& peer = *dialog->getPeer();
        FocusWatch watch (*dialog);

        Typed t;
        t.fieldHadKeysOnShow = field->hasKeyboardFocus (false);
        t.textSelectedOnShow = field->getTotalNumChars() > 0
                               && field->getHighlightedRegion() == juce::Range<int> (0, field->getTotalNumChars());

        for (int k = 0; k < 3; ++k)
            peer.handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
        menutest::pump();
        t.tabCameRound = field->hasKeyboardFocus (false);

        // The desktop's focus callback comes later and once: the focus lost to another process's
        // window and got back between two looks at it shows nothing there, while keys typed in
        // between went nowhere. The field is told of the loss at once.
        FieldFocusLoss fieldLoss (*field);

        for (const auto ch : text)
            peer.handleKeyPress (juce::KeyPress (ch, {}, ch));
        menutest::pump();
        t.textBeforeLastKey = field->getText();
        if (watch.lost || fieldLoss.lost || ! peerFocused())
            continue;

        peer.handleKeyPress (juce::KeyPress (lastKey));
        t.closedByLastKey = menutest::pumpUntil ([&] { return dialog == nullptr; }, 3000);
        return t;
    }
    return std::nullopt;   // another process kept the keyboard focus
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
    std::unique_ptr<NolvBassSynthAudioProcessor> plugin;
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
        {
            if (! HasFailure())
                GTEST_SKIP() << "another process kept the keyboard focus";
            return;
        }
        expectTypedInto (*typed, "440");
        EXPECT_NEAR (statetest::plain (p, "cutoff"), c.cutoffAfter, 0.05f);
    }
}

TEST (DialogTyping, SavePresetAsSavesUnderTheTypedNameOnReturnAndNothingOnEscape)
{
    DesktopEditor w;
    auto& p = *w.plugin;
    p.selectPreset (3);
    const auto offered = p.presets[3].name;
    const auto folder = w.data.presetFolder();
    for (const int lastKey : { (int) juce::KeyPress::escapeKey, (int) juce::KeyPress::returnKey })
    {
        SCOPED_TRACE (lastKey == juce::KeyPress::returnKey ? "Return" : "Escape");
        const auto typed = typeInto ([&] { folder.deleteRecursively(); },
                                     [&] { w.editor->applyMainMenuChoice (Editor::menuSavePreset); }, "name", "Night Bass", lastKey);
        if (! typed.has_value())
        {
            if (! HasFailure())
                GTEST_SKIP() << "another process kept the keyboard focus";
            return;
        }
        expectTypedInto (*typed, "Night Bass");
        const bool saved = lastKey == juce::KeyPress::returnKey;
        EXPECT_EQ (folder.getChildFile ("Night Bass.nolvpreset").existsAsFile(), saved);
        EXPECT_FALSE (folder.getChildFile (offered + ".nolvpreset").existsAsFile()) << "nothing under the offered name";
    }
}
