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
    auto place = [this] (P param, juce::Rectangle<int> knob, juce::Rectangle<int> caption) {
        const auto ref = controlFor (param);
        ref.slider->setBounds (knob);
        if (! caption.isEmpty())
            ref.caption->setBounds (caption);
    };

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

    // Filter, modulation, mod wheel and saturator row.
    struct RowKnob
    {
        P id;
        juce::Rectangle<int> knob;
        int captionX;
    };
    filter.layOut();
    for (const auto& k : { RowKnob { P::glide, { 324, 392, 52, 52 }, 312 },
                           RowKnob { P::lfoRate, { 399, 392, 52, 52 }, 387 }, RowKnob { P::lfoDiv, { 407, 400, 36, 36 }, -1 },
                           RowKnob { P::lfoDepth, { 474, 392, 52, 52 }, 462 }, RowKnob { P::lfoShape, { 557, 400, 36, 36 }, 537 },
                           RowKnob { P::lfoDest, { 632, 400, 36, 36 }, 612 },
                           RowKnob { P::modwheelDest, { 706, 400, 36, 36 }, 686 },
                           RowKnob { P::modwheelAmt, { 771, 392, 52, 52 }, 759 },
                           RowKnob { P::satMode, { 851, 400, 36, 36 }, 831 } })
        place (k.id, k.knob, k.captionX < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (k.captionX, 457, 76, 14));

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
    place (P::drive, { 911, 387, 62, 62 }, { 904, 457, 76, 14 });
    place (P::satMix, { 988, 392, 52, 52 }, { 976, 457, 76, 14 });

    mod.lfoHzButton.setBounds (391, 472, 28, 16);
    mod.lfoBeatButton.setBounds (423, 472, 36, 16);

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
