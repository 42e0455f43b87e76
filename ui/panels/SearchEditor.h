#pragma once
// A single-line text field whose owner may take keys before the field edits with them (the preset
// browser hands the arrow keys to its list). Message thread.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nolvui::panels
{
class SearchEditor : public juce::TextEditor
{
public:
    // Asked first for every key; true consumes it, false lets the field handle it as usual.
    std::function<bool (const juce::KeyPress&)> onKey;

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (onKey && onKey (key))
            return true;
        return juce::TextEditor::keyPressed (key);
    }
};
} // namespace nolvui::panels
