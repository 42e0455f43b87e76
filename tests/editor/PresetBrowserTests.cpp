// The preset browser: category keys from the bank, the filter (category, search text, blanks,
// letter case), "No presets found", the keys between search field and list, the current preset
// selected and in view, loading by click and double-click (and not loading an unreadable file),
// the geometry and row painting at the editor's size, and a snapshot.
#include "tests/update/UpdateTestSupport.h"
#include "tests/editor/BrowserTestSupport.h"
#include "tests/editor/EditorProbe.h"
#include "tests/ProcessorProbe.h"

#include "ui/panels/PresetBrowser.h"

using browsertest::OverlayWindow;

namespace
{
// A factory bank's entry: a name and a category, every parameter at its default.
nolvpresets::Preset entry (const char* name, const char* category)
{
    nolvpresets::Preset p;
    p.name = name;
    p.category = category;
    return p;
}

juce::StringArray keyTexts (const nolvui::panels::PresetBrowser& b)
{
    juce::StringArray texts;
    for (auto* k : b.getCategoryButtons())
        texts.add (k->getButtonText());
    return texts;
}

juce::StringArray litKeys (const nolvui::panels::PresetBrowser& b)
{
    juce::StringArray texts;
    for (int i = 0; i < b.getCategoryButtons().size(); ++i)
        if (b.getCategoryButtons()[i]->getToggleState())
            texts.add (juce::String (i) + ":" + b.getCategoryButtons()[i]->getButtonText());
    return texts;
}

std::vector<int> rowsOf (const nolvui::panels::PresetBrowser& b)
{
    return { b.getRows().begin(), b.getRows().end() };
}

void type (nolvui::panels::PresetBrowser& b, const juce::String& text)
{
    b.searchField().setText (text, true);   // as typing does: a change message, then the filter
    browsertest::settle();
}

const juce::StringArray kFactoryKeys { "ALL", "BASS", "SIGNATURE", "MELODIC HOUSE", "TECH HOUSE", "TECHNO",
                                       "INDUSTRIAL", "EXPERIMENTAL", "DEEP / ACID", "HALO" };
} // namespace

TEST (PresetBrowserCategories, FactoryBankGivesTenKeysAndTheFirstUserPresetAddsUser)
{
    browsertest::ScratchDataFolder scratch;
    auto proc = editortest::makePlugin();
    nolvui::panels::PresetBrowser browser (*proc);
    browser.setBounds (0, 0, 1080, 904);
    EXPECT_EQ (keyTexts (browser), kFactoryKeys);
    EXPECT_EQ (browser.getCategory(), "All");
    EXPECT_EQ (litKeys (browser), juce::StringArray ("0:ALL"));
    // Keys stack down the left column, 32 px apart.
    for (int k = 0; k < browser.getCategoryButtons().size(); ++k)
        EXPECT_EQ (browser.getCategoryButtons()[k]->getBounds(), juce::Rectangle<int> (12, 57 + 32 * k, 152, 26)) << k;

    // A key selects its category by the stored (not upper-cased) name.
    browser.getCategoryButtons()[8]->triggerClick();
    browsertest::settle();   // a triggered click arrives as a message
    EXPECT_EQ (browser.getCategory(), "Deep / Acid");
    EXPECT_EQ (litKeys (browser), juce::StringArray ("8:DEEP / ACID"));

    ASSERT_TRUE (proc->saveUserPreset ("Mine"));
    browser.refresh();
    auto withUser = kFactoryKeys;
    withUser.add ("USER");
    EXPECT_EQ (keyTexts (browser), withUser);
    EXPECT_EQ (browser.getCategoryButtons().getLast()->getBounds(), juce::Rectangle<int> (12, 57 + 32 * 10, 152, 26));
    EXPECT_EQ (browser.getCategory(), "Deep / Acid") << "refresh keeps the category while it exists";

    // The last user preset goes (as the main menu's delete does): the User category falls back to All.
    browser.selectCategory ("User");
    EXPECT_EQ (rowsOf (browser), std::vector<int> { (int) ProcessorProbe::presets (*proc).size() - 1 });
    juce::String deleted;
    ASSERT_EQ (proc->deleteCurrentUserPreset (deleted), nolvprocessor::NolvBassSynthAudioProcessor::PresetDeletion::deleted);
    EXPECT_EQ (deleted, "Mine");
    browser.refresh();
    EXPECT_EQ (keyTexts (browser), kFactoryKeys);
    EXPECT_EQ (browser.getCategory(), "All");
    EXPECT_EQ (litKeys (browser), juce::StringArray ("0:ALL"));
}

