#include "ui/toolkit/TextDialog.h"

namespace nolvui
{
void showTextDialog (juce::AlertWindow& dialog, juce::ModalComponentManager::Callback* callback)
{
    // The buttons carry focus order 1; fields of the same order sort above them by position, so
    // the first field is the dialog's default component, the one that takes the keyboard both
    // when the dialog grabs it now and when its window gains the focus later (a window manager
    // may give it only once the window is mapped).
    for (auto* child : dialog.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            field->setExplicitFocusOrder (1);
    dialog.enterModalState (true, callback, true);
}
} // namespace nolvui
