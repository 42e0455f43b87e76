// The modulation section's rate buttons and places on the canvas.
#include "ui/keys/ModSection.h"

#include "ui/toolkit/ParamAccess.h"
#include "ui/toolkit/PropertyNames.h"

namespace nolvui::keys
{
using P = nolvparams::ParamId;

// Hands out eleven knobs by parameter and lets two of them, the LFO's rate and its beat division,
// take turns in one place on the panel. The sync parameter decides which one shows: the Hz and
// BEAT buttons write it, and showRateMode reads it back and swaps the knobs. lfoRateModeShown
// remembers the last state applied, so repeated polls skip the swap. An optional tag follows the
// division knob's visibility.
ModSection::ModSection (juce::AudioProcessorValueTreeState& state) : apvts (state) {}

nolvui::ControlRef ModSection::control (nolvparams::ParamId param) noexcept
{
    const std::pair<P, nolvui::ControlRef> owned[] = {
        { P::glide, { &glideKnob, &glideCaption } },
        { P::lfoRate, { &lfoRateKnob, &lfoRateCaption } },
        { P::lfoDepth, { &lfoDepthKnob, &lfoDepthCaption } },
        { P::lfoShape, { &lfoShapeKnob, &lfoShapeCaption } },
        { P::lfoDest, { &lfoDestKnob, &lfoDestCaption } },
        { P::lfoDiv, { &lfoDivKnob, &lfoDivCaption } },
        { P::modwheelDest, { &modwheelDestKnob, &modwheelDestCaption } },
        { P::modwheelAmt, { &modwheelAmtKnob, &modwheelAmtCaption } },
        { P::drive, { &driveKnob, &driveCaption } },
        { P::satMix, { &satMixKnob, &satMixCaption } },
        { P::satMode, { &satModeKnob, &satModeCaption } },
    };
    for (const auto& [p, ref] : owned)
        if (p == param)
            return ref;
    return {};
}

void ModSection::addRateButtons (juce::Component& editor)
{
    // The division borrows RATE's caption, so its own is hidden here and never shown again by this
    // class. The knob is hidden only until showRateMode finds sync on.
    lfoDivCaption.setVisible (false);
    lfoDivKnob.setVisible (false);

    // Radio id 102 differs from the filter section's 100 and 101, which keeps the pairs
    // independent when they share a parent.
    for (auto* b : { &lfoHzButton, &lfoBeatButton })
    {
        b->setClickingTogglesState (true);
        b->setRadioGroupId (102);
        editor.addAndMakeVisible (*b);
    }
    lfoHzButton.setTooltip ("LFO RATE in Hz");
    lfoBeatButton.setTooltip ("LFO RATE in beats: a division of the host's tempo, locked to its bars");

    // One step, without a gesture, like a switch the host flips.
    auto writeSync = [this] (float normalised) {
        if (auto* param = nolvui::parameterOf (apvts, P::lfoSync))
            param->setValueNotifyingHost (normalised);
        // Called at once so that the knobs swap with the click and not at the next poll. It reads
        // the parameter afresh, so if there is none to write, the buttons fall back to Hz.
        showRateMode();
    };
    // Each handler holds its own copy of writeSync, which is local to this method and gone once it
    // returns.
    lfoHzButton.onClick = [writeSync] { writeSync (0.0f); };
    lfoBeatButton.onClick = [writeSync] { writeSync (1.0f); };
}

void ModSection::styleButtonsForPanel()
{
    for (auto* b : { &lfoHzButton, &lfoBeatButton })
        b->getProperties().set (props::panelButton, true);
}

void ModSection::setDivisionTag (EnumTag* tag)
{
    divisionTag = tag;
    // Since -1 matches neither state, the call below gets past its early return and applies the
    // current mode to the new tag. Without this, a tag arriving after the mode was first shown
    // would keep whatever visibility it had.
    lfoRateModeShown = -1;
    showRateMode();
}

void ModSection::showRateMode()
{
    const auto* raw = nolvui::rawValueOf (apvts, P::lfoSync);
    // A missing parameter counts as sync off, so RATE in Hz is the fallback.
    const bool sync = raw != nullptr && raw->load() > 0.5f;
    // The buttons are set before the early return because a click changes their toggle state by
    // itself; they must match the parameter even when the mode has not changed.
    lfoHzButton.setToggleState (! sync, juce::dontSendNotification);
    lfoBeatButton.setToggleState (sync, juce::dontSendNotification);
    if ((int) sync == lfoRateModeShown)
        return;

    lfoRateModeShown = (int) sync;
    lfoRateKnob.setVisible (! sync);
    lfoDivKnob.setVisible (sync);
    if (divisionTag != nullptr)
    {
        divisionTag->setVisible (sync);
        divisionTag->refresh();
    }
}

void ModSection::layOut()
{
    struct RowKnob
    {
        juce::Slider& knob;
        juce::Label* caption;   // null: the division shares RATE's caption
        juce::Rectangle<int> bounds;
        int captionX;
    };
    // RATE and the division share the centre (425, 418): 399 + 26 and 407 + 18 are both 425. The
    // sizes differ, so changing one means recentring it on the other. The division's captionX of 0
    // is never used, as its caption is null.
    for (const auto& k : { RowKnob { glideKnob, &glideCaption, { 324, 392, 52, 52 }, 312 },
                           RowKnob { lfoRateKnob, &lfoRateCaption, { 399, 392, 52, 52 }, 387 },
                           RowKnob { lfoDivKnob, nullptr, { 407, 400, 36, 36 }, 0 },
                           RowKnob { lfoDepthKnob, &lfoDepthCaption, { 474, 392, 52, 52 }, 462 },
                           RowKnob { lfoShapeKnob, &lfoShapeCaption, { 557, 400, 36, 36 }, 537 },
                           RowKnob { lfoDestKnob, &lfoDestCaption, { 632, 400, 36, 36 }, 612 },
                           RowKnob { modwheelDestKnob, &modwheelDestCaption, { 706, 400, 36, 36 }, 686 },
                           RowKnob { modwheelAmtKnob, &modwheelAmtCaption, { 771, 392, 52, 52 }, 759 },
                           RowKnob { satModeKnob, &satModeCaption, { 851, 400, 36, 36 }, 831 },
                           RowKnob { driveKnob, &driveCaption, { 911, 387, 62, 62 }, 904 },
                           RowKnob { satMixKnob, &satMixCaption, { 988, 392, 52, 52 }, 976 } })
    {
        k.knob.setBounds (k.bounds);
        if (k.caption != nullptr)
            k.caption->setBounds (k.captionX, 457, 76, 14);
    }

    // The buttons have unequal widths, but together they span 391 to 459, centred on RATE's 425.
    lfoHzButton.setBounds (391, 472, 28, 16);
    lfoBeatButton.setBounds (423, 472, 36, 16);
}
} // namespace nolvui::keys