TEST (PresetBrowserFilter, CategoryAndSearchTextCombine)
{
    browsertest::ScratchDataFolder scratch;
    statetest::saveUserPresets ({ "My Acid", "Techno Mine" });   // 8 and 9, category User
    nolvprocessor::NolvBassSynthAudioProcessor proc ({ entry ("INIT", "Bass"),                 // 0: listed, gives Bass
                                        entry ("Acid Rain", "Techno"),          // 1
                                        entry ("Warehouse", "Techno"),          // 2
                                        entry ("INIT", "Industrial"),           // 3: a later INIT: never listed, no category
                                        entry ("Loose", ""),                    // 4: no category: under All only
                                        entry ("Deep Acid", "Deep / Acid"),     // 5
                                        entry ("Night Drive", "Melodic House"), // 6
                                        entry ("Tool", "techno") });            // 7: differs from Techno in case only
    ASSERT_EQ (ProcessorProbe::factoryCount (proc), 8);
    ASSERT_EQ (statetest::presetIndexOf (proc, "My Acid"), 8);
    ASSERT_EQ (statetest::presetIndexOf (proc, "Techno Mine"), 9);
    nolvui::panels::PresetBrowser browser (proc);
    browser.setBounds (0, 0, 1080, 904);

    EXPECT_EQ (keyTexts (browser), juce::StringArray ({ "ALL", "BASS", "TECHNO", "DEEP / ACID", "MELODIC HOUSE", "TECHNO", "USER" }));
    browser.selectCategory ("techno");
    EXPECT_EQ (litKeys (browser), juce::StringArray ({ "2:TECHNO", "5:TECHNO" })) << "both keys read TECHNO";

    struct Case { const char* category; const char* text; std::vector<int> rows; bool clearShown; };
    const Case cases[] = {
        { "All", "", { 0, 1, 2, 4, 5, 6, 7, 8, 9 }, false },
        { "All", "   ", { 0, 1, 2, 4, 5, 6, 7, 8, 9 }, false },   // blanks count as empty
        { "Bass", "", { 0 }, false },
        { "Techno", "", { 1, 2 }, false },                       // exact case; no user presets
        { "techno", "", { 7 }, false },
        { "User", "", { 8, 9 }, false },
        { "Deep / Acid", "", { 5 }, false },
        { "Techno", "acid", { 1 }, true },
        { "All", "  ACID ", { 1, 5, 8 }, true },                 // name or category, any case
        { "All", "user", { 8, 9 }, true },                       // user presets by their category
        { "All", " House ", { 2, 6 }, true },                    // a name ("Warehouse") or a category
        { "All", "init", { 0 }, true },
        { "All", "TECHNO", { 1, 2, 7, 9 }, true },               // 9 by its name
        { "Melodic House", "zz", {}, true },
    };
    for (const auto& c : cases)
    {
        browser.selectCategory (c.category);
        type (browser, c.text);
        SCOPED_TRACE (juce::String (c.category) + " / '" + c.text + "'");
        EXPECT_EQ (rowsOf (browser), c.rows);
        EXPECT_EQ (browser.getClearButton().isVisible(), c.clearShown);
        EXPECT_EQ (browser.getList().isVisible(), ! c.rows.empty());
        EXPECT_EQ (browser.getNoResultsLabel().isVisible(), c.rows.empty());
        EXPECT_EQ (browser.getNumRows(), (int) c.rows.size());
    }
}

