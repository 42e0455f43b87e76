// The bassline browser: the table listed and searched, picks in a row as one undo step that the
// render thread plays, the loaded row's mark through clip edits, the search text kept between
// openings, geometry at the editor's size, and snapshots.
#include "tests/editor/BrowserTestSupport.h"
#include "tests/editor/EditorSupport.h"
#include "tests/ClipDocumentProbe.h"

#include "processor/clip/Clip.h"
#include "ui/panels/ClipBrowser.h"

using browsertest::OverlayWindow;

namespace
{
// Copies the rows out, so a result taken before a close or a new filter can be compared with the
// rows afterwards.
std::vector<int> rowsOf (const nolvui::panels::ClipBrowser& b)
{
    return { b.getRows().begin(), b.getRows().end() };
}

// Unlike a bare setText, this passes true so the field reports the change as typing would. Rows
// are read only after settle(), once the pending change has been handled.
void type (nolvui::panels::ClipBrowser& b, const juce::String& text)
{
    b.getSearch().setText (text, true);
    browsertest::settle();
}

// Paints one row through the list model alone, with no window or scrolling. The image starts
// transparent, so a row that draws nothing reads back as Colour (0). The defaults 1060 and 28 are
// the list's width and row height at the editor's size; the layout test checks both.
juce::Image paintRow (nolvui::panels::ClipBrowser& b, int row, bool selected, int width = 1060)
{
    juce::Image img (juce::Image::ARGB, width, 28, true);
    juce::Graphics g (img);
    b.paintListBoxItem (row, g, width, 28, selected);
    return img;
}

// Columns holding text ink (anything clearly brighter than the row fill), left to right.
std::pair<int, int> inkSpan (const juce::Image& img, int fromX, int toX)
{
    // Returns { -1, -1 } when there is no ink. The bottom pixel row, y = 27, holds the separator
    // and is left out. The loaded row's mark has red 0x9e = 158, above the limit of 80, so a scan
    // has to start to the right of it.
    int first = -1, last = -1;
    for (int x = fromX; x < toX; ++x)
        for (int y = 0; y < img.getHeight() - 1; ++y)
            if (img.getPixelAt (x, y).getRed() > 80)
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return { first, last };
}

// A click point in browser coordinates. 54 is the list's top edge and x = 300 lies well inside the
// list. getRowPosition with true takes scrolling into account, so the row must be on screen when
// this is called. In an unscrolled list without a border, row 5 gives 5 * 28 + 14 = 154, so y =
// 208.
juce::Point<float> rowCentre (nolvui::panels::ClipBrowser& b, int r)
{
    return { 300.0f, 54.0f + (float) b.getList().getRowPosition (r, true).getCentreY() };
}
} // namespace

