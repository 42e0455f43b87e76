// The four pages and the panel's drawing styles. KEYS and EQ share the lower band under the main
// panel; FX and CLIP cover the whole window and return to the last of KEYS and EQ when closed.
// The page is stored in the processor so that the next editor (and the saved state) keeps it.
#include "ui/editor/PluginEditor.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PropertyKeys.h"

using Editor = NolvBassSynthAudioProcessorEditor;
using P = nolvparams::ParamId;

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

    clipKeys.setShown (tab == clipPage);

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
    clipKeys.raise();
}

void Editor::applyPanelStyle()
{
    // Only the bytes: the backdrop decodes the photograph when it is rendered.
    panelBackground = nolvbackdrop::embeddedPhoto();

    // Three panel knob looks: the large main knobs, the standard ones, the small modulation ones.
    const auto refs = controlRefs();
    for (int row = 0; row < kNumControls; ++row)
    {
        if (kControlTable[row].role == PanelRole::none)
            continue;
        const auto& ref = refs[(size_t) row];
        ref.slider->getProperties().set (nolvkeys::panelRole, (int) kControlTable[row].role);
        ref.caption->setColour (juce::Label::textColourId, kPanelCaptionInk);
        ref.caption->getProperties().set (nolvkeys::engraved, true);
    }

    envelopes.styleForPanel();

    for (auto* b : ab.keys())
        b->getProperties().set (nolvkeys::panelKey, true);
    header.styleForPanel();
    mod.styleKeysForPanel();

    osc.styleForPanel();

    // Value tags under the knobs whose value is a name from a list.
    panelTags.clear();
    for (auto* s : { osc.control (P::osc1Wave).slider, osc.control (P::osc2Wave).slider, osc.control (P::subWave).slider, mod.control (P::lfoShape).slider,
                     mod.control (P::lfoDest).slider, mod.control (P::modwheelDest).slider, mod.control (P::satMode).slider,
                     mod.control (P::lfoDiv).slider })
    {
        panelTags.push_back (std::make_unique<EnumTag> (*s, 10.0f));
        addAndMakeVisible (*panelTags.back());
    }

    for (auto& tag : panelTags)
        if (tag->getSlider() == mod.control (P::lfoDiv).slider)
            mod.setDivisionTag (tag.get());

    addAndMakeVisible (modWheelMeter);

    wheelCaption.setJustificationType (juce::Justification::centredLeft);
    if (wheelCaption.getFont() != nolvCaptionFont())
        wheelCaption.setFont (nolvCaptionFont());
    if (wheelCaption.getBorderSize() != juce::BorderSize<int> (0))
        wheelCaption.setBorderSize (juce::BorderSize<int> (0));
    wheelCaption.setColour (juce::Label::textColourId, kPanelCaptionInk);
    wheelCaption.getProperties().set (nolvkeys::engraved, true);
    wheelCaption.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (wheelCaption);
}
