// The EQ graph's nodes as handles: pick, drag (frequency and gain), wheel (Q), the band menu (on
// switch and mode) and the cut-mode hover text. Every write goes straight to the band's
// parameter; the graph shows it on its next 33 ms repaint. Message thread.
#include "ui/displays/Eq8Display.h"

#include <cmath>

#include "ui/toolkit/ParamAccess.h"

namespace nolvui::displays
{
namespace
{
using P = nolvparams::ParamId;

// The mode names of the hover text and the band menu, by mode.
const char* const kModeNames[] = { "Bell", "Low Shelf", "High Shelf", "Low Pass", "High Pass", "Notch" };
} // namespace

void Eq8Display::writePlain (P ofBand0, int band, float plain)
{
    if (auto* param = nolvui::eqBandParameterOf (apvts, ofBand0, band))
        param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

// A drag is one change gesture per parameter it moves (frequency and gain), from the press to the
// release, so a host records it as one touch.
void Eq8Display::beginDragGestures (int band)
{
    endDragGestures();
    for (const auto kind : { P::eqFreq0, P::eqGain0 })
        if (auto* param = nolvui::eqBandParameterOf (apvts, kind, band))
        {
            param->beginChangeGesture();
            gestureParams.push_back (param);
        }
}

void Eq8Display::endDragGestures()
{
    for (auto* param : gestureParams)
        param->endChangeGesture();
    gestureParams.clear();
}

juce::String Eq8Display::tooltipForBand (int band) const
{
    if (band < 0 || band >= kBands || ! bandIsCut (band) || ! (rawValue (P::eqOn0, band) > 0.5f))
        return {};
    const auto mode = juce::jlimit (0, 5, (int) rawValue (P::eqMode0, band));
    return "BAND " + juce::String (band + 1) + " GAIN has no effect in " + kModeNames[mode]
           + " mode: a cut has no gain, only FREQ and Q act. Right-click the node and choose Bell or a shelf to use GAIN.";
}

void Eq8Display::mouseMove (const juce::MouseEvent& e)
{
    const auto text = tooltipForBand (hitTestNode ((float) e.x, (float) e.y));
    if (text != getTooltip())
        setTooltip (text);
}

void Eq8Display::mouseDown (const juce::MouseEvent& e)
{
    const int b = hitTestNode ((float) e.x, (float) e.y);
    if (b < 0)
    {
        dragBand = -1;
        endDragGestures();
        return;
    }

    selectedBand = b;
    if (onBandSelected)
        onBandSelected (b);

    if (e.mods.isPopupMenu())
    {
        showModeMenu (b);
    }
    else
    {
        dragBand = b;
        beginDragGestures (b);
    }
    repaint();
}

void Eq8Display::mouseDrag (const juce::MouseEvent& e)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    if (dragBand < 0 || dragBand >= kBands || ! (W > 0.0f) || ! (H > 0.0f))
        return;

    // The whole width and height map (no node clamping), so the node stays under the pointer.
    auto freq = freqAt ((float) e.x, W);
    freq = freq < 20.0f ? 20.0f : juce::jmin (freq, 20000.0f);
    auto gain = -24.0f * ((float) e.y - H / 2.0f) / (H / 2.0f);
    gain = gain < -24.0f ? -24.0f : juce::jmin (gain, 24.0f);

    writePlain (P::eqFreq0, dragBand, freq);
    writePlain (P::eqGain0, dragBand, gain);   // a cut band's gain moves too, though it has no effect
}

void Eq8Display::mouseUp (const juce::MouseEvent&)
{
    dragBand = -1;
    endDragGestures();
}

void Eq8Display::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Over empty screen the wheel does nothing, and is not passed on to an enclosing component.
    const int b = hitTestNode ((float) e.x, (float) e.y);
    if (b < 0)
        return;

    if (b != selectedBand)
    {
        selectedBand = b;
        if (onBandSelected)
            onBandSelected (b);
        repaint();
    }

    auto q = rawValue (P::eqQ0, b) * (1.0f + 0.4f * wheel.deltaY);
    q = ! (q >= 0.1f) ? 0.1f : juce::jmin (q, 18.0f);
    if (auto* param = nolvui::eqBandParameterOf (apvts, P::eqQ0, b))
    {
        // Each wheel step is one gesture, as a knob's wheel step is.
        param->beginChangeGesture();
        param->setValueNotifyingHost (param->convertTo0to1 (q));
        param->endChangeGesture();
    }
}

juce::PopupMenu Eq8Display::modeMenu (int band) const
{
    const bool on = rawValue (P::eqOn0, band) > 0.5f;
    const int mode = (int) rawValue (P::eqMode0, band);

    juce::PopupMenu menu;
    menu.addSectionHeader ("BAND " + juce::String (band + 1));
    menu.addItem (kMenuToggleOn, on ? "Disable" : "Enable", true, on);
    menu.addSeparator();
    for (int m = 0; m < 6; ++m)
        menu.addItem (m + 1, kModeNames[m], true, mode == m);
    return menu;
}

void Eq8Display::applyModeMenuResult (int band, int result)
{
    if (band < 0 || band >= kBands)
        return;
    if (result == kMenuToggleOn)
    {
        // The switch as it is when the choice arrives, not when the menu opened.
        if (auto* param = nolvui::eqBandParameterOf (apvts, P::eqOn0, band))
            param->setValueNotifyingHost (rawValue (P::eqOn0, band) > 0.5f ? 0.0f : 1.0f);
    }
    else if (result >= 1 && result <= 6)
    {
        writePlain (P::eqMode0, band, (float) (result - 1));
    }
}

void Eq8Display::showModeMenu (int band)
{
    modeMenu (band).showMenuAsync (juce::PopupMenu::Options(),
                                   [safe = juce::Component::SafePointer<Eq8Display> (this), band] (int result)
                                   {
                                       if (auto* graph = safe.getComponent())
                                           graph->applyModeMenuResult (band, result);
                                   });
}
} // namespace nolvui::displays
