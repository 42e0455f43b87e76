#pragma once
// One row of the effect chain on the FX page: the unit's lamp, title and effect type. A click
// shows the row's unit; dragging the row onto another row swaps the two in the chain (the drag
// belongs to the nearest DragAndDropContainer above the row). Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct FxSlotProbe;

namespace nolvui::fx
{
class FxSlot : public juce::Component,
               public juce::SettableTooltipClient,
               public juce::DragAndDropTarget
{
public:
    FxSlot();
    ~FxSlot() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    // The row's chain position, set once by the page; a drag from this row carries it.
    void setChainPosition (int position) noexcept { slotIndex = position; }
    // The unit the row stands for and whether it is the one shown; the page lays the row out and
    // repaints it after.
    void setUnit (int unit, bool shown) noexcept
    {
        rowUnit = unit;
        selected = shown;
    }
    int unit() const noexcept { return rowUnit; }
    // The lamp from the unit's on-switch; repaints only on a change.
    void showUnitOn (bool on)
    {
        if (on == unitOn)
            return;
        unitOn = on;
        repaint();
    }

    std::function<void (int from, int to)> onReorder;  // a drop: source position, this position
    std::function<void (int unit)> onSelect;           // a click: this row's unit

private:
    friend struct ::FxSlotProbe;   // tests watch the drop outline, the lamp and the mark

    int slotIndex = 0;            // the row's chain position
    int rowUnit = 0;              // the effect unit in that position
    bool selected = false;        // the row's unit is the one shown
    bool unitOn = true;           // the unit is switched on (lamp lit)
    bool dragOver = false;        // another row is being dragged over this one
    bool hover = false;           // the pointer is over the row

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxSlot)
};
} // namespace nolvui::fx