TEST (ClipBrowserList, ListsTheTableInOrderAndSearchesNamesIgnoringCaseAndBlanks)
{
    auto proc = editortest::makePlugin();
    nolvui::panels::ClipBrowser browser (proc->clipDocument());
    browser.setBounds (0, 0, 1080, 904);

    // Stops the test on a wrong count, before the loop below reads the rows by index.
    ASSERT_EQ (browser.getNumRows(), nolvclip::kNumClipPatterns);
    // With no search text, row i holds table index i. The pick tests rely on this when they use
    // one number both as the row and as the expected pattern index.
    for (int i = 0; i < nolvclip::kNumClipPatterns; ++i)
        ASSERT_EQ (browser.getRows()[i], i);
    EXPECT_EQ (nolvui::panels::ClipBrowser::nameOf (browser.getRows()[0]), "Afterhour Roll");
    // An index on either side of the table gives an empty name: -1 here, and the first index past
    // the end on the next line.
    EXPECT_EQ (nolvui::panels::ClipBrowser::nameOf (-1), "");
    EXPECT_EQ (nolvui::panels::ClipBrowser::nameOf (nolvclip::kNumClipPatterns), "");

    // The first row: its name from x = 16 and its number (1) right-aligned before w - 10.
    const auto first = paintRow (browser, 0, false);
    // The last 48 pixels, from x = 1012, are scanned for the number and the rest for the name, so
    // neither span can include the other's ink.
    const auto name = inkSpan (first, 3, 1060 - 48), number = inkSpan (first, 1060 - 48, 1060);
    EXPECT_GE (name.first, 16);
    EXPECT_LT (name.first, 20);
    EXPECT_GT (number.first, 1060 - 20) << "a one-digit number";
    EXPECT_LE (number.second, 1060 - 10);
    // Row 105 shows 106. Both numbers are right-aligned, so three digits must begin further left
    // than one digit does. This needs a table of at least 106 entries.
    const auto last = paintRow (browser, 105, false);
    EXPECT_LT (inkSpan (last, 1060 - 48, 1060).first, number.first - 10) << "106 is wider than 1";

    struct Case { const char* text; bool (*match) (const juce::String&); };
    // Each case carries its own rule, and the expected rows are worked out from the table's names,
    // so no index is written down here. " ROLL " tests trimming and case together, "roll & lift" a
    // whole name with blanks inside it, and blanks alone count as no search.
    const Case cases[] = {
        { " ROLL ", [] (const juce::String& n) { return n.containsIgnoreCase ("roll"); } },
        { "roll & lift", [] (const juce::String& n) { return n.equalsIgnoreCase ("Roll & Lift"); } },
        { "   ", [] (const juce::String&) { return true; } },
        { "no such bassline", [] (const juce::String&) { return false; } },
    };
    for (const auto& c : cases)
    {
        // The cases share one browser, so each text replaces the one before it. The blank case
        // therefore also shows that a narrowed list widens again.
        type (browser, c.text);
        std::vector<int> expected;
        for (int i = 0; i < nolvclip::kNumClipPatterns; ++i)
            if (c.match (nolvui::panels::ClipBrowser::nameOf (i)))
                expected.push_back (i);
        EXPECT_EQ (rowsOf (browser), expected) << c.text;
        EXPECT_TRUE (browser.getList().isVisible()) << "an empty result shows an empty list, no message";
    }
    type (browser, "roll");
    // The comparison above would also pass if no name held "roll" and both lists were empty. This
    // makes sure the search really finds rows.
    EXPECT_GE (browser.getNumRows(), 10);

    // Escape empties the field and its undo history and lists everything again.
    browser.getSearch().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    browsertest::settle();
    EXPECT_TRUE (browser.getSearch().isEmpty());
    EXPECT_FALSE (browser.getSearch().undo());
    EXPECT_EQ (browser.getNumRows(), nolvclip::kNumClipPatterns);
}

