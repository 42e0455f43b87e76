/*
 * Edits one of eight EQ bands at a time through a single set of four knobs, their value boxes, an
 * ON button and a reset button. A pick from the band buttons or the graph goes through
 * selectEqBand, which binds the controls to that band's parameters. While the strip is visible a
 * timer calls refresh, which brings controls, lamps and cues up to date with the parameter state.
 * Typed values and resets go to the parameters directly, for whichever band is selected at that
 * moment.
 */
#include "ui/eq/EqStrip.h"

#include <cmath>

#include "params/ValueText.h"
#include "ui/displays/Eq8Display.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/ParamAccess.h"
#include "ui/toolkit/PropertyNames.h"
#include "ui/toolkit/ValueWindow.h"

namespace nolvui::eq
{
namespace
{
constexpr int kBands = 8;
// The captions, kKinds, kSlots and the knobs share one index order: FREQ, GAIN, Q, MODE. The loops
// below pair them by index, so a change of order must be made in all of them.
const char* const kCaptions[] = { "FREQ", "GAIN", "Q", "MODE" };
using P = nolvparams::ParamId;
// The knobs' parameters, by knob, as band 0's of each kind.
constexpr P kKinds[] = { P::eqFreq0, P::eqGain0, P::eqQ0, P::eqMode0 };

// Canvas rectangles of the strip's controls (the editor's 1080 x 904 layout), made local below.
struct Slot
{
    juce::Rectangle<int> knob, box, caption;
};
const Slot kSlots[] = {
    { { 818, 731, 44, 44 }, { 813, 779, 54, 13 }, { 812, 795, 56, 14 } },   // FREQ
    { { 875, 731, 44, 44 }, { 870, 779, 54, 13 }, { 869, 795, 56, 14 } },   // GAIN
    { { 932, 731, 44, 44 }, { 927, 779, 54, 13 }, { 926, 795, 56, 14 } },   // Q
    { { 993, 735, 36, 36 }, { 984, 779, 54, 13 }, { 983, 795, 56, 14 } },   // MODE
};
const juce::Rectangle<int> kOnButton { 819, 846, 100, 20 }, kResetButton { 933, 846, 100, 20 };
const juce::Rectangle<int> kLampRow { 820, 686, 212, 9 };
// Button k starts at 820 + 27 * k, so the last one spans 1009 to 1032. The lamps use the same 23 +
// 4 pitch from the same left edge, and 8 * 27 - 4 = 212 is the lamp row's width, which puts each
// lamp under its button.
constexpr int kButtonX = 820, kButtonY = 666, kButtonPitch = 27, kButtonW = 23, kButtonH = 18;
constexpr int kLampCell = 23, kLampGap = 4;
} // namespace

EqStrip::EqStrip (juce::AudioProcessorValueTreeState& state, const nolvprocessor::StateGeneration& stateGeneration, int& band, displays::Eq8Display& g)
    : apvts (state), generation (stateGeneration), keptBand (band), graph (g)
{
    // Clicks between the controls reach the editor below.
    setInterceptsMouseClicks (false, true);

    for (int k = 0; k < kBands; ++k)
    {
        auto& button = eqBandButtons[(size_t) k];
        button.setButtonText (juce::String (k + 1));
        button.getProperties().set (props::panelButton, true);
        button.setTooltip ("Show BAND " + juce::String (k + 1) + " in the strip");
        // A button does not toggle itself: only selectEqBand lights it.
        button.onClick = [this, k] { selectEqBand (k); };
        addAndMakeVisible (button);
    }

    eqBandLamps.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (eqBandLamps);

    setUpKnob (stripFreq, stripCaptions[0], kCaptions[0], 1);
    setUpKnob (stripGain, stripCaptions[1], kCaptions[1], 1);
    setUpKnob (stripQ, stripCaptions[2], kCaptions[2], 1);
    setUpKnob (stripMode, stripCaptions[3], kCaptions[3], 2);
    for (auto& c : stripCaptions)
        addAndMakeVisible (c);

    const auto k = knobs();
    for (int i = 0; i < 3; ++i)
    {
        auto box = std::make_unique<ValueWindow> (*k[(size_t) i], 10.0f);
        // The kind is captured as band 0's id; applyTypedValue finds the selected band when the
        // text arrives, so the boxes need no new callback when the band changes.
        box->onValueText = [this, kind = kKinds[i]] (const juce::String& text) { applyTypedValue (kind, text); };
        stripValues[(size_t) i] = std::move (box);
    }
    stripValues[3] = std::make_unique<EnumTag> (stripMode, 10.0f);
    for (auto& v : stripValues)
        addAndMakeVisible (*v);

    // Unlike the band buttons, this one toggles itself; the attachment made in selectEqBand ties
    // its state to the band's on parameter.
    stripOnButton.setClickingTogglesState (true);
    stripOnButton.getProperties().set (props::panelButton, true);
    addAndMakeVisible (stripOnButton);

    eqResetButton.getProperties().set (props::panelButton, true);
    eqResetButton.onClick = [this] { resetBand(); };
    addAndMakeVisible (eqResetButton);

    graph.onBandSelected = [this] (int picked) { selectEqBand (picked); };

    // Comes after the boxes are built, because updateEqStripCues returns early while the first box
    // is missing. The setSize that follows leads to resized, which places the children.
    selectEqBand (initialBand());
    refresh();
    setSize (canvasArea().getWidth(), canvasArea().getHeight());
}

EqStrip::~EqStrip()
{
    stopTimer();
    // The callback holds a pointer to this strip, and the graph belongs to someone else, so a
    // later pick must not reach a destroyed strip.
    graph.onBandSelected = nullptr;
    onAttachment.reset();
    for (auto& a : knobAttachments)
        a.reset();
}

void EqStrip::setUpKnob (juce::Slider& knob, juce::Label& cap, const char* captionText, int panelRole)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The value boxes under the knobs show the value; no bubble.
    knob.setPopupDisplayEnabled (false, false, nullptr, 2000);
    knob.getProperties().set (props::panelRole, panelRole);
    knob.getProperties().set (props::eqStrip, true);
    addAndMakeVisible (knob);

