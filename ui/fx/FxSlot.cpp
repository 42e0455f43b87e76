/*
 * Draws one row of the effect chain and turns pointer gestures on it into callbacks. The mouse and
 * drag handlers set flags that paint reads, or pass numbers on: a click hands out the row's unit,
 * while a drag carries its chain position to the row it is dropped on, and that row reports the
 * pair through onReorder. The row itself changes neither the chain nor the selection; that is left
 * to the callbacks.
 */
#include "ui/fx/FxSlot.h"

#include <cmath>

#include "ui/fx/FxPanel.h"
#include "ui/toolkit/ButtonPainters.h"
#include "ui/toolkit/Fonts.h"

namespace nolvui::fx
{
namespace
{
// A float alpha as a byte, ties to even.
juce::uint8 alphaByte (float a) { return (juce::uint8) juce::jlimit (0, 255, (int) std::nearbyint (255.0 * (double) a)); }

int roundEven (float v) { return (int) std::nearbyint ((double) v); }
} // namespace

FxSlot::FxSlot() { setMouseCursor (juce::MouseCursor::DraggingHandCursor); }

FxSlot::~FxSlot() = default;

void FxSlot::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void FxSlot::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

// The distance is rounded before the test, so a move of 4.4 pixels counts as 4 and is ignored,
// while 4.6 counts as 5 and can start the drag.
void FxSlot::mouseDrag (const juce::MouseEvent& e)
{
    // A few pixels of hand tremor during a click must not start a reorder.
    if (std::nearbyint ((double) e.mouseDownPosition.getDistanceFrom (e.position)) < 5.0)
        return;
    // Drag events keep arriving while the row is being carried, so a drag already under way must
    // not be started again.
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr || container->isDragAndDropActive())
        return;
    container->startDragging (juce::var (slotIndex), this, juce::ScaledImage(), false, nullptr, nullptr);
}

void FxSlot::mouseUp (const juce::MouseEvent& e)
{
    // JUCE's own drag test decides here, not the threshold in mouseDrag; without it, dropping a
    // row would also select it.
    if (e.mouseWasDraggedSinceMouseDown())
        return;
    if (onSelect)
        onSelect (rowUnit);
}

bool FxSlot::isInterestedInDragSource (const SourceDetails& details)
{
    // The pointer goes null if the dragged component is deleted. Accepting only other rows is also
    // what lets itemDropped read the description as a chain position.
    auto* source = details.sourceComponent.get();
    return source != nullptr && source != this && dynamic_cast<FxSlot*> (source) != nullptr;
}

void FxSlot::itemDragEnter (const SourceDetails&)
{
    dragOver = true;
    repaint();
}

void FxSlot::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void FxSlot::itemDropped (const SourceDetails& details)
{
    dragOver = false;
    const int from = (int) details.description;
    if (onReorder)
        onReorder (from, slotIndex);
    repaint();
}

void FxSlot::paint (juce::Graphics& g)
{
    // The half-pixel inset puts the one-pixel outline on pixel centres and keeps it inside the
    // bounds.
    const auto w = juce::jmax ((float) getWidth() - 1.0f, 0.0f), h = juce::jmax ((float) getHeight() - 1.0f, 0.0f);
    const juce::Rectangle<float> body (0.5f, 0.5f, w, h);
    const auto cy = 0.5f + h / 2;

    const auto top = selected ? juce::Colour (0xff3a1010) : juce::Colour (hover ? 0xff1d0909 : 0xff160606);
    const auto bottom = selected ? juce::Colour (0xff1e0707) : juce::Colour (0xff0d0303);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.5f, bottom, 0.0f, 0.5f + h, false));
    g.fillRoundedRectangle (body, 4.0f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (selected ? 0x24 : 0x0f)));
    g.fillRect (juce::Rectangle<float> (4.5f, 1.5f, w - 8.0f, 1.0f));

    g.setColour (juce::Colour (selected ? 0xffe0304a : 0xff3a1414));
    g.drawRoundedRectangle (body, 4.0f, selected ? 1.4f : 1.0f);

    if (selected)
    {
        g.setColour (juce::Colour (0xffe0304a));
        g.fillRoundedRectangle (2.5f, 5.5f, 3.0f, h - 10.0f, 1.5f);
    }
    if (dragOver)
    {
        g.setColour (juce::Colour (0xffff5060));
        g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), 4.0f, 1.6f);
    }

    // The grip: six dots, brighter while the row is touched.
    const auto f = (hover || dragOver) ? 1.0f : 0.7f;
    // Each column runs from cy - 6.1 to cy + 6.1 (3.5 + 2.6), which centres the grip on the row.
    for (const float x : { 10.0f, 15.0f })
        for (const float dy : { -6.1f, -1.3f, 3.5f })
        {
            const juce::Rectangle<float> dot (x, cy + dy, 2.6f, 2.6f);
            g.setColour (juce::Colours::black.withAlpha (alphaByte (0.65f * f)));
            g.fillEllipse (dot.translated (0.0f, 1.0f));
            g.setColour (juce::Colour (0xffe8536a).withAlpha (alphaByte (f)));
            g.fillEllipse (dot);
        }

    // Sizes follow the row height within limits: at 80 pixels h is 79, giving a lamp of about 25.3
    // and a title font of about 12.6.
    const auto s = juce::jlimit (16.0f, 30.0f, 0.32f * h);
    drawUnitLamp (g, { 0.5f + w - 10.0f - s, cy - s / 2, s, s }, nolvfx::descriptionOf (rowUnit).look, unitOn, false);

    const auto t = juce::jlimit (11.5f, 15.0f, 0.16f * h);
    g.setColour (selected ? juce::Colours::white : juce::Colour (0xffe4cfcf));
    g.setFont (nolvFont (t, true).withExtraKerningFactor (0.08f));
    // Both texts end about 10 pixels left of the lamp.
    g.drawFittedText (FxPanel::unitTitle (rowUnit), { 28, 0, roundEven (w - 48.0f - s), roundEven (juce::jmax (0.52f * h, 0.0f)) },
                      juce::Justification::bottomLeft, 1, 0.85f);

    g.setColour (juce::Colour (selected ? 0xffe8a4ae : 0xffb58f93));
    g.setFont (nolvFont (0.66f * t, false).withExtraKerningFactor (0.18f));
    g.drawText (FxPanel::effectType (rowUnit), juce::Rectangle<float> (28.5f, 0.5f + 0.56f * h, w - 48.0f - s, juce::jmax (0.44f * h, 0.0f)),
                juce::Justification::topLeft, true);
}
} // namespace nolvui::fx
