// The no-effect cues: inert controls are explained, not disabled. Evaluated on every poll tick
// from the raw parameter values (and the live mod wheel, which can bring the LFO in); each knob
// is touched only when its cue or its sentence changed, so an idle editor repaints nothing.
// Message thread only.
#include "ui/editor/PluginEditor.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PropertyKeys.h"

using Editor = NolvBassSynthAudioProcessorEditor;
using C = Editor::Cue;

namespace
{
constexpr const char* kMixDelay = "has no effect while the delay's MIX is 0. Raise MIX.";
}

// These macros join adjacent string literals at compile time, so their arguments must be literals,
// not variables. NOLV_LFO ("LFO RATE") gives "LFO RATE has no effect while LFO DEPTH is 0. Raise
// LFO DEPTH."
#define NOLV_LFO(name) name " has no effect while LFO DEPTH is 0. Raise LFO DEPTH."
#define NOLV_MIX(name, unit) name " has no effect while the " unit "'s MIX is 0. Raise MIX."
#define NOLV_REVERB(name) name " has no effect while the reverb amount is 0. Raise the reverb amount."
#define NOLV_COMP(name) name " has no effect while THRESHOLD is 0 dB: nothing crosses it. Lower THRESHOLD."

// Columns: the knob's parameter, the parameter whose caption goes with it, whether that caption
// dims, the condition, the sentence, and a second sentence used instead while delay SYNC is on.
// lfoDiv borrows lfoRate's caption, so those two rows must keep the same condition or they would
// overwrite each other's caption colour.
const Editor::CueRow Editor::kCueTable[Editor::kNumCues] = {
    { "filterEnvAmt", "filterEnvAmt", true, C::env,
      "ENV AMT has no effect on a held note while FILT ENV SUSTAIN is 0: it shapes the pluck of each new note "
      "only. Raise FILT ENV SUSTAIN to hear it on held notes.", nullptr },
    { "lfoRate", "lfoRate", true, C::lfo, NOLV_LFO ("LFO RATE"), nullptr },
    { "lfoDiv", "lfoRate", true, C::lfo, NOLV_LFO ("LFO RATE"), nullptr },
    { "lfoShape", "lfoShape", true, C::lfo, NOLV_LFO ("LFO SHAPE"), nullptr },
    { "lfoDest", "lfoDest", true, C::lfo, NOLV_LFO ("LFO DEST"), nullptr },
    { "pulseWidth", "pulseWidth", true, C::pw1, "PULSE WIDTH 1 has no effect unless OSC 1 WAVE is PULSE.", nullptr },
    { "pulseWidth2", "pulseWidth2", true, C::pw2, "PULSE WIDTH 2 has no effect unless OSC 2 WAVE is PULSE.", nullptr },
    { "unisonDetune", "unisonDetune", true, C::unison,
      "UNI DETUNE spreads the unison stack: no effect while VOICES is 1. Raise VOICES.", nullptr },
    { "delayTime", "delayTime", false, C::delayTime, NOLV_MIX ("DELAY TIME", "delay"),
      "DELAY TIME has no effect while SYNC is on: DIV sets the time. Switch SYNC off." },
    { "delayFb", "delayFb", false, C::delayOff, NOLV_MIX ("DELAY FEEDBACK", "delay"), nullptr },
    { "delayDiv", "delayDiv", false, C::delayDiv, "DIV has no effect while SYNC is off: TIME sets the time. Switch SYNC on.",
      NOLV_MIX ("DIV", "delay") },
    { "delayLowCut", "delayLowCut", false, C::delayOff, NOLV_MIX ("DELAY LOW CUT", "delay"), nullptr },
    { "delayHighCut", "delayHighCut", false, C::delayOff, NOLV_MIX ("DELAY HIGH CUT", "delay"), nullptr },
    { "delayBassMono", "delayBassMono", false, C::delayOff, NOLV_MIX ("DELAY BASS MONO", "delay"), nullptr },
    { "chorusBassMono", "chorusBassMono", false, C::chorusOff, NOLV_MIX ("CHORUS BASS MONO", "chorus"), nullptr },
    { "distOut", "distOut", false, C::distOff, NOLV_MIX ("DIST OUTPUT", "distortion"), nullptr },
    { "reverbPreDelay", "reverbPreDelay", false, C::reverbOff, NOLV_REVERB ("REVERB PRE-DELAY"), nullptr },
    { "reverbLowCut", "reverbLowCut", false, C::reverbOff, NOLV_REVERB ("REVERB LOW CUT"), nullptr },
    { "reverbHighCut", "reverbHighCut", false, C::reverbOff, NOLV_REVERB ("REVERB HIGH CUT"), nullptr },
    { "reverbBassMono", "reverbBassMono", false, C::reverbOff, NOLV_REVERB ("REVERB BASS MONO"), nullptr },
    { "chorusRate", "chorusRate", false, C::chorusOff, NOLV_MIX ("CHORUS RATE", "chorus"), nullptr },
    { "chorusDepth", "chorusDepth", false, C::chorusOff, NOLV_MIX ("CHORUS DEPTH", "chorus"), nullptr },
    { "chorusFb", "chorusFb", false, C::chorusOff, NOLV_MIX ("CHORUS FEEDBACK", "chorus"), nullptr },
    { "distTone", "distTone", false, C::distOff, NOLV_MIX ("DIST TONE", "distortion"), nullptr },
    { "distDrive", "distDrive", false, C::distOff, NOLV_MIX ("DIST DRIVE", "distortion"), nullptr },
    { "reverbSize", "reverbSize", false, C::reverbOff, NOLV_REVERB ("REVERB SIZE"), nullptr },
    { "reverbDamp", "reverbDamp", false, C::reverbOff, NOLV_REVERB ("REVERB DAMP"), nullptr },
    { "compRatio", "compRatio", false, C::compIdle, NOLV_COMP ("COMP RATIO"), nullptr },
    { "compAtk", "compAtk", false, C::compIdle, NOLV_COMP ("COMP ATTACK"), nullptr },
    { "compRel", "compRel", false, C::compIdle, NOLV_COMP ("COMP RELEASE"), nullptr },
};

