#pragma once
// The no-effect cues: a knob that has no audible effect in the current settings keeps working but
// is drawn subdued ("noEffect"), its tooltip says why and what to change, and on the main panel
// its caption dims. One table row per cued knob; the editor's poll asks for them on every tick.
// Message thread only.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

#include "params/ParamIds.h"
#include "processor/EngineShared.h"
#include "ui/fx/FxPageControls.h"
#include "ui/keys/ModSection.h"
#include "ui/toolkit/ControlRef.h"
#include "ui/toolkit/EnumTag.h"

namespace nolvui::editor
{
class NoEffectCues
{
public:
    using ParamId = nolvparams::ParamId;

    enum class Cue
    {
        lfo,         // LFO DEPTH is 0 (and the wheel does not raise it)
        env,         // FILT ENV SUSTAIN is 0
        pw1, pw2,    // the oscillator's wave is not PULSE
        unison,      // one voice
        delayTime,   // SYNC is on, or the delay's MIX is 0
        delayOff,    // the delay's MIX is 0
        delayDiv,    // SYNC is off, or the delay's MIX is 0
        chorusOff, distOff, reverbOff,
        compIdle     // THRESHOLD at 0 dB
    };
    struct CueRow
    {
        ParamId param;           // the knob
        ParamId captionParam;    // the control whose caption is on screen (the beat division's is LFO RATE's)
        bool dimCaption;         // a main-panel knob: its caption dims and its tooltip returns to it
        Cue cue;
        const char* text;        // the sentence while inert
        const char* syncText;    // TIME and DIV: the sentence while SYNC is on; else null
    };
    static constexpr int kNumCues = 30;
    static const CueRow kCueTable[kNumCues];   // in evaluation order

    // controlFor: the knob and caption of a parameter (the editor's lookup); panelTags: the value
    // tags under the main panel's list knobs, of which the LFO's dim with it.
    NoEffectCues (juce::AudioProcessorValueTreeState&, const nolvprocessor::EngineShared&,
                  std::function<nolvui::ControlRef (ParamId)> controlFor,
                  const std::vector<std::unique_ptr<EnumTag>>& panelTags, keys::ModSection&, fx::FxPageControls&);

    // Evaluated from the raw parameter values (and the live mod wheel, which can bring the LFO
    // in); each knob is touched only when its cue or its sentence changed, so an idle editor
    // repaints nothing.
    void show();

private:
    juce::AudioProcessorValueTreeState& apvts;
    const nolvprocessor::EngineShared& shared;
    std::function<nolvui::ControlRef (ParamId)> controlFor;
    const std::vector<std::unique_ptr<EnumTag>>& panelTags;
    keys::ModSection& mod;
    fx::FxPageControls& fxControls;
};
} // namespace nolvui::editor