TEST (ClipBrowserPick, PicksInARowAreOneUndoStepAndTheRenderThreadPlaysTheLastOne)
{
    auto proc = editortest::makePlugin();
    // Needed before processBlock further down; 512 is also the length of the buffer used there.
    proc->prepareToPlay (48000.0, 512);
    auto& doc = proc->clipDocument();

    // An edited clip, as the clip page leaves it: the edit closes its own undo step.
    nolvclip::ClipDocument::EditSession gesture (doc);
    doc.clipDrawNote (2 * nolvclip::kTicksPerSixteenth, nolvclip::kTicksPerSixteenth, 50);
    gesture.end();
    const auto edited = ClipDocumentProbe::clip (doc);
    // The depth after the edit is the baseline. Later counts are relative to it, so they do not
    // depend on how many steps the edit took.
    const auto undoSteps = ClipDocumentProbe::undo (doc).size();

    OverlayWindow<nolvui::panels::ClipBrowser> window (proc->clipDocument());
    auto& browser = window.overlay;
    int picked = 0, closed = 0;
    browser.onPicked = [&] { ++picked; };
    browser.onClose = [&] { ++closed; };
    window.put();

    // The list is unfiltered, so row 25 is pattern 25. It ends at 26 * 28 = 728, within the list's
    // 842 pixels at the editor's size.
    for (const int r : { 5, 17, 25 })   // all on screen
        window.click (rowCentre (browser, r));
    EXPECT_EQ (picked, 3);
    // A single click loads but leaves the browser open, so several basslines can be tried in a
    // row.
    EXPECT_EQ (closed, 0);
    EXPECT_EQ (ClipDocumentProbe::patternIndex (doc), 25);
    EXPECT_TRUE (ClipDocumentProbe::clip (doc) == nolvclip::patternClip (25));
    // Three picks add one step, not three.
    EXPECT_EQ (ClipDocumentProbe::undo (doc).size(), undoSteps + 1);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // This thread stands in for the render thread. A single block has to be enough for it to take
    // over the clip of the last pick.
    proc->processBlock (buffer, midi);
    EXPECT_TRUE (proc->shared().clipHandOver.playing() == nolvclip::patternClip (25));

    // One undo brings back the edited clip as it was before the first pick.
    ASSERT_TRUE (doc.undoClip());
    EXPECT_TRUE (ClipDocumentProbe::clip (doc) == edited);
    // Undo restores the loaded index together with the notes; otherwise the browser would go on
    // marking row 25 over the edited clip.
    EXPECT_EQ (ClipDocumentProbe::patternIndex (doc), 0);
    EXPECT_EQ (ClipDocumentProbe::undo (doc).size(), undoSteps);

    // Below the last row: no load and no undo step.
    type (browser, "roll");
    window.click ({ 300.0f, 800.0f });
    EXPECT_TRUE (ClipDocumentProbe::clip (doc) == edited);
    EXPECT_EQ (ClipDocumentProbe::undo (doc).size(), undoSteps);

    // A double-click loads (one step) and closes; the close key closes.
    window.doubleClick (rowCentre (browser, 1));
    EXPECT_EQ (ClipDocumentProbe::patternIndex (doc), browser.getRows()[1]);
    EXPECT_EQ (ClipDocumentProbe::undo (doc).size(), undoSteps + 1);
    EXPECT_EQ (closed, 1);
    // onClose only counts here and does not hide the browser, which is why it can be closed a
    // second time.
    window.click (browser.getCloseButton().getBounds().getCentre().toFloat());
    EXPECT_EQ (closed, 2);
}

TEST (ClipBrowserPick, TheLoadedRowStaysMarkedThroughEditsAndAReloadReplacesThem)
{
    auto proc = editortest::makePlugin();
    auto& doc = proc->clipDocument();
    nolvui::panels::ClipBrowser browser (proc->clipDocument());
    browser.setBounds (0, 0, 1080, 904);
    // Calls the list's click handler directly. Row 30 starts at 30 * 28 = 840 in a list 842 pixels
    // high, so a real click would have almost nothing to hit.
    const auto click = [&browser] (int r)
    {
        browser.listBoxItemClicked (r, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f,
                                                         0, 0, 0, 0, &browser, &browser, {}, {}, {}, 1, false));
    };

    click (30);
    // Pixel (1, 14) lies in the mark at the left edge. (8, 4) shows the row's fill, left of the
    // text that starts at x = 16.
    EXPECT_EQ (paintRow (browser, 30, false).getPixelAt (1, 14), juce::Colour (0xff9e1f14));
    EXPECT_EQ (paintRow (browser, 30, false).getPixelAt (8, 4), juce::Colour (0xff3a0810));
    EXPECT_EQ (paintRow (browser, 31, false).getPixelAt (1, 14), juce::Colour (0xff0a0303));
    // Selected and loaded are separate states: a selected row that is not loaded gets its own
    // fill, without the loaded mark.
    EXPECT_EQ (paintRow (browser, 31, true).getPixelAt (1, 14), juce::Colour (0xff220a10));
    EXPECT_EQ (paintRow (browser, 31, false).getPixelAt (500, 27), juce::Colour (0xff2a1212)) << "separator";
    // A ListBox may ask for rows past the end of the data; those must leave the image untouched.
    EXPECT_EQ (paintRow (browser, nolvclip::kNumClipPatterns, false).getPixelAt (1, 14), juce::Colour (0));

    nolvclip::ClipDocument::EditSession gesture (doc);
    doc.clipDrawNote (3 * nolvclip::kTicksPerSixteenth, nolvclip::kTicksPerSixteenth, 60);
    gesture.end();
    const auto edited = ClipDocumentProbe::clip (doc);
    // Proves that the edit changed the clip. Without that, the mark check below would say nothing
    // about edited clips.
    ASSERT_FALSE (edited == nolvclip::patternClip (30));
    EXPECT_EQ (paintRow (browser, 30, false).getPixelAt (1, 14), juce::Colour (0xff9e1f14)) << "still the loaded bassline";

    // Picking the loaded row again replaces the edits, undoably.
    click (30);
    EXPECT_TRUE (ClipDocumentProbe::clip (doc) == nolvclip::patternClip (30));
    ASSERT_TRUE (doc.undoClip());
    EXPECT_TRUE (ClipDocumentProbe::clip (doc) == edited);

    // The selection follows the loaded bassline at the next filter (undo, the clip page's arrows).
    doc.applyClipPattern (77);
    browser.applyFilter();
    EXPECT_EQ (browser.getList().getSelectedRow(), 77);
    // Row 77 covers 77 * 28 = 2156 to 78 * 28 = 2184. Both edges must be within the view, so the
    // list has to scroll.
    const int viewY = browser.getList().getViewport()->getViewPositionY();
    EXPECT_LE (viewY, 77 * 28);
    EXPECT_GE (viewY + browser.getList().getViewport()->getViewHeight(), 78 * 28);
}