#undef NOLV_LFO
#undef NOLV_MIX
#undef NOLV_REVERB
#undef NOLV_COMP

void Editor::updateNoEffectCues()
{
    // Values come in plain units, not 0 to 1: a list index, a voice count, decibels. An unknown ID
    // reads as 0, which most conditions below take as "off".
    auto raw = [this] (const char* id) {
        const auto* v = processorRef.apvts.getRawParameterValue (id);
        return v != nullptr ? v->load() : 0.0f;
    };

    // The wheel set to LFO DEPTH and moved up brings the LFO in even at depth 0.
    const bool wheelDrivesLfo = (int) raw ("modwheelDest") == 1 && processorRef.shared.modWheelShown.load() > 0.001f;
    // Small margins stand in for an exact comparison with 0, so a leftover such as 0.0005 still
    // counts as zero.
    const bool lfoCue = raw ("lfoDepth") <= 0.001f && ! wheelDrivesLfo;
    const bool envCue = raw ("fSustain") <= 0.001f;
    const bool pw1Cue = (int) raw ("osc1Wave") != 4;   // 4 is PULSE
    const bool pw2Cue = (int) raw ("osc2Wave") != 4;
    const bool uniCue = (int) raw ("unisonVoices") < 2;
    const bool delayOff = raw ("delayMix") <= 0.001f;
    const bool chorusOff = raw ("chorusMix") <= 0.001f;
    const bool distOff = raw ("distMix") <= 0.001f;
    const bool reverbOff = raw ("reverb") <= 0.001f;
    // The threshold runs downwards from 0 dB: -0.005 still counts as idle, -0.5 does not.
    const bool compIdle = raw ("compThr") >= -0.01f;
    const bool syncOn = raw ("delaySync") > 0.5f;

    auto isOff = [&] (Cue cue) {
        switch (cue)
        {
            case Cue::lfo: return lfoCue;
            case Cue::env: return envCue;
            case Cue::pw1: return pw1Cue;
            case Cue::pw2: return pw2Cue;
            case Cue::unison: return uniCue;
            // While the delay is audible, exactly one of TIME and DIV is off, depending on SYNC;
            // with MIX at 0 both are.
            case Cue::delayTime: return syncOn || delayOff;
            case Cue::delayOff: return delayOff;
            case Cue::delayDiv: return ! syncOn || delayOff;
            case Cue::chorusOff: return chorusOff;
            case Cue::distOff: return distOff;
            case Cue::reverbOff: return reverbOff;
            case Cue::compIdle: return compIdle;
        }
        // Reached only by a Cue without a case above; its knob is then shown as live.
        return false;
    };

    for (const auto& row : kCueTable)
    {
        auto* knob = controlFor (row.paramID).slider;
        auto* caption = controlFor (row.captionID).caption;
        if (knob == nullptr || caption == nullptr)
            continue;
        const bool off = isOff (row.cue);
        // SYNC picks the sentence even when MIX is 0 too. DELAY TIME with SYNC on blames SYNC,
        // with SYNC off it blames MIX; DIV has its two sentences the other way round.
        const juce::String text = syncOn && row.syncText != nullptr ? row.syncText : row.text;

        auto& props = knob->getProperties();
        const auto* shown = props.getVarPointer (nolvkeys::noEffect);
        // The flag alone is not enough: with MIX at 0, switching SYNC leaves DELAY TIME off but
        // changes its reason, so the tooltip is compared as well. On the first tick the property
        // is missing and the knob is set up whatever its state.
        if (shown != nullptr && (bool) *shown == off && (! off || knob->getTooltip() == text))
            continue;

        props.set (nolvkeys::noEffect, off);
        if (row.dimCaption)
        {
            caption->setColour (juce::Label::textColourId, off ? kPanelCaptionDim : kPanelCaptionInk);
            // A live main-panel knob gets its caption back as tooltip, the same text
            // setupParamSlider gave it.
            knob->setTooltip (off ? text : caption->getText());
        }
        else
        {
            // Effect knobs carry no tooltip while they are live.
            knob->setTooltip (off ? text : juce::String());
        }
        // Changing a component property does not trigger a redraw, so it is asked for here.
        knob->repaint();
        caption->repaint();
    }

    // The value tags of the LFO's list knobs dim with them.
    const auto tagInk = lfoCue ? kEnumTagDim : kEnumTagInk;
    for (auto& tag : panelTags)
    {
        const auto* slider = tag->getSlider();
        // Tags are told apart by the slider they belong to; those of the wave, wheel and
        // saturation knobs keep their ink.
        if (slider != &lfoShapeKnob && slider != &lfoDestKnob && slider != &lfoDivKnob)
            continue;
        if (tag->findColour (juce::Label::textColourId) != tagInk)
        {
            tag->setColour (juce::Label::textColourId, tagInk);
            tag->repaint();
        }
    }

    // The ping-pong lamp fades while the delay is silent.
    const auto alpha = delayOff ? 0.55f : 1.0f;
    // A component stores its alpha in eight bits, so 0.55 reads back as about 0.549. An exact
    // comparison would set it again on every tick.
    if (std::abs (pingPongButton.getAlpha() - alpha) > 0.01f)
    {
        pingPongButton.setAlpha (alpha);
        pingPongButton.setTooltip (delayOff ? juce::String ("PING-PONG ") + kMixDelay : juce::String ("Ping-pong delay"));
    }
}
