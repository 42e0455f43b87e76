#include "ui/fx/FxPage.h"

#include <cmath>

#include "processor/PluginProcessor.h"
#include "ui/toolkit/FxArt.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/PropertyKeys.h"

namespace
{
const char* const kOnIds[] = { "delayOn", "chorusOn", "distOn", "reverbOn", "compOn" };
const char* const kShortNames[] = { "DELAY", "CHORUS", "DISTORTION", "REVERB", "COMP" };

// Each unit's captions are lettered like its faceplate: ink, face and spacing.
struct Lettering
{
    juce::uint32 ink;
    bool serif;
    float kerning;
};
constexpr Lettering kLettering[] = { { 0xffeee3cb, false, 0.12f }, { 0xff17171a, true, 0.2f }, { 0xfff1e4c8, false, 0.26f },
                                     { 0xfff4ead4, true, 0.1f }, { 0xfff6f4ef, false, 0.06f } };
// The spacing the layout gives the captions at their laid-out height.
constexpr float kLaidOutKerning[] = { 0.12f, 0.20f, 0.26f, 0.10f, 0.06f };

float roundEven (float v) { return (float) std::nearbyint ((double) v); }

juce::Rectangle<int> rounded (juce::Rectangle<float> r)
{
    return { (int) roundEven (r.getX()), (int) roundEven (r.getY()), (int) roundEven (r.getWidth()), (int) roundEven (r.getHeight()) };
}

juce::Font captionFont (int unit, float height)
{
    const auto& l = kLettering[unit];
    auto font = l.serif ? nolvFontSerif (height) : nolvFont (height, true);
    font.setHeight (height);
    return font;
}
} // namespace

const std::vector<FxPage::KnobSpec>& FxPage::knobsOf (int unit)
{
    static const std::vector<KnobSpec> lists[5] = {
        { { "delayTime", "TIME" }, { "delayDiv", "DIV" }, { "delayFb", "FB" }, { "delayLowCut", "LO CUT" },
          { "delayHighCut", "HI CUT" }, { "delayBassMono", "BASS MONO" }, { "delayMix", "MIX" } },
        { { "chorusRate", "RATE" }, { "chorusDepth", "DEPTH" }, { "chorusFb", "FB" }, { "chorusBassMono", "BASS MONO" },
          { "chorusMix", "MIX" } },
        { { "distDrive", "DRIVE" }, { "distTone", "TONE" }, { "distOut", "OUTPUT" }, { "distMix", "MIX" } },
        { { "reverbPreDelay", "PRE DLY" }, { "reverbSize", "SIZE" }, { "reverbDamp", "DAMP" }, { "reverbLowCut", "LO CUT" },
          { "reverbHighCut", "HI CUT" }, { "reverbBassMono", "BASS MONO" }, { "reverb", "MIX" } },
        { { "compThr", "THRESH" }, { "compRatio", "RATIO" }, { "compAtk", "ATK" }, { "compRel", "REL" },
          { "compMakeup", "MAKEUP" }, { "compMix", "MIX" } },
    };
    return lists[juce::jlimit (0, 4, unit)];
}

