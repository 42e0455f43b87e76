#pragma once
// What the preset and bassline browsers share: a search field above a list of rows, driven alike
// by the mouse and the keyboard. A click loads a row; a double-click loads it and closes. Typing
// filters; Return or an arrow in the field goes to the list; Return in the list loads the selected
// row and stays open (the arrows and Return again try the next one); Escape in the list closes;
// Escape in the field clears it, and with nothing to clear closes. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "ui/panels/SearchEditor.h"

namespace nolvui::panels
{
class ListBrowser : public juce::Component,
                    public juce::ListBoxModel
{
public:
    // Called after a double-click load, by the close button and by Escape.
    std::function<void()> onClose;

    // Rebuilds the rows from the search text (and whatever else the browser filters by).
    virtual void applyFilter() = 0;

    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;
    bool keyPressed (const juce::KeyPress&) override;

protected:
    // Loads the entry of a row; true when it loaded (the panel stays open when nothing was, so
    // the musician sees the click did not take).
    virtual bool loadRow (int row) = 0;
    void close();
    // Gives the field its keys: filtering as it changes, Escape, and the way into the list.
    void linkSearchToList (SearchEditor&, juce::ListBox&);

private:
    // Up, Down and Return in the field: select the first row when none is, focus the list.
    void moveFocusToList (juce::ListBox&);
};
} // namespace nolvui::panels