TEST (ClipBrowserSearch, TheTextIsKeptWhenThePanelClosesAndFiltersAtTheNextOpening)
{
    auto proc = editortest::makePlugin();
    OverlayWindow<nolvui::panels::ClipBrowser> window (proc->clipDocument());
    auto& browser = window.overlay;
    browser.onClose = [&browser] { browser.setVisible (false); };
    window.put();

    std::vector<int> found;
    browsertest::runWithOwnFocus (window, [&] (browsertest::Checks& c)
    {
        // Starts from an empty field, so the typed text is exactly "fifth" whatever was there
        // before.
        browser.getSearch().clear();
        browser.getSearch().grabKeyboardFocus();
        // These keys go through the window to whichever component has the focus, unlike type(),
        // which sets the text directly.
        for (const auto ch : juce::String ("fifth"))
            window.key (juce::KeyPress (ch, {}, ch));
        browsertest::settle();
        c.expect (browser.getSearch().getText() == "fifth", "typed: " + browser.getSearch().getText());
        found = rowsOf (browser);
        // The result must be neither empty nor the full table, or the check that the rows stay
        // after Return would prove little.
        c.expect (! found.empty() && found.size() < (size_t) nolvclip::kNumClipPatterns, "fifth: " + juce::String ((int) found.size()) + " rows");

        // Return hands the keys to the list, as in the preset browser; the rows stay, and the
        // search text with them.
        window.key (juce::KeyPress (juce::KeyPress::returnKey));
        browsertest::settle();
        c.expect (browser.getList().hasKeyboardFocus (false), "Return focuses the list");
        c.expect (rowsOf (browser) == found && browser.getList().getSelectedRow() >= 0, "the rows stay, one selected");
        c.expect (browser.getSearch().getText() == "fifth", "the text stays");
    });
    // Sets the state again, so the rest does not depend on what the focus part left behind. With
    // false the field reports no change, so the filter has to be run by hand.
    browser.getSearch().setText ("fifth", false);
    browser.applyFilter();
    found = rowsOf (browser);

    window.click (browser.getCloseButton().getBounds().getCentre().toFloat());
    ASSERT_FALSE (browser.isVisible());

    // The editor's opening: filter, lay out, cover, show.
    browser.applyFilter();
    browser.setBounds (window.getLocalBounds());
    browser.setVisible (true);
    EXPECT_EQ (browser.getSearch().getText(), "fifth");
    EXPECT_EQ (rowsOf (browser), found);
}

