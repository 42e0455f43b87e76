/*
 * Shows the processor's presets in two stages: refresh turns their categories into buttons, then
 * applyFilter reduces the list to the preset indices kept in rows. Painting and loading translate
 * a row to a preset through rows, so a changed preset list needs a refresh before the rows match
 * it again. Loading reports its success back to ListBrowser, which closes the panel on a
 * double-click only if it worked.
 */
#include "ui/panels/PresetBrowser.h"

#include "ui/panels/BrowserLook.h"
#include "ui/toolkit/Palette.h"

namespace nolvui::panels
{
namespace
{
// The member category starts as "All" in the header, which must equal kAll: refresh and passes
// compare these strings, case included.
const juce::String kAll { "All" }, kUser { "User" };

// A factory entry named INIT after the first is a placeholder: never listed, no category.
bool isSpareInit (const nolvprocessor::NolvBassSynthAudioProcessor::PresetEntry& p, int index)
{
    return ! p.isUser && index > 0 && p.name == "INIT";
}
} // namespace

PresetBrowser::PresetBrowser (nolvprocessor::NolvBassSynthAudioProcessor& p) : processor (p)
{
    styleTitle (title, "PRESETS");
    addAndMakeVisible (title);

    styleCloseButton (closeButton);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);

    search.setTextToShowWhenEmpty ("Search presets", juce::Colour (0x66ff6070));
    search.setColour (juce::TextEditor::backgroundColourId, kInner);
    search.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    search.setColour (juce::TextEditor::outlineColourId, kRed.withAlpha ((juce::uint8) 0x73));
    search.setColour (juce::TextEditor::focusedOutlineColourId, kRed);
    search.setColour (juce::TextEditor::highlightColourId, kRed.withAlpha ((juce::uint8) 0x80));
    search.setColour (juce::CaretComponent::caretColourId, kRed);
    search.setFont (monoFont (13.0f));
    search.setJustification (juce::Justification::centredLeft);
    // The wide right border keeps typed text clear of the clear cross.
    search.setBorder (juce::BorderSize<int> (1, 8, 1, 26));
    linkSearchToList (search, list);
    // First in the focus order: the editor brings the browser to the front with the keyboard
    // focus, which goes to the first child that takes keys. Without this that is CLOSE (top
    // right, above the field), so typing reached nothing and Return closed the browser.
    search.setExplicitFocusOrder (1);
    addAndMakeVisible (search);

    // Filtering comes last because it hides this button; by then the field has been given the
    // focus, so typing can go on.
    clearButton.onClick = [this]
    {
        clearSearch();
        search.grabKeyboardFocus();
        applyFilter();
    };
    addChildComponent (clearButton);

    noResults.setText ("No presets found", juce::dontSendNotification);
    noResults.setJustificationType (juce::Justification::centred);
    noResults.setColour (juce::Label::textColourId, juce::Colour (0x73ff6070));
    noResults.setColour (juce::Label::backgroundColourId, kListBackground);
    noResults.setFont (monoFont (13.0f));
    addChildComponent (noResults);

    styleList (list);
    list.getVerticalScrollBar().setLookAndFeel (&scrollLook);
    list.getViewport()->setScrollBarThickness (7);
    addAndMakeVisible (list);

    refresh();
}

PresetBrowser::~PresetBrowser()
{
    // setLookAndFeel takes no ownership, so the scroll bar is detached while scrollLook and list
    // both still exist.
    list.getVerticalScrollBar().setLookAndFeel (nullptr);
}

void PresetBrowser::refresh()
{
    juce::StringArray names { kAll };
    bool anyUser = false;
    const auto listing = processor.presetListing();
    // Categories keep the order of their first appearance, with User last: factory entries in
    // Lead, Sub, Lead plus one user preset give All, Lead, Sub, User. A user preset's own category
    // adds no button.
    for (int i = 0; i < (int) listing.entries.size(); ++i)
    {
        const auto& p = listing.entries[(size_t) i];
        if (p.isUser)
            anyUser = true;
        else if (! isSpareInit (p, i) && p.category.isNotEmpty() && ! names.contains (p.category))
            names.add (p.category);
    }
    if (anyUser)
        names.add (kUser);

    // Deletes the old buttons, so refresh must not run from a category button's own click;
    // selectCategory, which those clicks call, leaves the buttons in place.
    categoryButtons.clear();
    for (const auto& name : names)
    {
        auto* b = categoryButtons.add (std::make_unique<juce::TextButton> (name.toUpperCase()));
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff180808));
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff9e1f14));
        b->setColour (juce::TextButton::textColourOffId, juce::Colour (0xb2ff6070));
        b->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        b->onClick = [this, name] { selectCategory (name); };
        addAndMakeVisible (b);
    }

    // Happens, for example, when User was selected and no user preset is left.
    if (! names.contains (category))
        category = kAll;
    selectCategory (category);
    // The new buttons have no bounds yet, and an unchanged panel size would bring no resized call.
    resized();
}