    cap.setText (captionText, juce::dontSendNotification);
    cap.setJustificationType (juce::Justification::centred);
    cap.setFont (nolvCaptionFont());
    // Full scale as the minimum keeps a caption from being squeezed horizontally to fit its box.
    cap.setMinimumHorizontalScale (1.0f);
    cap.setBorderSize ({ 0, 0, 0, 0 });
    cap.setColour (juce::Label::textColourId, kPanelCaptionInk);
    cap.getProperties().set (props::engraved, true);
    cap.setInterceptsMouseClicks (false, false);
}

// A kept band of zero or more wins; a negative one means nothing has been kept. Otherwise the
// first band that is on is taken: with BAND 3 and BAND 5 on, the result is index 2. With none on,
// it is index 0.
int EqStrip::initialBand() const
{
    if (keptBand >= 0)
        return keptBand;
    for (int b = 0; b < kBands; ++b)
        if (auto* v = nolvui::eqBandValueOf (apvts, P::eqOn0, b); v != nullptr && v->load() > 0.5f)
            return b;
    return 0;
}

// Moves the whole strip to one band. An index outside 0..7 is limited to the nearest end, and the
// result is also written to keptBand, where initialBand looks first.
void EqStrip::selectEqBand (int band)
{
    const int b = juce::jlimit (0, kBands - 1, band);
    selectedEqBand = b;
    keptBand = b;

    graph.showSelected (b);

    // Set without notification, so that lighting a button does not run its onClick and select
    // again.
    for (int k = 0; k < kBands; ++k)
        eqBandButtons[(size_t) k].setToggleState (k == b, juce::dontSendNotification);

    // Never bound to two parameters at once: the old attachments go before the new ones come.
    onAttachment.reset();
    for (auto& a : knobAttachments)
        a.reset();

    const auto k = knobs();
    // eqBandParam turns band 0's id of a kind into the same kind's id for band b.
    for (size_t i = 0; i < 4; ++i)
        knobAttachments[i] = nolvui::linkSlider (apvts, nolvui::paramText (nolvparams::eqBandParam (kKinds[i], b)), *k[i], generation);
    onAttachment = nolvui::linkButton (apvts, nolvui::paramText (nolvparams::eqBandParam (P::eqOn0, b)), stripOnButton);

    for (size_t i = 0; i < 4; ++i)
    {
        const auto id = nolvui::paramText (nolvparams::eqBandParam (kKinds[i], b));
        k[i]->getProperties().set (props::paramID, id);
        stripCaptions[i].getProperties().set (props::captionFor, id);
    }

    // The knobs now stand for another band's parameters, so the boxes must reread their text.
    for (auto& v : stripValues)
        if (v != nullptr)
            v->refresh();

    const auto bandName = "BAND " + juce::String (b + 1);
    stripOnButton.setTooltip (bandName + " on / off");
    eqResetButton.setTooltip ("Reset " + bandName + ": BELL, 0 dB, Q 0.7. FREQ and ON stay as they are.");

    updateEqStripCues();
}

