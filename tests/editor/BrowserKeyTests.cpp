// The two browsers (presets, basslines) finished from the keyboard alike: type to filter, Down to
// the list, the arrows to a row, Return loads it and leaves the browser open; Escape in the list
// closes; Escape in the field clears its text first and closes once there is nothing to clear.
// Keys arrive through the window's peer to whatever holds the focus.
#include "tests/editor/BrowserTestSupport.h"
#include "tests/editor/EditorSupport.h"
#include "tests/ProcessorProbe.h"
#include "tests/ClipDocumentProbe.h"

#include "processor/clip/ClipDocument.h"
#include "ui/panels/ClipBrowser.h"
#include "ui/panels/PresetBrowser.h"

using browsertest::OverlayWindow;

namespace
{
// What differs between the browsers: what each is made on, its field, and what "loaded" means.
struct PresetSide
{
    using Overlay = nolvui::panels::PresetBrowser;
    static constexpr const char* name = "presets";
    static constexpr const char* query = "acid";
    static nolvprocessor::NolvBassSynthAudioProcessor& source (nolvprocessor::NolvBassSynthAudioProcessor& p) { return p; }
    static juce::TextEditor& field (nolvui::panels::PresetBrowser& b) { return b.searchField(); }
    static void prepare (nolvprocessor::NolvBassSynthAudioProcessor& p, nolvui::panels::PresetBrowser& b)
    {
        p.selectPreset (0);
        b.refresh();
    }
    static int loaded (nolvprocessor::NolvBassSynthAudioProcessor& p) { return ProcessorProbe::currentPreset (p).index(); }
};

struct BasslineSide
{
    using Overlay = nolvui::panels::ClipBrowser;
    static constexpr const char* name = "basslines";
    static constexpr const char* query = "fifth";
    static nolvclip::ClipDocument& source (nolvprocessor::NolvBassSynthAudioProcessor& p) { return p.clipDocument(); }
    static juce::TextEditor& field (nolvui::panels::ClipBrowser& b) { return b.getSearch(); }
    static void prepare (nolvprocessor::NolvBassSynthAudioProcessor& p, nolvui::panels::ClipBrowser& b)
    {
        p.clipDocument().applyClipPattern (0);
        b.applyFilter();
    }
    static int loaded (nolvprocessor::NolvBassSynthAudioProcessor& p) { return ClipDocumentProbe::patternIndex (p.clipDocument()); }
};

template <typename Side>
void returnLoadsAndEscapeCloses()
{
    SCOPED_TRACE (Side::name);
    auto proc = editortest::makePlugin();
    OverlayWindow<typename Side::Overlay> window (Side::source (*proc));
    auto& browser = window.overlay;
    int closes = 0;
    browser.onClose = [&] { ++closes; };
    window.put();
    auto& field = Side::field (browser);
    auto& list = browser.getList();
    const auto typeKeys = [&] (const juce::String& text)
    {
        for (const auto ch : text)
            window.key (juce::KeyPress (ch, {}, ch));
        browsertest::settle();
    };
    const auto press = [&] (int code)
    {
        window.key (juce::KeyPress (code));
        browsertest::settle();   // the field reports Return and Escape by a posted message
    };

    browsertest::runWithOwnFocus (window, [&] (browsertest::Checks& c)
    {
        closes = 0;
        Side::prepare (*proc, browser);
        field.clear();
        browser.applyFilter();
        field.grabKeyboardFocus();   // as the editor's opening leaves it

        // Filter, into the list, one row down, Return: that row's entry loads, the browser stays.
        typeKeys (Side::query);
        const auto rows = browser.getRows();
        c.expect (rows.size() > 2, juce::String ("rows for ") + Side::query + ": " + juce::String (rows.size()));
        if (rows.size() <= 2)
            return;
        press (juce::KeyPress::downKey);
        c.expect (list.hasKeyboardFocus (false), "Down in the field focuses the list");
        press (juce::KeyPress::downKey);
        const int row = list.getSelectedRow();
        c.expect (row >= 0 && row < rows.size(), "a row selected: " + juce::String (row));
        if (row < 0 || row >= rows.size())
            return;
        c.expect (Side::loaded (*proc) != rows[row], "nothing loaded before Return");
        press (juce::KeyPress::returnKey);
        c.expect (Side::loaded (*proc) == rows[row],
                  "Return loads the selected row's entry: " + juce::String (Side::loaded (*proc)) + " for " + juce::String (rows[row]));
        c.expect (closes == 0, "Return leaves the browser open");
        c.expect (list.hasKeyboardFocus (false), "the list keeps the keys for the next choice");

        // Escape in the list closes.
        press (juce::KeyPress::escapeKey);
        c.expect (closes == 1, "Escape in the list closes: " + juce::String (closes));

        // Escape in the field: the text first, then the browser.
        field.grabKeyboardFocus();
        typeKeys ("x");
        press (juce::KeyPress::escapeKey);
        c.expect (field.isEmpty() && closes == 1, "the first Escape clears the text and leaves the browser open");
        press (juce::KeyPress::escapeKey);
        c.expect (closes == 2, "Escape in an empty field closes: " + juce::String (closes));
    });
}
} // namespace

TEST (BrowserKeys, ReturnLoadsTheSelectedRowAndEscapeClosesInBothBrowsers)
{
    returnLoadsAndEscapeCloses<PresetSide>();
    returnLoadsAndEscapeCloses<BasslineSide>();
}

// The runs' watch itself. In the first run another client takes the keyboard and the framework
// sees the loss; the keys typed then go nowhere; the field taking the focus again (as the
// scenarios do midway) takes the X focus back before the framework has told anyone of the loss,
// so nothing in the framework shows it. That run is run again and its failures are not reported.
TEST (BrowserKeys, ARunThatLostTheKeyboardMidwayIsRunAgainNotCounted)
{
    auto proc = editortest::makePlugin();
    OverlayWindow<nolvui::panels::PresetBrowser> window (*proc);
    auto& field = window.overlay.searchField();
    window.put();
    int runs = 0;
    browsertest::runWithOwnFocus (window, [&] (browsertest::Checks& c)
    {
        field.clear();
        field.grabKeyboardFocus();
        if (runs++ == 0)
        {
            xqueue::handleEverythingSent();   // the framework counts the window focused
            xfocus::OtherClient other;
            other.takeFocus();
            xqueue::handleEverythingSent();
        }
        for (const auto ch : juce::String ("acid"))
            window.key (juce::KeyPress (ch, {}, ch));
        field.grabKeyboardFocus();
        browsertest::settle();
        c.expect (field.getText() == "acid", "typed: '" + field.getText() + "'");
    });
    EXPECT_GE (runs, 2) << "the run that lost the keyboard was counted";
}
