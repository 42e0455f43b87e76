/*
 * Four tabs form one radio group: a click reports its page, 0 to 3, through onSelect, while show()
 * lights a tab without reporting back.
 */
#include "ui/editor/PageTabs.h"

namespace nolvui::editor
{
void PageTabs::setUp (juce::Component& editor)
{
    int page = 0;
    for (auto* tab : { &keysTab, &fxTab, &clipTab, &eqTab })
    {
        tab->setClickingTogglesState (true);
        tab->setRadioGroupId (200);
        tab->onClick = [this, page] {
            if (onSelect != nullptr)
                onSelect (page);
        };
        editor.addAndMakeVisible (*tab);
        ++page;
    }
}

void PageTabs::show (int page)
{
    // Out-of-range pages fall to the end tabs, so exactly one tab is asked to light.
    keysTab.setToggleState (page < 1, juce::dontSendNotification);
    fxTab.setToggleState (page == 1, juce::dontSendNotification);
    clipTab.setToggleState (page == 2, juce::dontSendNotification);
    eqTab.setToggleState (page >= 3, juce::dontSendNotification);
}

void PageTabs::layOut (int canvasWidth)
{
    // 376 is four tabs of 88 plus three gaps of 8; the offsets below step by 96.
    const int x0 = (canvasWidth - 376) / 2;
    keysTab.setBounds (x0, 604, 88, 28);
    fxTab.setBounds (x0 + 96, 604, 88, 28);
    clipTab.setBounds (x0 + 192, 604, 88, 28);
    eqTab.setBounds (x0 + 288, 604, 88, 28);
}
} // namespace nolvui::editor