TEST (PresetBrowserFilter, HouseFindsBothHouseCategoriesOfTheFactoryBank)
{
    auto proc = editortest::makePlugin();
    nolvui::panels::PresetBrowser browser (*proc);
    browser.setBounds (0, 0, 1080, 904);
    EXPECT_EQ (browser.getNumRows(), ProcessorProbe::factoryCount (*proc)) << "INIT and every named factory preset under All";

    type (browser, " hOuSe ");
    std::vector<int> expected;
    for (int i = 0; i < (int) ProcessorProbe::presets (*proc).size(); ++i)
    {
        const auto& p = ProcessorProbe::presets (*proc)[(size_t) i];
        if (p.category == "Melodic House" || p.category == "Tech House" || p.name.containsIgnoreCase ("house"))
            expected.push_back (i);
    }
    EXPECT_GE (expected.size(), 40u);
    EXPECT_EQ (rowsOf (browser), expected);

    // The clear cross empties the field (and its undo history) and lists everything again.
    ASSERT_TRUE (browser.getClearButton().isVisible());
    browser.getClearButton().triggerClick();
    browsertest::settle();   // a triggered click arrives as a message
    EXPECT_TRUE (browser.searchField().isEmpty());
    EXPECT_FALSE (browser.searchField().undo());
    EXPECT_EQ (browser.getNumRows(), ProcessorProbe::factoryCount (*proc));
    EXPECT_FALSE (browser.getClearButton().isVisible());
}

TEST (PresetBrowserKeys, ArrowsAndReturnHandTheFocusToTheListEscapeClears)
{
    auto proc = editortest::makePlugin();
    OverlayWindow<nolvui::panels::PresetBrowser> window (*proc);
    auto& browser = window.overlay;
    window.put();
    auto& list = browser.getList();
    const auto selected = [&list] { return juce::String (list.getSelectedRow()); };

    browsertest::runWithOwnFocus (window, [&] (browsertest::Checks& c)
    {
        proc->selectPreset (30);
        browser.searchField().clear();
        browser.applyFilter();
        browser.searchField().grabKeyboardFocus();
        c.expect (browser.searchField().hasKeyboardFocus (false), "the field takes the focus");

        // The current preset's row is selected: Down moves the focus, not the selection.
        c.expect (list.getSelectedRow() == 30, "current row selected: " + selected());
        c.expect (window.key (juce::KeyPress (juce::KeyPress::downKey)), "Down consumed");
        c.expect (list.hasKeyboardFocus (false), "Down focuses the list");
        c.expect (list.getSelectedRow() == 30, "Down keeps the selection: " + selected());
        // In the list the framework's keys move the selection; nothing loads.
        window.key (juce::KeyPress (juce::KeyPress::downKey));
        c.expect (list.getSelectedRow() == 31, "Down in the list selects the next row: " + selected());
        c.expect (ProcessorProbe::currentPreset (*proc).index() == 30, "nothing loads from the keys");

        // With the current preset filtered out nothing is selected: Up selects the first row.
        browser.searchField().grabKeyboardFocus();
        type (browser, "acid");
        c.expect (browser.getNumRows() > 1 && list.getSelectedRow() < 0, "acid: rows and no selection");
        c.expect (window.key (juce::KeyPress (juce::KeyPress::upKey)), "Up consumed");
        c.expect (list.hasKeyboardFocus (false), "Up focuses the list");
        c.expect (list.getSelectedRow() == 0, "Up selects the first row: " + selected());

        // Return does the same.
        browser.searchField().grabKeyboardFocus();
        list.deselectAllRows();
        window.key (juce::KeyPress (juce::KeyPress::returnKey));
        browsertest::settle();   // the field reports Return and Escape by a posted message
        c.expect (list.hasKeyboardFocus (false), "Return focuses the list");
        c.expect (list.getSelectedRow() == 0, "Return selects the first row: " + selected());

        // Nothing found: the keys leave the focus in the field; the arrows are still consumed.
        browser.searchField().grabKeyboardFocus();
        type (browser, "no such preset");
        c.expect (browser.getNoResultsLabel().isVisible() && ! list.isVisible(), "the message replaces the list");
        c.expect (browser.getNoResultsLabel().getText() == "No presets found", "the message's text");
        c.expect (window.key (juce::KeyPress (juce::KeyPress::upKey)), "Up consumed with no rows");
        c.expect (window.key (juce::KeyPress (juce::KeyPress::downKey)), "Down consumed with no rows");
        window.key (juce::KeyPress (juce::KeyPress::returnKey));
        browsertest::settle();
        c.expect (browser.searchField().hasKeyboardFocus (false), "no rows: the field keeps the focus");

        // Other keys type; Escape clears the text and its undo history, keeping the focus.
        window.key (juce::KeyPress ('x', {}, 'x'));
        browsertest::settle();
        c.expect (browser.searchField().getText() == "no such presetx", "typed: " + browser.searchField().getText());
        window.key (juce::KeyPress (juce::KeyPress::escapeKey));
        browsertest::settle();
        c.expect (browser.searchField().isEmpty() && ! browser.searchField().undo(), "Escape empties the field and its history");
        c.expect (browser.searchField().hasKeyboardFocus (false), "Escape keeps the focus in the field");
        c.expect (list.isVisible() && browser.getNumRows() == ProcessorProbe::factoryCount (*proc), "everything listed again");
        c.expect (list.getSelectedRow() == 30, "the current preset selected again: " + selected());
    });
}

