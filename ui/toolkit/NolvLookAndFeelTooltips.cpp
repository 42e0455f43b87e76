// The look-and-feel's tooltips: placed beside the hovered control in the editor window's
// coordinates, drawn as a dark rounded box with a red outline.
#include "ui/toolkit/NolvLookAndFeel.h"
#include "ui/toolkit/TooltipHost.h"
#include "ui/toolkit/TooltipPlacement.h"

namespace nolvui
{
juce::Rectangle<int> NolvLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> mousePos,
                                                        juce::Rectangle<int> parentArea)
{
    const auto size = tooltipSize (tipText, parentArea);

    // The control: the first tooltip client with a tip at or above the component under the mouse,
    // inside the window that marks the tooltip's coordinate space.
    juce::Component* client = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    while (client != nullptr)
    {
        if (auto* tc = dynamic_cast<juce::TooltipClient*> (client); tc != nullptr && tc->getTooltip().isNotEmpty())
            break;
        client = client->getParentComponent();
    }
    juce::Component* host = client != nullptr ? client->getParentComponent() : nullptr;
    while (host != nullptr && dynamic_cast<NolvTooltipHost*> (host) == nullptr)
        host = host->getParentComponent();

    std::optional<juce::Rectangle<int>> target;
    std::vector<juce::Rectangle<int>> obstacles;
    if (client != nullptr && host != nullptr)
    {
        target = host->getLocalArea (client, client->getLocalBounds());
        if (auto* parent = client->getParentComponent())
            for (auto* sibling : parent->getChildren())
                if (sibling != client && sibling->isVisible() && sibling->getWidth() < parentArea.getWidth() / 2)
                    obstacles.push_back (host->getLocalArea (sibling, sibling->getLocalBounds()));
    }
    return place (size.x, size.y, mousePos, parentArea, target, obstacles);
}

void NolvLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (juce::Colour (0xf2190808));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f);
    g.setColour (juce::Colour (0xcce05469));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1), 4.0f, 1.0f);
    tooltipLayout (text).draw (g, { 9.0f, 6.0f, (float) juce::jmax (0, width - 18), (float) juce::jmax (0, height - 12) });
}
} // namespace nolvui
