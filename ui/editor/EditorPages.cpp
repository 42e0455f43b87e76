// The four pages and the panel's drawing styles. KEYS and EQ share the lower band under the main
// panel; FX and CLIP cover the whole window and return to the last of KEYS and EQ when closed.
// The page is stored in the processor so that the next editor (and the saved state) keeps it.
#include <BinaryData.h>

#include "ui/editor/PluginEditor.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PropertyKeys.h"

using Editor = NolvBassSynthAudioProcessorEditor;

void Editor::selectTab (int tab)
{
    // The raw value decides what shows (below 0 reads as KEYS, above 3 as EQ); the stored page is
    // the clamped one.
    const auto page = juce::jlimit (0, 3, tab);
    if (page == keysPage || page == eqPage)
        lastMainTab = page;

    keyboard.setVisible (tab <= keysPage);
    fxPanel.setVisible (tab == fxPage);
    clipPanel.setVisible (tab == clipPage);
    setFXControlsVisible (tab == fxPage);

    for (auto* c : std::initializer_list<juce::Component*> { &clipOnButton, &clipPlayButton, &clipPrevButton,
                                                             &clipNextButton, &clipCloseButton, &clipUndoButton,
                                                             &clipRedoButton, &clipName })
        c->setVisible (tab == clipPage);

    const bool eq = tab >= eqPage;
    eqGraph.setVisible (eq);
    for (auto& b : eqBandButtons)
        b.setVisible (eq);
    eqBandLamps.setVisible (eq);
    for (auto* s : { &stripFreq, &stripGain, &stripQ, &stripMode })
        s->setVisible (eq);
    for (auto& c : stripCaptions)
        c.setVisible (eq);
    stripOnButton.setVisible (eq);
    for (auto& v : stripValues)
        if (v != nullptr)
            v->setVisible (eq);
    eqResetButton.setVisible (eq);

    repaint();

    keysTab.setToggleState (tab < fxPage, juce::dontSendNotification);
    fxTab.setToggleState (tab == fxPage, juce::dontSendNotification);
    clipTab.setToggleState (tab == clipPage, juce::dontSendNotification);
    eqTab.setToggleState (tab >= eqPage, juce::dontSendNotification);

    processorRef.uiTab = page;

    if (tab == fxPage)
    {
        fxPanel.setBounds (0, 0, getWidth(), getHeight());
        fxPanel.toFront (false);
    }

    const bool showClip = tab == clipPage;
    if (showClip != clipPageShown)
    {
        clipPageShown = showClip;
        clipPanel.fullscreen = showClip;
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

void Editor::setFXControlsVisible (bool visible)
{
    for (int u = 0; u < 5; ++u)
    {
        const bool on = visible && u == shownFxUnit;
        for (const auto& slot : fxUnitControls (u))
        {
            if (slot.slider == nullptr)
                continue;
            slot.slider->setVisible (on);
            slot.caption->setVisible (on);
        }
        fxLampButtons[u].setVisible (on);
        // A display the layout has not sized yet stays hidden.
        auto& display = fxDisplays[u];
        display.setVisible (on && display.getWidth() > 0 && display.getHeight() > 0);
    }
    pingPongButton.setVisible (visible && shownFxUnit == 0);
    delaySyncButton.setVisible (visible && shownFxUnit == 0);
    for (auto& slot : fxSlots)
        slot.setVisible (visible);
}

void Editor::raiseClipFullscreen()
{
    if (! clipPageShown)
        return;
    clipPanel.toFront (false);
    for (auto* c : std::initializer_list<juce::Component*> { &clipOnButton, &clipPlayButton, &clipPrevButton,
                                                             &clipNextButton, &clipCloseButton, &clipUndoButton,
                                                             &clipRedoButton, &clipName })
        c->toFront (false);
}

void Editor::installPageHandlers()
{
    keysTab.onClick = [this] { selectTab (keysPage); };
    fxTab.onClick = [this] { selectTab (fxPage); };
    clipTab.onClick = [this] { selectTab (clipPage); };
    eqTab.onClick = [this] { selectTab (eqPage); };
}

void Editor::applyPanelStyle()
{
    panelBackground = juce::ImageCache::getFromMemory (BinaryData::panel_bg_jpg, BinaryData::panel_bg_jpgSize);

    // Three panel knob looks: the large main knobs, the standard ones, the small modulation ones.
    const std::vector<const char*> roles[3] = {
        { "cutoff", "output", "haloAmount" },
        { "osc1Wave", "octave", "coarse1", "detune1", "pulseWidth", "level1", "osc2Wave", "octave2", "coarse", "detune",
          "pulseWidth2", "level2", "sub", "subOct", "subWave", "noise", "unisonVoices", "unisonDetune", "resonance",
          "filterEnvAmt", "filterBody", "drive", "satMix", "pan", "haloBloom", "haloRes", "haloTone", "haloWidth",
          "haloPitch" },
        { "glide", "lfoRate", "lfoDepth", "lfoShape", "lfoDest", "modwheelDest", "modwheelAmt", "satMode", "lfoDiv" },
    };
    for (int role = 0; role < 3; ++role)
    {
        for (const auto* id : roles[role])
        {
            const auto ref = controlFor (id);
            ref.slider->getProperties().set (nolvkeys::panelRole, role);
            ref.caption->setColour (juce::Label::textColourId, kPanelCaptionInk);
            ref.caption->getProperties().set (nolvkeys::engraved, true);
        }
    }

    const std::initializer_list<std::pair<juce::Slider*, juce::Label*>> faders = {
        { &attackFader, &attackCaption },   { &decayFader, &decayCaption },     { &sustainFader, &sustainCaption },
        { &releaseFader, &releaseCaption }, { &velAmtFader, &velAmtCaption },   { &fAttackFader, &fAttackCaption },
        { &fDecayFader, &fDecayCaption },   { &fSustainFader, &fSustainCaption }, { &fReleaseFader, &fReleaseCaption }
    };
    for (const auto& f : faders)
        f.first->getProperties().set (nolvkeys::panelSlider, true);
    for (const auto& f : faders)
    {
        f.second->setColour (juce::Label::textColourId, kPanelCaptionInk);
        f.second->getProperties().set (nolvkeys::engraved, true);
    }

    for (auto* b : { &abButtonA, &abButtonB, &abCopyButton, &menuButton, &subOnButton, &haloOnButton, &filterLpButton,
                     &filterHpButton, &slope12Button, &slope24Button, &presetPrevButton, &presetNextButton,
                     &haloLfoButton, &haloFilterButton, &haloEnvButton, &lfoHzButton, &lfoBeatButton })
        b->getProperties().set (nolvkeys::panelKey, true);

    presetName.setColour (juce::Label::textColourId, kPanelCaptionInk);

    // The wave selectors sweep just under 200 degrees centred on the top.
    for (auto* s : { &osc1WaveKnob, &osc2WaveKnob })
        s->setRotaryParameters (4.5381856f, 8.0281858f, true);

    // Value tags under the knobs whose value is a name from a list.
    panelTags.clear();
    for (auto* s : { &osc1WaveKnob, &osc2WaveKnob, &subWaveKnob, &lfoShapeKnob, &lfoDestKnob, &modwheelDestKnob,
                     &satModeKnob, &lfoDivKnob })
    {
        panelTags.push_back (std::make_unique<EnumTag> (*s, 10.0f));
        addAndMakeVisible (*panelTags.back());
    }

    lfoRateModeShown = -1;
    syncLfoRateMode();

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

void Editor::letterFxCaptions()
{
    // Each unit's captions take the lettering of its faceplate.
    struct Lettering
    {
        juce::uint32 colour;
        bool serif;
        float kerning;
    };
    static const Lettering lettering[5] = { { 0xffeee3cb, false, 0.12f }, { 0xff17171a, true, 0.2f },
                                            { 0xfff1e4c8, false, 0.26f }, { 0xfff4ead4, true, 0.1f },
                                            { 0xfff6f4ef, false, 0.06f } };
    for (int u = 0; u < 5; ++u)
    {
        const auto& l = lettering[u];
        for (const auto& slot : fxUnitControls (u))
        {
            if (slot.caption != nullptr)
            {
                slot.caption->setColour (juce::Label::textColourId, juce::Colour (l.colour));
                const auto font = l.serif ? nolvFontSerif (14.0f) : nolvFont (10.0f, true);
                slot.caption->setFont (font.withExtraKerningFactor (l.kerning));
            }
            if (slot.slider != nullptr)
            {
                // The faceplates carry their own read-outs: no bubble and no caption tooltip here.
                slot.slider->setPopupDisplayEnabled (false, false, nullptr, 2000);
                slot.slider->setTooltip ({});
            }
        }
    }
}

void Editor::moveFxControlsIntoPanel()
{
    // Adding to the panel takes each one out of the editor; hidden ones stay hidden.
    for (int u = 0; u < 5; ++u)
    {
        for (const auto& slot : fxUnitControls (u))
        {
            if (slot.slider == nullptr)
                continue;
            fxPanel.addChildComponent (*slot.slider);
            fxPanel.addChildComponent (*slot.caption);
        }
        fxPanel.addChildComponent (fxLampButtons[u]);
    }
    fxPanel.addChildComponent (pingPongButton);
    fxPanel.addChildComponent (delaySyncButton);
    for (auto& d : fxDisplays)
        fxPanel.addChildComponent (d);
    for (auto& s : fxSlots)
        fxPanel.addChildComponent (s);
}