TEST (PresetBrowserKeys, OpenedFromThePresetDisplayTheSearchFieldTakesTheFirstKeys)
{
    // The whole road: the editor on the screen, a click on the preset display, then keys as the
    // system delivers them to whatever holds the focus (nothing here puts the focus anywhere).
    updatetest::CheckedJustNow noUpdateCheck;
    auto proc = editortest::makePlugin();
    editortest::OpenEditor editor (*proc);
    auto& e = *editor;
    e.setTopLeftPosition (0, 0);
    e.addToDesktop (0);
    e.setVisible (true);
    auto& browser = EditorProbe::presetBrowser (e);
    auto& peer = *e.getPeer();
    juce::int64 t = juce::Time::currentTimeMillis();
    const auto mouse = [&] (juce::Point<float> p, bool down)
    {
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p,
                               down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, t += 30);
    };
    const auto display = EditorProbe::presetName (e).getBounds().getCentre().toFloat();

    browsertest::runWithOwnFocus (e, [&] (browsertest::Checks& c)
    {
        browser.setVisible (false);   // a repeated run starts from the closed browser
        mouse (display, false);
        mouse (display, true);
        mouse (display, false);
        browsertest::settle();
        c.expect (browser.isVisible(), "the click opens the browser");
        c.expect (browser.searchField().hasKeyboardFocus (false), "the search field has the focus");
        c.expect (! browser.getCloseButton().hasKeyboardFocus (false), "CLOSE has no focus");

        for (const auto ch : juce::String ("acid"))
            peer.handleKeyPress (juce::KeyPress (ch, {}, ch));
        browsertest::settle();
        c.expect (browser.searchField().getText() == "acid", "typed: '" + browser.searchField().getText() + "'");
        c.expect (browser.getNumRows() > 0 && browser.getNumRows() < ProcessorProbe::factoryCount (*proc),
                  "acid filters: " + juce::String (browser.getNumRows()) + " rows");

        // Return in the field hands the focus to the list and never closes the browser; a
        // second Return, now in the list, loads the selected row and leaves the browser open.
        const int current = ProcessorProbe::currentPreset (*proc).index();
        for (int k = 0; k < 2; ++k)
        {
            peer.handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
            browsertest::settle();
            c.expect (browser.isVisible(), "Return " + juce::String (k + 1) + " leaves the browser open");
            if (k == 0)
                c.expect (ProcessorProbe::currentPreset (*proc).index() == current, "the first Return loads nothing");
        }
        c.expect (browser.getList().hasKeyboardFocus (false), "the list has the focus after Return");
        const int row = browser.getList().getSelectedRow();
        c.expect (row >= 0 && row < browser.getNumRows() && ProcessorProbe::currentPreset (*proc).index() == browser.getRows()[row],
                  "the second Return loads the selected row");

        // Typed again after closing and reopening: the field has the keys once more.
        browser.getCloseButton().triggerClick();
        browsertest::settle();
        c.expect (! browser.isVisible(), "CLOSE closes");
        mouse (display, false);
        mouse (display, true);
        mouse (display, false);
        browsertest::settle();
        peer.handleKeyPress (juce::KeyPress ('x', {}, 'x'));
        browsertest::settle();
        c.expect (browser.searchField().getText() == "x", "typed after reopening: '" + browser.searchField().getText() + "'");
    });
    e.removeFromDesktop();
}

