/*
 * Lists the factory basslines whose names contain the search text and loads the chosen one into
 * the clip document. applyFilter stores the matching pattern indices in rows; counting, painting
 * and loading go through that array, so a row number means nothing without it. ListBrowser
 * supplies the mouse and keyboard handling and calls back into applyFilter and loadRow.
 */
#include "ui/panels/ClipBrowser.h"

#include "processor/clip/Clip.h"
#include "ui/panels/BrowserLook.h"

namespace nolvui::panels
{
ClipBrowser::ClipBrowser (nolvclip::ClipDocument& d) : document (d)
{
    styleTitle (title, "BASSLINES");
    addAndMakeVisible (title);

    const juce::Colour tint (0xff9e1f14);
    search.setTextToShowWhenEmpty ("search...", juce::Colour (0x66ff6070));
    search.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff140404));
    search.setColour (juce::TextEditor::textColourId, kTitleInk);
    search.setColour (juce::TextEditor::outlineColourId, tint.withAlpha ((juce::uint8) 0x80));
    search.setColour (juce::TextEditor::focusedOutlineColourId, tint);
    search.setColour (juce::TextEditor::highlightColourId, tint);
    search.setFont (monoFont (13.0f));
    search.setJustification (juce::Justification::centredLeft);
    linkSearchToList (search, list);
    // First in the focus order, so the panel brought to the front gives the field the keyboard.
    search.setExplicitFocusOrder (1);
    addAndMakeVisible (search);

    styleCloseButton (closeButton);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);

    styleList (list);
    addAndMakeVisible (list);

    applyFilter();
}

juce::String ClipBrowser::nameOf (int index)
{
    if (index < 0 || index >= nolvclip::kNumClipPatterns || nolvclip::kClipPatterns[index].name == nullptr)
        return {};
    return juce::String (juce::CharPointer_UTF8 (nolvclip::kClipPatterns[index].name));
}

void ClipBrowser::applyFilter()
{
    const auto query = search.getText().trim().toLowerCase();
    rows.clearQuick();
    for (int i = 0; i < nolvclip::kNumClipPatterns; ++i)
        if (query.isEmpty() || nameOf (i).toLowerCase().contains (query))
            rows.add (i);

    // The list must learn the new row count before a row is selected. With rows {3, 40, 77} and
    // bassline 40 loaded, r is 1; when the filter hides the loaded bassline, r is -1 and nothing
    // is selected here.
    list.updateContent();
    if (const int r = rows.indexOf (document.status().patternIndex); r >= 0)
    {
        list.selectRow (r, true);
        list.scrollToEnsureRowIsOnscreen (r);
    }
    // A row number may now stand for another bassline, so the visible rows are painted afresh.
    list.repaint();
}

void ClipBrowser::paint (juce::Graphics& g)
{
    paintPanel (g, getWidth(), getHeight());
}

void ClipBrowser::resized()
{
    auto area = getLocalBounds();
    auto header = area.removeFromTop (kHeaderHeight);
    // Taken from the right edge inwards: at width 900 the button spans x 828 to 886, the field 584
    // to 804, and the title gets the rest.
    closeButton.setBounds (header.removeFromRight (86).reduced (14, 10));
    search.setBounds (header.removeFromRight (240).reduced (10, 9));
    title.setBounds (header.withTrimmedLeft (18));
    list.setBounds (area.reduced (10, 8));
}

int ClipBrowser::getNumRows()
{
    return rows.size();
}

void ClipBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (row < 0 || row >= rows.size())
        return;

    const int idx = rows[row];
    const bool loaded = idx == document.status().patternIndex;

    g.setColour (paintRowBase (g, width, height, loaded, rowIsSelected));
    g.setFont (monoFont (13.0f));
    g.drawText (nameOf (idx), juce::Rectangle<int> (16, 0, juce::jmax (0, width - 60), height),
                juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0x59ff6070));
    g.setFont (monoFont (11.0f));
    // Numbered by place in the table, not in the filtered list: index 40 shows 41 whatever the
    // search.
    g.drawText (juce::String (idx + 1), juce::Rectangle<int> (width - 48, 0, 38, height),
                juce::Justification::centredRight, false);
}

bool ClipBrowser::loadRow (int row)
{
    if (row < 0 || row >= rows.size())
        return false;

    // Loads in a row, with no edit between them, share the one undo step the first one opens;
    // a load of the bassline already loaded still replaces any edits (undoably).
    document.clipCheckpoint();
    document.applyClipPattern (rows[row]);
    // The filter and rows stay as they are; only the loaded mark moves, and paintListBoxItem reads
    // it from the document.
    list.repaint();
    if (onPicked)
        onPicked();
    return true;
}
} // namespace nolvui::panels
