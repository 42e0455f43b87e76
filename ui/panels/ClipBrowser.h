#pragma once
// The bassline browser: an overlay over the whole editor listing the 106 factory basslines with a
// search field in its header. A click on a row loads that bassline into the clip (undoable: loads
// in a row share one undo step); a double-click loads it and closes the panel. From the keyboard:
// typing filters, Return or an arrow in the field goes to the list, the arrows choose a row,
// Return loads it; Escape clears the search, and with nothing to clear closes the panel.
//
// The editor owns one and adds it hidden; to open it: applyFilter(), give it its whole area, show
// it and bring it to the front with the keyboard focus. The search text is kept between openings.
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "processor/clip/ClipDocument.h"
#include "ui/panels/ListBrowser.h"
#include "ui/panels/SearchEditor.h"

namespace nolvui::panels
{
class ClipBrowser : public ListBrowser
{
public:
    explicit ClipBrowser (nolvclip::ClipDocument&);

    // Called after a row click has loaded a bassline.
    std::function<void()> onPicked;

private:
    nolvclip::ClipDocument& document;   // the clip the basslines load into
    juce::ListBox list { "clipBrowser", this };
    juce::TextButton closeButton;
    juce::Label title;
    SearchEditor search;
    juce::Array<int> rows;                 // bassline indices (0..105) of the rows shown

public:
    // Rebuilds the rows from the search text and selects and scrolls to the loaded bassline's row.
    void applyFilter() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;

    // Access for tests and the editor.
    const juce::Array<int>& getRows() const noexcept { return rows; }
    juce::ListBox& getList() noexcept { return list; }
    juce::TextEditor& getSearch() noexcept { return search; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::Label& getTitle() noexcept { return title; }

    // The name shown for a bassline index: empty beyond the table or for an absent name.
    static juce::String nameOf (int index);

private:
    // Loads the bassline of a row; true when the row exists.
    bool loadRow (int row) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipBrowser)
};
} // namespace nolvui::panels
