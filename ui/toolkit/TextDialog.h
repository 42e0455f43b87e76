#pragma once
// A dialog that asks for text (a value, a preset name) shown so the keyboard lands in its field.
// The framework's alert window puts its buttons first in the focus order, so when it takes the
// keyboard on showing, a button gets it: typed text goes nowhere and Return presses the button
// with the text the dialog offered. Message thread.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nolvui
{
// Makes the dialog modal (deleted when dismissed, the callback told its result) with its first
// text field holding the keyboard, its text selected so typing replaces it. Return presses the
// button registered for Return, Escape the one for Escape; Tab moves from the field to the
// buttons and round again.
void showTextDialog (juce::AlertWindow& dialog, juce::ModalComponentManager::Callback* callback);
} // namespace nolvui