void EqStrip::applyTypedValue (P ofBand0, const juce::String& text)
{
    // "1e999" or "-inf" is no value: it would otherwise read as 0 and throw the band to its minimum.
    if (nolvparams::readsAsNonFinite (text))
        return;
    auto* param = nolvui::eqBandParameterOf (apvts, ofBand0, selectedEqBand);
    if (param == nullptr)
        return;
    // getValueForText gives the normalised 0..1 value that setValueNotifyingHost expects, so no
    // range conversion is needed. The gesture calls around the write mark it for the host as one
    // complete edit.
    const auto value = param->getValueForText (text);
    if (! std::isfinite (value))
        return;
    param->beginChangeGesture();
    param->setValueNotifyingHost (value);
    param->endChangeGesture();
}

void EqStrip::resetBand()
{
    const int b = selectedEqBand;
    // Each kind supplies its own way to a normalised value, and each write is a gesture of its
    // own. A parameter that is not found is skipped and the others are still reset.
    const auto set = [this, b] (P kind, auto normalisedOf)
    {
        if (auto* param = nolvui::eqBandParameterOf (apvts, kind, b))
        {
            param->beginChangeGesture();
            param->setValueNotifyingHost (normalisedOf (*param));
            param->endChangeGesture();
        }
    };
    // Mode is set to the plain value 0 rather than to its default, so the result is BELL whatever
    // default the parameter has.
    set (P::eqMode0, [] (juce::RangedAudioParameter& p) { return p.convertTo0to1 (0.0f); });   // BELL
    set (P::eqGain0, [] (juce::RangedAudioParameter& p) { return p.getDefaultValue(); });
    set (P::eqQ0, [] (juce::RangedAudioParameter& p) { return p.getDefaultValue(); });
}

