// The no-effect cues: inert controls are explained, not disabled. Evaluated on every poll tick
// from the raw parameter values (and the live mod wheel, which can bring the LFO in); each knob
// is touched only when its cue or its sentence changed, so an idle editor repaints nothing.
// Message thread only.
#include "ui/editor/NoEffectCues.h"

#include "ui/toolkit/ParamAccess.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PropertyNames.h"

namespace nolvui::editor
{
using C = NoEffectCues::Cue;
using P = nolvparams::ParamId;

namespace
{
// Only the tail of a sentence: show() puts the control's name and a space in front.
constexpr const char* kMixDelay = "has no effect while the delay's MIX is 0. Raise MIX.";
}

// These macros join adjacent string literals at compile time, so their arguments must be literals,
// not variables: NOLV_LFO ("LFO RATE") becomes one constant the table can point to.
#define NOLV_LFO(name) name " has no effect while LFO DEPTH is 0. Raise LFO DEPTH."
#define NOLV_MIX(name, unit) name " has no effect while the " unit "'s MIX is 0. Raise MIX."
#define NOLV_REVERB(name) name " has no effect while the reverb amount is 0. Raise the reverb amount."
#define NOLV_COMP(name) name " has no effect while THRESHOLD is 0 dB: nothing crosses it. Lower THRESHOLD."

// The lfoRate and lfoDiv knobs share one caption, so their rows share a cue; different cues would
// make the two rows fight over its colour. syncText replaces text while SYNC is on, which is why
// the MIX sentence is text for TIME but syncText for DIV. kNumCues must match the rows: a larger
// number still compiles and leaves zeroed rows at the end.
constexpr NoEffectCues::CueRow NoEffectCues::kCueTable[NoEffectCues::kNumCues] = {
    { P::filterEnvAmt, P::filterEnvAmt, true, C::env,
      "ENV AMT has no effect on a held note while FILT ENV SUSTAIN is 0: it shapes the pluck of each new note "
      "only. Raise FILT ENV SUSTAIN to hear it on held notes.", nullptr },
    { P::lfoRate, P::lfoRate, true, C::lfo, NOLV_LFO ("LFO RATE"), nullptr },
    { P::lfoDiv, P::lfoRate, true, C::lfo, NOLV_LFO ("LFO RATE"), nullptr },
    { P::lfoShape, P::lfoShape, true, C::lfo, NOLV_LFO ("LFO SHAPE"), nullptr },
    { P::lfoDest, P::lfoDest, true, C::lfo, NOLV_LFO ("LFO DEST"), nullptr },
    { P::pulseWidth, P::pulseWidth, true, C::pw1, "PULSE WIDTH 1 has no effect unless OSC 1 WAVE is PULSE.", nullptr },
    { P::pulseWidth2, P::pulseWidth2, true, C::pw2, "PULSE WIDTH 2 has no effect unless OSC 2 WAVE is PULSE.", nullptr },
    { P::unisonDetune, P::unisonDetune, true, C::unison,
      "UNI DETUNE spreads the unison stack: no effect while VOICES is 1. Raise VOICES.", nullptr },
    { P::delayTime, P::delayTime, false, C::delayTime, NOLV_MIX ("DELAY TIME", "delay"),
      "DELAY TIME has no effect while SYNC is on: DIV sets the time. Switch SYNC off." },
    { P::delayFb, P::delayFb, false, C::delayOff, NOLV_MIX ("DELAY FEEDBACK", "delay"), nullptr },
    { P::delayDiv, P::delayDiv, false, C::delayDiv, "DIV has no effect while SYNC is off: TIME sets the time. Switch SYNC on.",
      NOLV_MIX ("DIV", "delay") },
    { P::delayLowCut, P::delayLowCut, false, C::delayOff, NOLV_MIX ("DELAY LOW CUT", "delay"), nullptr },
    { P::delayHighCut, P::delayHighCut, false, C::delayOff, NOLV_MIX ("DELAY HIGH CUT", "delay"), nullptr },
    { P::delayBassMono, P::delayBassMono, false, C::delayOff, NOLV_MIX ("DELAY BASS MONO", "delay"), nullptr },
    { P::chorusBassMono, P::chorusBassMono, false, C::chorusOff, NOLV_MIX ("CHORUS BASS MONO", "chorus"), nullptr },
    { P::distOut, P::distOut, false, C::distOff, NOLV_MIX ("DIST OUTPUT", "distortion"), nullptr },
    { P::reverbPreDelay, P::reverbPreDelay, false, C::reverbOff, NOLV_REVERB ("REVERB PRE-DELAY"), nullptr },
    { P::reverbLowCut, P::reverbLowCut, false, C::reverbOff, NOLV_REVERB ("REVERB LOW CUT"), nullptr },
    { P::reverbHighCut, P::reverbHighCut, false, C::reverbOff, NOLV_REVERB ("REVERB HIGH CUT"), nullptr },
    { P::reverbBassMono, P::reverbBassMono, false, C::reverbOff, NOLV_REVERB ("REVERB BASS MONO"), nullptr },
    { P::chorusRate, P::chorusRate, false, C::chorusOff, NOLV_MIX ("CHORUS RATE", "chorus"), nullptr },
    { P::chorusDepth, P::chorusDepth, false, C::chorusOff, NOLV_MIX ("CHORUS DEPTH", "chorus"), nullptr },
    { P::chorusFb, P::chorusFb, false, C::chorusOff, NOLV_MIX ("CHORUS FEEDBACK", "chorus"), nullptr },
    { P::distTone, P::distTone, false, C::distOff, NOLV_MIX ("DIST TONE", "distortion"), nullptr },
    { P::distDrive, P::distDrive, false, C::distOff, NOLV_MIX ("DIST DRIVE", "distortion"), nullptr },
    { P::reverbSize, P::reverbSize, false, C::reverbOff, NOLV_REVERB ("REVERB SIZE"), nullptr },
    { P::reverbDamp, P::reverbDamp, false, C::reverbOff, NOLV_REVERB ("REVERB DAMP"), nullptr },
    { P::compRatio, P::compRatio, false, C::compIdle, NOLV_COMP ("COMP RATIO"), nullptr },
    { P::compAtk, P::compAtk, false, C::compIdle, NOLV_COMP ("COMP ATTACK"), nullptr },
    { P::compRel, P::compRel, false, C::compIdle, NOLV_COMP ("COMP RELEASE"), nullptr },
};

#undef NOLV_LFO
#undef NOLV_MIX
#undef NOLV_REVERB
#undef NOLV_COMP

// Apart from the lookup, which is moved in, the arguments are kept as references and must outlive
// this object. Tags added to the vector later are seen too, since show() walks it afresh.
NoEffectCues::NoEffectCues (juce::AudioProcessorValueTreeState& a, const nolvprocessor::EngineShared& s,
                            std::function<nolvui::ControlRef (ParamId)> lookup,
                            const std::vector<std::unique_ptr<EnumTag>>& tags, keys::ModSection& m, fx::FxPageControls& fx)
    : apvts (a), shared (s), controlFor (std::move (lookup)), panelTags (tags), mod (m), fxControls (fx)
{
}

// Reads the parameters into flags first, so the knobs, the LFO tags and the PING-PONG cue agree
// within one pass, then brings each of them into line.
void NoEffectCues::show()
{
    auto raw = [this] (P param) { return nolvui::plainValueOf (apvts, param); };

    // The wheel set to LFO DEPTH and moved up brings the LFO in even at depth 0.
    const bool wheelDrivesLfo = (int) raw (P::modwheelDest) == 1 && shared.modWheelShown.load() > 0.001f;
    // At or below 0.001 counts as 0, here and for the sustain and the mixes: 0.0005 is off, 0.002
    // is not.
    const bool lfoCue = raw (P::lfoDepth) <= 0.001f && ! wheelDrivesLfo;
    const bool envCue = raw (P::fSustain) <= 0.001f;
    const bool pw1Cue = (int) raw (P::osc1Wave) != 4;   // 4 is PULSE
    const bool pw2Cue = (int) raw (P::osc2Wave) != 4;
    const bool uniCue = (int) raw (P::unisonVoices) < 2;
    const bool delayOff = raw (P::delayMix) <= 0.001f;
    const bool chorusOff = raw (P::chorusMix) <= 0.001f;
    const bool distOff = raw (P::distMix) <= 0.001f;
    const bool reverbOff = raw (P::reverb) <= 0.001f;
    // The comparison runs the other way, as lowering THRESHOLD is what brings the compressor in:
    // -0.005 dB still counts as 0, -0.5 dB does not.
    const bool compIdle = raw (P::compThr) >= -0.01f;
    const bool syncOn = raw (P::delaySync) > 0.5f;

    auto isOff = [&] (Cue cue) {
        switch (cue)
        {
            case Cue::lfo: return lfoCue;
            case Cue::env: return envCue;
            case Cue::pw1: return pw1Cue;
            case Cue::pw2: return pw2Cue;
            case Cue::unison: return uniCue;
            case Cue::delayTime: return syncOn || delayOff;
            case Cue::delayOff: return delayOff;
            // The counterpart of delayTime: with MIX up exactly one of TIME and DIV is live, with
            // MIX at 0 neither is.
            case Cue::delayDiv: return ! syncOn || delayOff;
            case Cue::chorusOff: return chorusOff;
            case Cue::distOff: return distOff;
            case Cue::reverbOff: return reverbOff;
            case Cue::compIdle: return compIdle;
        }
        // Reached only by a value outside the enum; such a row would leave its knob live.
        return false;
    };

    for (const auto& row : kCueTable)
    {
        auto* knob = controlFor (row.param).slider;
        auto* caption = controlFor (row.captionParam).caption;
        // Both are needed even in rows that leave the caption's colour alone, since both are
        // repainted below.
        if (knob == nullptr || caption == nullptr)
            continue;
        const bool off = isOff (row.cue);
        // SYNC picks the sentence, not the cue: with SYNC on and MIX at 0, TIME names SYNC as the
        // reason while DIV names MIX.
        const juce::String text = syncOn && row.syncText != nullptr ? row.syncText : row.text;

        auto& properties = knob->getProperties();
        // The property doubles as the memory of the last pass. Until it is first set the pointer
        // is null, so the first pass also writes the live knobs' tooltips and caption colours.
        const auto* shown = properties.getVarPointer (props::noEffect);
        // The sentence is compared only while inert, as a live knob's tooltip is something else.
        // Switching SYNC with MIX at 0 leaves TIME inert but changes its reason, and that must
        // still get through.
        if (shown != nullptr && (bool) *shown == off && (! off || knob->getTooltip() == text))
            continue;

        properties.set (props::noEffect, off);
        if (row.dimCaption)
        {
            caption->setColour (juce::Label::textColourId, off ? kPanelCaptionDim : kPanelCaptionInk);
            knob->setTooltip (off ? text : caption->getText());
        }
        else
        {
            // Effect knobs carry no tooltip while they are live.
            knob->setTooltip (off ? text : juce::String());
        }
        knob->repaint();
        caption->repaint();
    }

    // The value tags of the LFO's list knobs dim with them.
    const auto tagInk = lfoCue ? kEnumTagDim : kEnumTagInk;
    for (auto& tag : panelTags)
    {
        const auto* slider = tag->getSlider();
        // Tags are matched by their slider's address; those of knobs outside the LFO keep their
        // ink.
        if (slider != mod.control (P::lfoShape).slider && slider != mod.control (P::lfoDest).slider && slider != mod.control (P::lfoDiv).slider)
            continue;
        // Here the tag's current colour is the memory, so a tag already in the right ink is not
        // repainted.
        if (tag->findColour (juce::Label::textColourId) != tagInk)
        {
            tag->setColour (juce::Label::textColourId, tagInk);
            tag->repaint();
        }
    }

    // PING-PONG has no table row, so its cue is passed on here, on every call and with the full
    // sentence even when delayOff is false.
    fxControls.showDelaySilent (delayOff, juce::String ("PING-PONG ") + kMixDelay);
}
} // namespace nolvui::editor
