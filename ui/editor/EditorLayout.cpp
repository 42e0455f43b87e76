// Where every child sits on the fixed 1080 x 904 canvas (the UI scale is a transform on top). All
// four pages are laid out on every pass; which one shows is the page switch's business. The order
// of the steps matters: later steps read bounds set by earlier ones, and the envelope views, the
// clip page and the overlays are raised in a fixed order. Then the page switch, and the paint
// under the children.
#include "ui/editor/PluginEditor.h"

namespace nolvui::editor
{
using Editor = NolvBassSynthAudioProcessorEditor;
using P = nolvparams::ParamId;

void Editor::resized()
{
    // The canvas has one size. A wrapper that sizes the editor to its host's window (the LV2
    // wrapper does) gets the canvas back, and from it the size to ask the host for, rather than
    // a squeezed layout. (Not through a size constrainer: the Standalone's window would apply it
    // unscaled and lose the smaller start scale of short screens.)
    if (getWidth() != kCanvasWidth || getHeight() != kCanvasHeight)
    {
        setSize (kCanvasWidth, kCanvasHeight);
        return;
    }
    const int W = getWidth(), H = getHeight();
    // Header strip.
    const int L = header.layOut (W);
    output.layOut (L);
    ab.layOut();
    updateBadge.setBounds (panels::UpdateBadge::defaultBounds());   // right under MENU: (558, 60, 60, 16)

    osc.layOut();
    scope.setBounds (390, 92, 340, 130);

    // Envelope faders and views.
    envelopes.layOut();
    raiseClipFullscreen();

    // Overlays cover the whole editor; a shown one stays in front.
    for (auto* overlay : std::initializer_list<juce::Component*> { &fxControls.panel(), &presetBrowser, &clipBrowser, &aboutPanel })
    {
        overlay->setBounds (0, 0, W, H);
        if (overlay->isVisible())
            overlay->toFront (false);
    }

    halo.layOut (W);

    // Filter, modulation, mod wheel and saturator row (the value tags below read its bounds).
    filter.layOut();
    mod.layOut();

    // Value tags under the list knobs.
    for (auto& tag : panelTags)
    {
        const auto* slider = tag->getSlider();
        if (slider == nullptr)
            continue;
        const auto s = slider->getBounds();
        int y = s.getBottom() + 4;
        if (slider == osc.control (P::osc1Wave).slider || slider == osc.control (P::osc2Wave).slider)
            y = s.getBottom() - 13;
        else if (slider == osc.control (P::subWave).slider)
            y = s.getBottom() + 1;
        tag->setBounds (s.getX() + s.getWidth() / 2 - 32, y, 64, 13);
        tag->refresh();
    }

    wheelCaption.setBounds (693, 475, 50, 15);
    modWheelMeter.setBounds (747, 475, 80, 15);

    // Page tabs and the lower band.
    tabs.layOut (W);

    keyboard.setBounds (24, 663, W - 48, 205);
    const auto keyWidth = juce::jmax ((float) keyboard.getWidth() / 43.0f, 12.0f);
    if (keyWidth != keyboard.getKeyWidth())
        keyboard.setKeyWidth (keyWidth);

    clipPanel.setBounds (clipPageShown ? juce::Rectangle<int> (0, 0, W, H) : juce::Rectangle<int> (40, 648, 1000, 218));
    clipButtons.layOut (clipPanel.getBounds(), W);

    fxControls.layOut (getLocalBounds());

    eqGraph.setBounds (40, 648, 752, 218);
    // The strip lays out its knobs, buttons and lamps at their canvas places inside its area.
    eqStrip.setBounds (eq::EqStrip::canvasArea());
}

//==============================================================================
// The four pages. KEYS and EQ share the lower band under the main
// panel; FX and CLIP cover the whole window and return to the last of KEYS and EQ when closed.
// The page is stored in the processor so that the next editor (and the saved state) keeps it.
void Editor::selectTab (int tab)
{
    // The raw value decides what shows (below 0 reads as KEYS, above 3 as EQ); the stored page is
    // the clamped one.
    const auto page = juce::jlimit (0, 3, tab);
    if (page == keysPage || page == eqPage)
        lastMainTab = page;

    keyboard.setVisible (tab <= keysPage);
    fxControls.panel().setVisible (tab == fxPage);
    clipPanel.setVisible (tab == clipPage);
    fxControls.setShown (tab == fxPage);

    clipButtons.setShown (tab == clipPage);

    const bool eq = tab >= eqPage;
    eqGraph.setVisible (eq);
    eqStrip.setVisible (eq);

    repaint();

    tabs.show (tab);

    processorRef.uiSettings().tab = page;

    if (tab == fxPage)
    {
        fxControls.panel().setBounds (0, 0, getWidth(), getHeight());
        fxControls.panel().toFront (false);
    }

    const bool showClip = tab == clipPage;
    if (showClip != clipPageShown)
    {
        clipPageShown = showClip;
        clipPanel.setFullPage (showClip);
        clipPanel.setOpaque (showClip);
        clipPanel.resized();
        clipPanel.refreshToolbar();
        clipPanel.repaint();
        raiseClipFullscreen();
        resized();
        repaint();
    }
    else if (showClip)
    {
        raiseClipFullscreen();
    }
}

void Editor::raiseClipFullscreen()
{
    if (! clipPageShown)
        return;
    clipPanel.toFront (false);
    clipButtons.raise();
}

//==============================================================================
void Editor::paint (juce::Graphics& g)
{
    painter.paint (g, (float) getWidth(), (float) getHeight(), eqGraph.isVisible(),
                   { { &scope, 4.0f }, { envelopes.screens()[0], 4.0f }, { envelopes.screens()[1], 4.0f },
                     { &header.presetWindow(), 0.0f }, { &eqGraph, 0.0f } });
}
} // namespace nolvui::editor