TEST (PresetBrowserSelection, TheCurrentPresetIsSelectedAndScrolledIntoViewAfterEachFilter)
{
    auto proc = editortest::makePlugin();
    nolvui::panels::PresetBrowser browser (*proc);
    browser.setBounds (0, 0, 1080, 904);
    auto& list = browser.getList();
    const auto viewY = [&list] { return list.getViewport()->getViewPositionY(); };
    const int visibleRows = list.getViewport()->getViewHeight() / 28;
    ASSERT_GT (visibleRows, 20);

    for (const int current : { 100, 3, 90 })
    {
        proc->selectPreset (current);
        browser.applyFilter();
        EXPECT_EQ (list.getSelectedRow(), current);
        EXPECT_LE (viewY(), current * 28);
        EXPECT_GE (viewY() + list.getViewport()->getViewHeight(), (current + 1) * 28) << current;
    }

    // Filtered out: the list keeps its scroll position.
    proc->selectPreset (0);
    browser.applyFilter();
    list.getViewport()->setViewPosition (0, 300);
    type (browser, "o");
    ASSERT_FALSE (browser.getRows().contains (0));
    ASSERT_GT (browser.getNumRows(), visibleRows + 12);
    EXPECT_EQ (viewY(), 300);
}

TEST (PresetBrowserMouse, ClickLoadsDoubleClickLoadsAndClosesAnUnreadableFileLoadsNothing)
{
    browsertest::ScratchDataFolder scratch;
    auto proc = editortest::makePlugin();
    ASSERT_TRUE (proc->saveUserPreset ("Broken"));
    const int broken = (int) ProcessorProbe::presets (*proc).size() - 1;
    ASSERT_TRUE (proc->userPresetFileFor ("Broken").replaceWithText ("not a preset"));
    proc->selectPreset (0);

    OverlayWindow<nolvui::panels::PresetBrowser> window (*proc);
    auto& browser = window.overlay;
    int loaded = 0, closed = 0;
    browser.onLoaded = [&] { ++loaded; };
    browser.onClose = [&] { ++closed; };
    browser.refresh();
    window.put();
    // Row r's centre in the list at (186, 88), rows 28 high.
    const auto rowCentre = [&browser] (int r)
    {
        const int y = browser.getList().getRowPosition (r, true).getCentreY();
        return juce::Point<float> (400.0f, 88.0f + (float) y);
    };

    window.click (rowCentre (5));
    EXPECT_EQ (ProcessorProbe::currentPreset (*proc).index(), 5);
    EXPECT_EQ (proc->getCurrentProgram(), 5);
    EXPECT_EQ (loaded, 1);
    EXPECT_EQ (closed, 0);

    window.doubleClick (rowCentre (7));
    EXPECT_EQ (ProcessorProbe::currentPreset (*proc).index(), 7);
    EXPECT_GE (loaded, 2);
    EXPECT_EQ (closed, 1);

    // Under USER only the broken file is listed: a click changes nothing and reports nothing.
    browser.selectCategory ("User");
    ASSERT_EQ (rowsOf (browser), std::vector<int> { broken });
    const int loadsBefore = loaded;
    window.click (rowCentre (0));
    window.doubleClick (rowCentre (0));
    EXPECT_EQ (ProcessorProbe::currentPreset (*proc).index(), 7);
    EXPECT_EQ (loaded, loadsBefore);
    EXPECT_EQ (closed, 1) << "the panel stays open when nothing loaded";

    // Below the last row nothing happens; the close key reports.
    window.click ({ 400.0f, 400.0f });
    EXPECT_EQ (ProcessorProbe::currentPreset (*proc).index(), 7);
    EXPECT_EQ (loaded, loadsBefore);
    browser.listBoxItemClicked (1, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f,
                                                     0, 0, 0, 0, &browser, &browser, {}, {}, {}, 1, false));
    EXPECT_EQ (ProcessorProbe::currentPreset (*proc).index(), 7);
    window.click (browser.getCloseButton().getBounds().getCentre().toFloat());
    EXPECT_EQ (closed, 2);
}

