/*
 * Turns clicks and keys into calls of loadRow, applyFilter and close, leaving the rows and what
 * they load to the derived browser. A derived constructor calls linkSearchToList to wire its field
 * and list; close only runs onClose, so hiding the panel is up to the owner.
 */
#include "ui/panels/ListBrowser.h"

namespace nolvui::panels
{
void ListBrowser::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    loadRow (row);
}

void ListBrowser::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (loadRow (row))
        close();
}

void ListBrowser::returnKeyPressed (int lastRowSelected)
{
    loadRow (lastRowSelected);
}

bool ListBrowser::keyPressed (const juce::KeyPress& key)
{
    // Escape from the list (the field handles its own first).
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        close();
        return true;
    }
    return false;
}

void ListBrowser::close()
{
    if (onClose)
        onClose();
}

// The callbacks hold references to both components, so these must live as long as the callbacks
// can run.
void ListBrowser::linkSearchToList (SearchEditor& search, juce::ListBox& list)
{
    search.onTextChange = [this] { applyFilter(); };
    search.onEscapeKey = [this, &search]
    {
        if (search.isEmpty())
        {
            close();
            return;
        }
        search.clear();   // text and undo history
        search.repaint();
        // clear() does not run onTextChange, so the rows are rebuilt here.
        applyFilter();
    };
    search.onReturnKey = [this, &list] { moveFocusToList (list); };
    search.onKey = [this, &list] (const juce::KeyPress& key)
    {
        const int code = key.getKeyCode();
        if (code != juce::KeyPress::upKey && code != juce::KeyPress::downKey)
            return false;
        moveFocusToList (list);
        return true;   // consumed even when there is no list to go to
    };
}

void ListBrowser::moveFocusToList (juce::ListBox& list)
{
    // With no rows the focus stays in the field, so typing can go on.
    if (getNumRows() <= 0)
        return;
    if (list.getSelectedRow() < 0)
        list.selectRow (0, true);
    list.grabKeyboardFocus();
}
} // namespace nolvui::panels
