// Where every child sits on the fixed 1080 x 904 canvas (the UI scale is a transform on top). All
// four pages are laid out on every pass; which one shows is the page switch's business. The order
// of the steps matters: later steps read bounds set by earlier ones, and the envelope views, the
// clip page and the overlays are raised in a fixed order.
#include "ui/editor/PluginEditor.h"
#include "ui/toolkit/Fonts.h"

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
    updateBadge.setBounds (UpdateBadge::defaultBounds());   // right under MENU: (558, 60, 60, 16)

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
    clipKeys.layOut (clipPanel.getBounds(), W);

    fxControls.layOut (getLocalBounds());

    eqGraph.setBounds (40, 648, 752, 218);
    // The strip lays out its knobs, keys and lamps at their canvas places inside its area.
    eqStrip.setBounds (EqStrip::canvasArea());
}