TEST (PresetBrowserLayout, GeometryAtTheEditorSizeAndAtTinySizes)
{
    auto proc = editortest::makePlugin();
    nolvui::panels::PresetBrowser browser (*proc);
    browser.setBounds (0, 0, 1080, 904);
    EXPECT_EQ (browser.getTitle().getBounds(), juce::Rectangle<int> (18, 0, 976, 46));
    EXPECT_EQ (browser.getCloseButton().getBounds(), juce::Rectangle<int> (1008, 10, 58, 26));
    EXPECT_EQ (browser.searchField().getBounds(), juce::Rectangle<int> (186, 54, 884, 26));
    EXPECT_EQ (browser.getClearButton().getBounds(), juce::Rectangle<int> (1050, 58, 16, 18));
    EXPECT_EQ (browser.getList().getBounds(), juce::Rectangle<int> (186, 88, 884, 808));
    EXPECT_EQ (browser.getNoResultsLabel().getBounds(), browser.getList().getBounds());
    EXPECT_EQ (browser.getList().getRowHeight(), 28);
    EXPECT_EQ (browser.getList().getName(), "presetBrowser");
    EXPECT_EQ (browser.getList().getViewport()->getScrollBarThickness(), 7);

    auto img = browsertest::paint (browser);
    EXPECT_EQ (img.getPixelAt (500, 20), juce::Colour (0xff140404)) << "header band";
    EXPECT_EQ (img.getPixelAt (500, 44), juce::Colour (0xff9e1f14)) << "header rule";
    EXPECT_EQ (img.getPixelAt (500, 45), juce::Colour (0xff9e1f14));
    EXPECT_EQ (img.getPixelAt (176, 600), juce::Colour (0xff2a1010)) << "column divider";
    EXPECT_EQ (img.getPixelAt (100, 600), juce::Colour (0xff080202)) << "backdrop under the keys";

    // Small panels never get negative sizes.
    for (const auto& size : { juce::Point<int> (100, 40), juce::Point<int> (0, 0), juce::Point<int> (190, 60) })
    {
        browser.setSize (size.x, size.y);
        for (auto* c : browser.getChildren())
            EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0) << c->getName();
        if (size.x > 0 && size.y > 0)
            browsertest::paint (browser);
    }
}