// Works out which knobs have no effect for the band's present state, then dims them and explains
// why in their tooltips. It runs on every timer tick, so components are touched only where
// something differs.
void EqStrip::updateEqStripCues()
{
    if (stripValues[0] == nullptr)
        return;

    const int b = selectedEqBand;
    // A missing parameter reads as 0, which makes the band count as off.
    const auto raw = [this, b] (P kind)
    {
        auto* v = nolvui::eqBandValueOf (apvts, kind, b);
        return v != nullptr ? v->load() : 0.0f;
    };
    const auto bandName = "BAND " + juce::String (b + 1);
    const bool off = raw (P::eqOn0) <= 0.5f;
    const int mode = (int) raw (P::eqMode0);
    juce::String modeText;
    if (auto* modeParam = nolvui::eqBandParameterOf (apvts, P::eqMode0, b))
        modeText = modeParam->getCurrentValueAsText();

    const auto bandOff = [&bandName] (const char* name)
    {
        return juce::String (name) + " has no effect while " + bandName + " is off. Switch it ON.";
    };

    struct Cue
    {
        bool inert;
        juce::String tip;
    };
    // In modes 3 to 5 GAIN is inert, and in modes 1 and 2 Q is. With the band on, mode 4 dims GAIN
    // alone, mode 1 dims Q alone and mode 0 leaves all four live. Band off takes priority: all
    // four dim, and the tips ask for ON first.
    const bool cut = mode == 3 || mode == 4 || mode == 5;
    const Cue cues[] = {
        { off, bandOff ("FREQ") },
        { off || cut,
          off ? bandOff ("GAIN")
              : "GAIN has no effect in " + modeText + ": a cut has no gain, only FREQ and Q act. Set MODE to BELL or a shelf to use GAIN." },
        off ? Cue { true, bandOff ("Q") }
            : Cue { mode == 1 || mode == 2,
                    "Q has no effect on a shelf: LO SHELF and HI SHELF use a fixed slope. Set MODE to BELL, LOW PASS, HI PASS or NOTCH to use Q." },
        { off, bandOff ("MODE") },
    };

    const auto k = knobs();
    for (size_t i = 0; i < 4; ++i)
    {
        auto& knob = *k[i];
        auto& cap = stripCaptions[i];
        const auto& cue = cues[i];
        const auto wanted = cue.inert ? cue.tip : bandName + " " + cap.getText();

        auto& knobProperties = knob.getProperties();
        // An absent property would read as false and look like a live knob, so contains makes the
        // first pass write the flag in either case.
        if (! knobProperties.contains (props::noEffect) || (bool) knobProperties[props::noEffect] != cue.inert)
        {
            knobProperties.set (props::noEffect, cue.inert);
            cap.setColour (juce::Label::textColourId, cue.inert ? kPanelCaptionDim : kPanelCaptionInk);
            knob.repaint();
            cap.repaint();
        }
        // Checked apart from the flag, since the text can change while the flag does not, as when
        // moving from one live band to another.
        if (knob.getTooltip() != wanted)
            knob.setTooltip (wanted);

        if (auto* box = stripValues[i].get())
        {
            const auto ink = cue.inert ? kEnumTagDim : kEnumTagInk;
            if (box->findColour (juce::Label::textColourId) != ink)
            {
                box->setColour (juce::Label::textColourId, ink);
                box->repaint();
            }
        }
    }
}

void EqStrip::refresh()
{
    for (auto& a : knobAttachments)
        if (a != nullptr)
            a->showChangesFromOtherThreads();
    if (onAttachment != nullptr)
        onAttachment->showChangesFromOtherThreads();

    // The lamps cover all eight bands, so a band switched by the host shows here even when it is
    // not selected.
    for (int b = 0; b < kBands; ++b)
    {
        auto* v = nolvui::eqBandValueOf (apvts, P::eqOn0, b);
        eqBandLamps.setBandOn (b, v != nullptr && v->load() > 0.5f);   // repaints on a change only
    }
    updateEqStripCues();
}

void EqStrip::timerCallback() { refresh(); }

void EqStrip::visibilityChanged()
{
    if (isVisible())
    {
        // Refreshes at once, as nothing was polled while hidden and the first tick is 33 ms away
        // (about 30 a second).
        refresh();
        startTimer (33);
    }
    else
    {
        stopTimer();
    }
}

void EqStrip::resized()
{
    const auto origin = canvasArea().getPosition();
    // The layout constants are canvas coordinates; taking away the strip's own canvas position
    // makes them relative to the strip, as setBounds needs.
    const auto local = [origin] (juce::Rectangle<int> r) { return r - origin; };

    for (int k = 0; k < kBands; ++k)
        eqBandButtons[(size_t) k].setBounds (local ({ kButtonX + kButtonPitch * k, kButtonY, kButtonW, kButtonH }));

    eqBandLamps.setBounds (local (kLampRow));
    eqBandLamps.setCells (kLampCell, kLampGap);

    const auto k = knobs();
    for (size_t i = 0; i < 4; ++i)
    {
        k[i]->setBounds (local (kSlots[i].knob));
        stripCaptions[i].setBounds (local (kSlots[i].caption));
        if (auto* box = stripValues[i].get())
            box->setBounds (local (kSlots[i].box));
    }

    stripOnButton.setBounds (local (kOnButton));
    eqResetButton.setBounds (local (kResetButton));
}
} // namespace nolvui::eq