FxPage::FxPage (NolvBassSynthAudioProcessor& p) : processor (p)
{
    setOpaque (true);
    addAndMakeVisible (fxPanel);
    fxPanel.onClose = [this]
    {
        if (onClose)
            onClose();
    };

    auto& apvts = processor.apvts;
    for (int u = 0; u < 5; ++u)
    {
        for (const auto& spec : knobsOf (u))
        {
            Control c { u, spec, std::make_unique<FxKnob>(), std::make_unique<juce::Label>() };
            auto& k = *c.knob;
            k.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            k.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            // On the faceplate the knob's value shows in the display, not in a bubble.
            k.setPopupDisplayEnabled (false, false, nullptr, 2000);
            k.getProperties().set (nolvkeys::lfo, false);
            k.getProperties().set (nolvkeys::paramID, spec.paramID);
            if (auto* param = apvts.getParameter (spec.paramID))
                k.setDoubleClickReturnValue (
                    true, apvts.getParameterRange (spec.paramID).convertFrom0to1 (juce::jlimit (0.0f, 1.0f, param->getDefaultValue())));

            auto& cap = *c.caption;
            cap.setText (spec.caption, juce::dontSendNotification);
            cap.getProperties().set (nolvkeys::captionFor, spec.paramID);
            cap.setJustificationType (juce::Justification::centred);
            cap.setColour (juce::Label::textColourId, juce::Colour (kLettering[u].ink));
            const auto face = kLettering[u].serif ? nolvFontSerif (14.0f) : nolvFont (10.0f, true);
            cap.setFont (face.withExtraKerningFactor (kLettering[u].kerning));  // the layout sets its height
            cap.setMinimumHorizontalScale (1.0f);
            cap.setBorderSize ({ 0, 0, 0, 0 });

            fxPanel.addChildComponent (k);
            fxPanel.addChildComponent (cap);
            controls.push_back (std::move (c));
        }

        auto lamp = std::make_unique<juce::TextButton> ("ON");
        lamp->setClickingTogglesState (true);
        lamp->getProperties().set (nolvkeys::fxLamp, u);
        lamp->setTooltip (juce::String (FXPanel::unitTitle (u)) + " on/off");
        fxPanel.addChildComponent (*lamp);
        lamps[(size_t) u] = std::move (lamp);
    }

    pingPong.setClickingTogglesState (true);
    pingPong.setTooltip ("Ping-pong delay");
    pingPong.getProperties().set (nolvkeys::fxLamp, 0);
    pingPong.getProperties().set (nolvkeys::fxCaption, "PING-PONG");
    sync.setClickingTogglesState (true);
    sync.setTooltip ("Delay time follows the host tempo (DIV)");
    sync.getProperties().set (nolvkeys::fxLamp, 0);
    sync.getProperties().set (nolvkeys::fxCaption, "SYNC");
    fxPanel.addChildComponent (pingPong);
    fxPanel.addChildComponent (sync);

    for (int u = 0; u < 5; ++u)
    {
        displays[(size_t) u] = std::make_unique<FxDisplay> (processor, u);
        fxPanel.addChildComponent (*displays[(size_t) u]);
    }

    for (int k = 0; k < 5; ++k)
    {
        auto s = std::make_unique<FXSlot>();
        s->slotIndex = k;
        s->setTooltip (juce::String::fromUTF8 ("Click to show this unit \xc2\xb7 drag onto another row to reorder the chain"));
        s->onSelect = [this] (int unit) { showUnit (unit); };
        s->onReorder = [this] (int from, int to) { swapChain (from, to); };
        fxPanel.addChildComponent (*s);
        slots[(size_t) k] = std::move (s);
    }

    for (auto& c : controls)
        knobAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, c.spec.paramID, *c.knob));
    for (int u = 0; u < 5; ++u)
        buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (apvts, kOnIds[u], *lamps[(size_t) u]));
    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (apvts, "delayPingPong", pingPong));
    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (apvts, "delaySync", sync));

    setControlsVisible (false);
    refreshLamps();
}

FxPage::~FxPage()
{
    stopTimer();
    knobAttachments.clear();
    buttonAttachments.clear();
}

FxKnob* FxPage::knobFor (const juce::String& paramID)
{
    for (auto& c : controls)
        if (paramID == c.spec.paramID)
            return c.knob.get();
    return nullptr;
}

juce::Label* FxPage::captionFor (const juce::String& paramID)
{
    for (auto& c : controls)
        if (paramID == c.spec.paramID)
            return c.caption.get();
    return nullptr;
}

void FxPage::showUnit (int unit)
{
    const auto u = juce::jlimit (0, 4, unit);
    shownFxUnit = u;
    if (fxPanel.shownUnit != u)
    {
        fxPanel.shownUnit = u;
        fxPanel.repaint();
    }
    if (isVisible())
        setControlsVisible (true);
    resized();
    repaint();
}

void FxPage::swapChain (int from, int to)
{
    if (from == to)
        return;
    processor.swapFxOrder (from, to);  // leaves the word alone for positions outside 0..4
    resized();
    repaint();
}

void FxPage::visibilityChanged()
{
    setControlsVisible (isVisible());
    if (isVisible())
    {
        refreshLamps();
        startTimer (33);
    }
    else
    {
        stopTimer();
    }
}

void FxPage::timerCallback() { refreshLamps(); }

void FxPage::refreshLamps()
{
    for (auto& s : slots)
    {
        const auto* v = processor.apvts.getRawParameterValue (kOnIds[juce::jlimit (0, 4, s->unit)]);
        const bool on = v != nullptr && v->load() > 0.5f;
        if (on != s->unitOn)
        {
            s->unitOn = on;
            s->repaint();
        }
    }
}