TEST (PresetBrowserRows, CurrentRowMarkedUserTagAndLongNamesEndBeforeTheTag)
{
    browsertest::ScratchDataFolder scratch;
    auto proc = editortest::makePlugin();
    const juce::String longName = juce::String::repeatedString ("Very Long User Preset Name ", 8).trim();
    ASSERT_TRUE (proc->saveUserPreset (longName));
    nolvui::panels::PresetBrowser browser (*proc);
    browser.setBounds (0, 0, 1080, 904);
    const int w = 884, h = 28;

    const auto row = [&] (int r, bool selected)
    {
        juce::Image img (juce::Image::ARGB, w, h, true);
        juce::Graphics g (img);
        browser.paintListBoxItem (r, g, w, h, selected);
        return img;
    };
    const int userRow = browser.getNumRows() - 1;
    ASSERT_EQ (browser.getRows()[userRow], ProcessorProbe::currentPreset (*proc).index()) << "the saved preset is current";

    // The current row: its fill, the mark and white text; an ordinary row and a selected one.
    auto current = row (userRow, false);
    EXPECT_EQ (current.getPixelAt (1, 14), juce::Colour (0xff9e1f14));
    EXPECT_EQ (current.getPixelAt (8, 5), juce::Colour (0xff3a0810));
    EXPECT_EQ (current.getPixelAt (400, 27), juce::Colour (0xff2a1212)) << "separator";
    EXPECT_EQ (row (2, false).getPixelAt (1, 14), juce::Colour (0xff0a0303));
    EXPECT_EQ (row (2, true).getPixelAt (1, 14), juce::Colour (0xff220a10));

    // Name ink stops before the tag's rectangle; the tag is green.
    int nameRight = -1, green = 0, otherInTag = 0;
    for (int y = 0; y < h - 1; ++y)
        for (int x = 3; x < w; ++x)
        {
            const auto c = current.getPixelAt (x, y);
            const bool ink = c.getRed() > 120 && c.getGreen() > 120 && c.getBlue() > 120;   // white name text
            if (ink)
                nameRight = juce::jmax (nameRight, x);
            if (x >= w - 54)
            {
                green += c.getGreen() > 120 && c.getRed() < 100 ? 1 : 0;
                otherInTag += ink ? 1 : 0;
            }
        }
    EXPECT_GT (green, 10);
    EXPECT_EQ (otherInTag, 0);
    EXPECT_LT (nameRight, w - 54);
    EXPECT_GT (nameRight, w - 140) << "the long name fills its rectangle up to an ellipsis";

    // A row beyond the rows paints nothing; a stale index (its preset deleted since the rows were
    // made) paints an empty row without tag.
    EXPECT_EQ (row (browser.getNumRows(), false).getPixelAt (1, 14), juce::Colour (0x00000000));
    juce::String deleted;
    ASSERT_EQ (proc->deleteCurrentUserPreset (deleted), nolvprocessor::NolvBassSynthAudioProcessor::PresetDeletion::deleted);
    ASSERT_EQ (deleted, longName);
    auto stale = row (userRow, false);
    for (int x = 3; x < w; x += 2)
        ASSERT_EQ (stale.getPixelAt (x, 14), juce::Colour (0xff0a0303)) << x;
}

TEST (PresetBrowserSnapshot, AllPresetsWithAUserPresetAndTechnoSearchedForAcid)
{
    browsertest::ScratchDataFolder scratch;
    auto proc = editortest::makePlugin();
    ASSERT_TRUE (proc->saveUserPreset ("Night Shift Sub"));   // current, so the list shows the end
    OverlayWindow<nolvui::panels::PresetBrowser> window (*proc);
    auto& browser = window.overlay;
    auto& list = browser.getList();
    browser.refresh();
    const auto all = browsertest::paint (window);
    editortest::writeSnapshot (all, "preset-browser-all");
    // The list has scrolled to the end, where the new preset is current and marked.
    const int last = browser.getNumRows() - 1;
    EXPECT_EQ (browser.getRows()[last], ProcessorProbe::currentPreset (*proc).index());
    EXPECT_EQ (browsertest::rowMark (all, window, list, last), browsertest::kCurrentRowMark);
    EXPECT_EQ (browsertest::rowMark (all, window, list, 0), std::nullopt) << "INIT is scrolled out of view";

    browser.selectCategory ("Techno");
    type (browser, "acid");
    ASSERT_GT (browser.getNumRows(), 1);
    list.selectRow (1, true);
    const auto acid = browsertest::paint (window);
    editortest::writeSnapshot (acid, "preset-browser-techno-acid");
    // Nothing current among them: the first row plain, the second selected.
    EXPECT_EQ (browsertest::rowMark (acid, window, list, 0), browsertest::kPlainRow);
    EXPECT_EQ (browsertest::rowMark (acid, window, list, 1), browsertest::kSelectedRow);

    type (browser, "no such preset");
    const auto none = browsertest::paint (window);
    editortest::writeSnapshot (none, "preset-browser-none");
    // The message in place of the list: its text drawn there, no row.
    const auto label = browser.getNoResultsLabel().getBounds();
    int ink = 0;
    for (int y = label.getY(); y < label.getBottom(); ++y)
        for (int x = label.getX(); x < label.getRight(); ++x)
            ink += none.getPixelAt (x, y).getRed() > 0x40 ? 1 : 0;   // its pale red text on the list's dark
    EXPECT_GT (ink, 50);
    EXPECT_NE (none.getPixelAt (label.getX() + 1, label.getY() + 14), browsertest::kSelectedRow);
}
