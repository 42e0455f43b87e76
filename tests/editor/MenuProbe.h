#pragma once
// For the menu, dialog, key and A/B tests: the editor's members they look at, the popup menus read
// as a list of items, and the modal dialogs answered the way a user would (the real windows are
// shown; a test finds the one in front, types into it and presses one of its buttons).
#include <functional>
#include <vector>

#include "tests/editor/EditorProbe.h"
#include "tests/MessagePump.h"

struct MenuProbe
{
    static nolvui::header::AbComparison& ab (Editor& e) { return EditorProbe::ab (e); }
    static const juce::ValueTree& slotA (Editor& e) { return EditorProbe::abSlot (e, true); }
    static const juce::ValueTree& slotB (Editor& e) { return EditorProbe::abSlot (e, false); }
    static bool activeIsA (Editor& e) { return EditorProbe::abActiveIsA (e); }
    static juce::TextButton& buttonA (Editor& e) { return EditorProbe::textButton (e, "abButtonA"); }
    static juce::TextButton& buttonB (Editor& e) { return EditorProbe::textButton (e, "abButtonB"); }
    static juce::TextButton& copyButton (Editor& e) { return EditorProbe::textButton (e, "abCopyButton"); }
    static juce::TextButton& menuButton (Editor& e) { return EditorProbe::textButton (e, "menuButton"); }
    static juce::TextButton& presetPrev (Editor& e) { return EditorProbe::textButton (e, "presetPrevButton"); }
    static juce::TextButton& presetNext (Editor& e) { return EditorProbe::textButton (e, "presetNextButton"); }
    static juce::TextButton& clipPrev (Editor& e) { return EditorProbe::textButton (e, "clipPrevButton"); }
    static juce::TextButton& clipNext (Editor& e) { return EditorProbe::textButton (e, "clipNextButton"); }
    static juce::TextButton& clipPlay (Editor& e) { return EditorProbe::textButton (e, "clipPlayButton"); }
    static juce::Button& clipTab (Editor& e) { return EditorProbe::textButton (e, "clipTab"); }
    static juce::TextButton& clipUndo (Editor& e) { return EditorProbe::textButton (e, "clipUndoButton"); }
    static juce::TextButton& clipRedo (Editor& e) { return EditorProbe::textButton (e, "clipRedoButton"); }
    static juce::TextButton& lfoHz (Editor& e) { return EditorProbe::textButton (e, "lfoHzButton"); }
    static juce::TextButton& lfoBeat (Editor& e) { return EditorProbe::textButton (e, "lfoBeatButton"); }
    static juce::TextButton& filterLp (Editor& e) { return EditorProbe::textButton (e, "filterLpButton"); }
    static juce::TextButton& filterHp (Editor& e) { return EditorProbe::textButton (e, "filterHpButton"); }
    static juce::TextButton& slope12 (Editor& e) { return EditorProbe::textButton (e, "slope12Button"); }
    static juce::TextButton& slope24 (Editor& e) { return EditorProbe::textButton (e, "slope24Button"); }
    static juce::TextButton& updateBadge (Editor& e) { return EditorProbe::updateBadge (e); }
    static nolvui::panels::UpdateNote& updateNote (Editor& e) { return EditorProbe::updateNote (e); }
    static juce::Component& aboutPanel (Editor& e) { return EditorProbe::aboutPanel (e); }
    static nolvui::clip::ClipPanel& clipPanel (Editor& e) { return EditorProbe::clipPanel (e); }
    static nolvui::fx::FxPanel& fxPanel (Editor& e) { return EditorProbe::fxPanel (e); }
    static nolvui::fx::FxSlot& fxSlot (Editor& e, int k) { return EditorProbe::fxSlot (e, k); }
    static int shownFxUnit (Editor& e) { return EditorProbe::shownFxUnit (e); }
};

namespace menutest
{
using nolvtest::pumpUntil;

inline void pump (int ms = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// One row of a popup menu as the user sees it.
struct MenuRow
{
    int id;             // 0 for headers, separators and submenus
    juce::String text;  // "-" for a separator
    bool enabled, ticked, header, submenu;
};

inline std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({ item.itemID, item.isSeparator ? juce::String ("-") : item.text, item.isEnabled, item.isTicked,
                          item.isSectionHeader, item.subMenu != nullptr });
    }
    return rows;
}

inline const juce::PopupMenu* subMenuOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().subMenu.get();
    return nullptr;
}

// The dialog in front, once it is there (null when none comes).
inline juce::AlertWindow* frontDialog()
{
    juce::AlertWindow* found = nullptr;
    pumpUntil ([&] {
        found = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        return found != nullptr;
    }, 3000);
    return found;
}

// The texts of the dialog's buttons, in order.
inline juce::StringArray buttonsOf (juce::AlertWindow& dialog)
{
    juce::StringArray texts;
    for (auto* c : dialog.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (c))
            texts.add (b->getButtonText());
    return texts;
}

// Presses the dialog's button with this text, as a click would, and lets its callback run.
inline bool press (juce::AlertWindow& dialog, const juce::String& buttonText)
{
    if (! buttonsOf (dialog).contains (buttonText))
    {
        ADD_FAILURE() << "no button " << buttonText;
        return false;
    }
    juce::Component::SafePointer<juce::AlertWindow> gone (&dialog);
    dialog.triggerButtonClick (buttonText);
    return pumpUntil ([&] { return gone == nullptr; }, 3000);
}

// Presses a key in the dialog (Return, Escape), as the user would.
inline bool pressKey (juce::AlertWindow& dialog, int keyCode)
{
    juce::Component::SafePointer<juce::AlertWindow> gone (&dialog);
    static_cast<juce::Component&> (dialog).keyPressed (juce::KeyPress (keyCode));
    return pumpUntil ([&] { return gone == nullptr; }, 3000);
}

// Every open dialog dismissed, so one test's leftovers never answer the next one's questions.
inline void closeDialogs()
{
    while (auto* modal = juce::Component::getCurrentlyModalComponent())
    {
        modal->exitModalState (0);
        pump (10);
    }
    juce::PopupMenu::dismissAllActiveMenus();
    pump (10);
}

// The open popup menu windows, first opened first.
inline std::vector<juce::Component*> menuWindows()
{
    std::vector<juce::Component*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isShowing())
            found.push_back (c);
    return found;
}
} // namespace menutest