void FxPage::setControlsVisible (bool visible)
{
    for (int u = 0; u < 5; ++u)
    {
        const bool on = visible && u == shownFxUnit;
        for (auto& c : controls)
            if (c.unit == u)
            {
                c.knob->setVisible (on);
                c.caption->setVisible (on);
            }
        lamps[(size_t) u]->setVisible (on);
        auto& d = *displays[(size_t) u];
        // A display the layout has not sized yet stays hidden (its timer with it).
        d.setVisible (on && d.getWidth() > 0 && d.getHeight() > 0);
    }
    pingPong.setVisible (visible && shownFxUnit == 0);
    sync.setVisible (visible && shownFxUnit == 0);
    for (auto& s : slots)
        s->setVisible (visible);
}

void FxPage::resized()
{
    fxPanel.setBounds (getLocalBounds());
    layOutChain();
    for (int u = 0; u < 5; ++u)
        layOutUnit (u);
    // Displays sized just now may be shown.
    if (isVisible())
        setControlsVisible (true);
}

void FxPage::layOutChain()
{
    const auto order = processor.shared.fxOrder.load (std::memory_order_relaxed);
    int chain[5];
    bool changed = false;
    for (int k = 0; k < 5; ++k)
    {
        // Only the swap rule writes the word, so it always holds a permutation of 0..4.
        chain[k] = juce::jlimit (0, 4, (order >> (3 * k)) & 7);
        changed = changed || chain[k] != fxPanel.chain[k];
    }
    if (changed)
    {
        std::copy (chain, chain + 5, fxPanel.chain);
        fxPanel.repaint();
    }
    if (fxPanel.shownUnit != shownFxUnit)
    {
        fxPanel.shownUnit = shownFxUnit;
        fxPanel.repaint();
    }

    const auto H = (float) fxPanel.getHeight();
    const auto rowH = FXPanel::chainRowHeight (H), step = FXPanel::chainRowPitch (H);
    for (int k = 0; k < 5; ++k)
    {
        auto& s = *slots[(size_t) k];
        s.unit = chain[k];
        s.typeName = kShortNames[chain[k]];
        s.selected = chain[k] == shownFxUnit;
        s.setBounds (16, 62 + (int) std::round ((float) k * step), 200, (int) rowH);
        s.repaint();
    }
    refreshLamps();
}

void FxPage::layOutUnit (int u)
{
    const auto F = FXPanel::faceRect ((float) fxPanel.getWidth(), (float) fxPanel.getHeight(), u);
    const auto P = FXPanel::place (F, u);

    size_t j = 0;
    for (auto& c : controls)
    {
        if (c.unit != u)
            continue;
        if (j >= P.placed.size())
            break;
        const auto& placed = P.placed[j++];
        const auto R = placed.box;
        const auto r = rounded (R);
        const auto pad = placed.pad;
        auto& k = *c.knob;
        k.setBounds (r.getX() - pad, r.getY() - pad, juce::jmax (0, r.getWidth() + 2 * pad), juce::jmax (0, r.getHeight() + 2 * pad));
        auto& props = k.getProperties();
        props.set (nolvkeys::fxArt, 2 * u + (placed.main ? 0 : 1));
        props.set (nolvkeys::fxPad, pad);
        // The distortion's knobs are pictures drawn in a square of the box's rounded width.
        props.set (nolvkeys::fxFace, u == 2 ? (double) r.getWidth() : (double) placed.size);
        props.set (nolvkeys::fxAxisTop, u == 2 ? (double) pad + (double) r.getWidth() / 2.0
                                               : (double) placed.axisOffset + (double) (R.getY() - (float) r.getY()));
        k.repaint();

        auto& cap = *c.caption;
        cap.setBounds (rounded (placed.label));
        const auto font = captionFont (u, P.captionHeight).withExtraKerningFactor (kLaidOutKerning[u]);
        if (! (cap.getFont() == font))
            cap.setFont (font);
    }

    lamps[(size_t) u]->setBounds (rounded (FXPanel::lampSquare (F, u)));
    displays[(size_t) u]->setBounds (rounded (FXPanel::displayRect (F, u)));

    if (u == 0)
    {
        pingPong.setBounds (rounded (P.switchArea2));
        sync.setBounds (rounded (P.switchArea1));
        for (auto* b : { &pingPong, &sync })
        {
            auto& props = b->getProperties();
            props.set (nolvkeys::fxCaptionH, (double) P.captionHeight);
            props.set (nolvkeys::fxCaptionBoxH, (double) P.captionBoxHeight);
            props.set (nolvkeys::fxLampD, (double) P.lampDiameter);
            props.set (nolvkeys::fxLampAxisY, (double) P.lampAxisY - (double) b->getY());
            b->repaint();
        }
    }
}
