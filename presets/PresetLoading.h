#pragma once
// What a preset record, a pasted patch or a file's trim sets in the parameter state. Pure steps on their
// inputs: the processor takes messageStateLock, applies the result and tells the host. Message
// thread.
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

#include "presets/Preset.h"

namespace nolvpresets
{
// The plain value every parameter takes when the record loads: its override if the record has
// one (of two for one parameter the later), else its base value, else its default. Keyed by
// parameter id: one value per id, and the ordered map fixes the order of the notifications.
std::map<juce::String, float> valuesToLoad (const Preset& record,
                                            const juce::Array<juce::AudioProcessorParameter*>& parameters);

// Pasted text as a state the value-tree state can take, or an invalid tree when it is not a
// patch. The clipboard is outside input: the text must be strict UTF-8 and pass the careful XML
// reader, and the state-tree rules of preset files (root tag, one child per parameter). A value
// that is not a finite number refuses the whole patch rather than silently defaulting part of
// it. The result is rebuilt from scratch: only parameters this plug-in has, each value limited
// to its range, and no root attributes, so nothing foreign travels on into saved states.
juce::ValueTree patchTreeFrom (const juce::String& text, juce::AudioProcessorValueTreeState& apvts);

// The trim a state or preset file carries: 1.0 when it has none; up to 8. A trim that is no
// finite positive number ("abc", empty, 0, negative, a float below the normal range) would make
// the instance silent, and the next save would write that silence again: then fallback, the
// selected preset's own trim, is played and saved instead.
float trimFrom (const juce::ValueTree& tree, float fallback);
} // namespace nolvpresets