void PresetBrowser::selectCategory (const juce::String& name)
{
    category = name;
    // Buttons show the upper-cased name, so two categories differing only in case light together.
    const auto shown = name.toUpperCase();
    for (auto* b : categoryButtons)
        b->setToggleState (b->getButtonText() == shown, juce::dontSendNotification);
    applyFilter();
}

// The query must come trimmed and lower-cased, as applyFilter makes it. It is matched against the
// category too, so typing lead under All also lists presets filed under Lead, whatever their
// names. A user preset filed under Lead shows under All and User but not under the Lead button.
bool PresetBrowser::passes (const nolvprocessor::NolvBassSynthAudioProcessor::PresetEntry& p, int index, const juce::String& query) const
{
    if (isSpareInit (p, index))
        return false;

    const bool inCategory = category == kAll || (category == kUser ? p.isUser : (! p.isUser && p.category == category));
    if (! inCategory)
        return false;

    return query.isEmpty() || p.name.toLowerCase().contains (query) || p.category.toLowerCase().contains (query);
}

void PresetBrowser::applyFilter()
{
    const auto query = search.getText().trim().toLowerCase();
    const auto listing = processor.presetListing();
    const int current = listing.current;
    rows.clearQuick();
    for (int i = 0; i < (int) listing.entries.size(); ++i)
        if (passes (listing.entries[(size_t) i], i, query))
            rows.add (i);

    // The query is trimmed, so a field holding only spaces filters nothing out and shows no cross.
    clearButton.setVisible (query.isNotEmpty());
    noResults.setVisible (rows.isEmpty());
    list.setVisible (! rows.isEmpty());
    list.updateContent();

    if (const int r = rows.indexOf (current); r >= 0)
    {
        list.selectRow (r, true);
        list.scrollToEnsureRowIsOnscreen (r);
    }
    list.repaint();
}

// Leaves rows as they were: clear() does not run onTextChange, so the caller has to filter
// afterwards.
void PresetBrowser::clearSearch()
{
    search.clear();   // text and undo history
    search.repaint();
}

void PresetBrowser::paint (juce::Graphics& g)
{
    const int h = getHeight();
    paintPanel (g, getWidth(), h);
    // The divider stands at the category column's width, 176. At height 500 it runs from y 48,
    // just under the header, to 496; the test keeps its height positive.
    if (h - 4 > 48)
    {
        g.setColour (juce::Colour (0xff2a1010));
        g.fillRect (juce::Rectangle<float> (176.0f, 48.0f, 1.0f, (float) (h - 52)));
    }
}

void PresetBrowser::resized()
{
    auto area = getLocalBounds();
    auto header = area.removeFromTop (kHeaderHeight);
    closeButton.setBounds (header.removeFromRight (86).reduced (14, 10));
    title.setBounds (header.withTrimmedLeft (18));

    auto column = area.removeFromLeft (176).reduced (10, 8);
    for (auto* b : categoryButtons)
        b->setBounds (column.removeFromTop (32).reduced (2, 3));

    auto right = area.reduced (10, 8);
    auto searchRow = right.removeFromTop (26);
    search.setBounds (searchRow);
    // Laid over the field's right end: 24 wide less 4 on each side leaves a 16 pixel cross, inside
    // the 26 pixel border set in the constructor.
    clearButton.setBounds (searchRow.removeFromRight (24).reduced (4));
    right.removeFromTop (8);
    list.setBounds (right);
    noResults.setBounds (right);
}

int PresetBrowser::getNumRows()
{
    return rows.size();
}

void PresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (row < 0 || row >= rows.size())
        return;

    const int idx = rows[row];
    const bool current = idx == processor.shownPreset().index;
    // The list may have shrunk since the last filter: such a row paints no name and no tag.
    const auto entry = processor.presetEntry (idx);
    const auto name = entry.has_value() ? entry->name : juce::String();
    const bool isUser = entry.has_value() && entry->isUser;

    g.setColour (paintRowBase (g, width, height, current, rowIsSelected));
    g.setFont (monoFont (13.0f));
    // At width 400 the name spans x 16 to 346 and the tag 346 to 390, so a long name stops short
    // of the tag.
    g.drawText (name, juce::Rectangle<int> (16, 0, juce::jmax (0, width - 70), height),
                juce::Justification::centredLeft, true);

    if (isUser)
    {
        g.setColour (juce::Colour (0xff2ad07c));
        g.setFont (monoFont (8.5f));
        g.drawText ("USER", juce::Rectangle<int> (width - 54, 0, 44, height), juce::Justification::centredRight, false);
    }
}

bool PresetBrowser::loadRow (int row)
{
    if (row < 0 || row >= rows.size())
        return false;

    // A user file that cannot be read loads nothing and changes nothing: no load is reported.
    const bool loaded = processor.selectPreset (rows[row]);
    // The current mark is read from the processor while painting, so a repaint is enough to move
    // it.
    list.repaint();
    if (loaded && onLoaded)
        onLoaded();
    return loaded;
}
} // namespace nolvui::panels