TEST (ClipBrowserLayout, GeometryAtTheEditorSize)
{
    auto proc = editortest::makePlugin();
    nolvui::panels::ClipBrowser browser (proc->clipDocument());
    browser.setBounds (0, 0, 1080, 904);
    // At a width of 1080 the close button ends at 1008 + 58 = 1066, the search field at 984 and
    // the title at 754, so none of them overlap.
    EXPECT_EQ (browser.getCloseButton().getBounds(), juce::Rectangle<int> (1008, 10, 58, 26));
    EXPECT_EQ (browser.getSearch().getBounds(), juce::Rectangle<int> (764, 9, 220, 28));
    EXPECT_EQ (browser.getTitle().getBounds(), juce::Rectangle<int> (18, 0, 736, 46));
    // The list leaves 10 pixels on each side (1080 - 20 = 1060) and 8 at the bottom (54 + 842 =
    // 896 of 904). rowCentre and paintRow use the same 54, 1060 and 28, so change them together.
    EXPECT_EQ (browser.getList().getBounds(), juce::Rectangle<int> (10, 54, 1060, 842));
    EXPECT_EQ (browser.getList().getName(), "clipBrowser");
    EXPECT_EQ (browser.getList().getRowHeight(), 28);

    // The points are chosen to miss the text and rows: y = 20 and 44 are in the 46-pixel header, x
    // = 5 is left of the list, and y = 50 is between header and list.
    const auto img = browsertest::paint (browser);
    EXPECT_EQ (img.getPixelAt (300, 20), juce::Colour (0xff140404)) << "header band";
    EXPECT_EQ (img.getPixelAt (300, 44), juce::Colour (0xff9e1f14)) << "header rule";
    EXPECT_EQ (img.getPixelAt (5, 500), juce::Colour (0xff080202)) << "backdrop";
    EXPECT_EQ (img.getPixelAt (176, 50), juce::Colour (0xff080202)) << "no column divider";

    // Simple subtraction would give a list height of 30 - 54 - 8 = -32. Painting at this size only
    // has to get through; the image is not looked at.
    browser.setSize (200, 30);   // smaller than the header: nothing negative
    for (auto* c : browser.getChildren())
        EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0);
    browsertest::paint (browser);
}

TEST (ClipBrowserSnapshot, FullListAndASearch)
{
    auto proc = editortest::makePlugin();
    proc->clipDocument().applyClipPattern (40);
    OverlayWindow<nolvui::panels::ClipBrowser> window (proc->clipDocument());
    auto& browser = window.overlay;
    auto& list = browser.getList();
    // Also brings the loaded row into view: row 40 starts at 40 * 28 = 1120, below the 842 pixels
    // that show without scrolling.
    browser.applyFilter();
    const auto all = browsertest::paint (window);
    editortest::writeSnapshot (all, "clip-browser-all");
    // The loaded bassline's row is in view and marked.
    const int loaded = browser.getRows().indexOf (40);
    ASSERT_GE (loaded, 0);
    EXPECT_EQ (browsertest::rowMark (all, window, list, loaded), browsertest::kCurrentRowMark);

    type (browser, "roll");
    ASSERT_GT (browser.getNumRows(), 2);
    // With the loaded row filtered out, no mark of its own can be mistaken for the selected or the
    // plain look checked below.
    ASSERT_EQ (browser.getRows().indexOf (40), -1) << "the loaded bassline is not a roll";
    // true means the list does not scroll to the row. Row 2 is near the top, and more than two
    // rows were asserted above.
    list.selectRow (2, true);
    const auto roll = browsertest::paint (window);
    editortest::writeSnapshot (roll, "clip-browser-roll");
    EXPECT_EQ (browsertest::rowMark (roll, window, list, 2), browsertest::kSelectedRow);
    EXPECT_EQ (browsertest::rowMark (roll, window, list, 1), browsertest::kPlainRow);
}
