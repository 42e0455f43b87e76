#pragma once
// The preset browser: an overlay over the whole editor listing the factory and user presets, with
// a column of category buttons on the left and a search field above the list. A click on a row loads
// that preset at once; a double-click loads it and closes the panel. From the keyboard: typing
// filters, Return or an arrow in the field goes to the list, the arrows choose a row, Return loads
// it; Escape clears the search, and with nothing to clear closes the panel.
//
// The editor owns one, adds it hidden and, to open it: clears the search (forgetSearch), calls
// refresh(), gives it its whole area, shows it and brings it to the front with
// the keyboard focus. After saving a preset it calls refresh() so the new entry is listed.
// Message thread only; it reads the processor's preset list through its listing and loads only
// through selectPreset.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "processor/PluginProcessor.h"
#include "ui/panels/ListBrowser.h"
#include "ui/panels/SearchEditor.h"
#include "ui/toolkit/ClearButton.h"
#include "ui/toolkit/NolvScrollBarLookAndFeel.h"

namespace nolvui::panels
{
class PresetBrowser : public ListBrowser
{
public:
    explicit PresetBrowser (nolvprocessor::NolvBassSynthAudioProcessor&);
    ~PresetBrowser() override;

    // Called after a row click has loaded a preset (not when the preset could not be read).
    std::function<void()> onLoaded;

private:
    nolvprocessor::NolvBassSynthAudioProcessor& processor;
    NolvScrollBarLookAndFeel scrollLook;   // outlives the list's scroll bar, which uses it
    juce::ListBox list { "presetBrowser", this };
    juce::OwnedArray<juce::TextButton> categoryButtons;
    juce::TextButton closeButton;
    juce::Label title;
    SearchEditor search;
    ClearButton clearButton;
    juce::Label noResults;
    juce::Array<int> rows;                 // preset indices of the rows shown, in list order
    juce::String category { "All" };       // the selected category, as stored in the presets

public:
    // Rebuilds the category buttons from the preset list, keeps the selected category while it still
    // exists (else "All"), filters again and lays the panel out.
    void refresh();
    // Selects a category by its stored name, lights its button(s) and filters again.
    void selectCategory (const juce::String& name);
    // Rebuilds the rows from the category and the search text, shows the list or "No presets
    // found", and selects and scrolls to the current preset's row when it is listed.
    void applyFilter() override;
    // Empties the search field and filters again; nothing when it holds no text (the editor
    // clears it before each opening).
    void forgetSearch()
    {
        if (search.getText().isNotEmpty())
        {
            search.clear();
            applyFilter();
        }
    }

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;

    // Read access for tests and the editor.
    const juce::Array<int>& getRows() const noexcept { return rows; }
    const juce::String& getCategory() const noexcept { return category; }
    juce::ListBox& getList() noexcept { return list; }
    const juce::OwnedArray<juce::TextButton>& getCategoryButtons() const noexcept { return categoryButtons; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::Button& getClearButton() noexcept { return clearButton; }
    SearchEditor& searchField() noexcept { return search; }
    juce::Label& getNoResultsLabel() noexcept { return noResults; }
    juce::Label& getTitle() noexcept { return title; }

private:
    bool passes (const nolvprocessor::NolvBassSynthAudioProcessor::PresetEntry&, int index, const juce::String& query) const;
    void clearSearch();
    // Loads the preset of a row; true when it loaded.
    bool loadRow (int row) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
} // namespace nolvui::panels
