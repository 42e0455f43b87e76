#pragma once
// The patch the engine and display tests start from: every parameter at its layout default and
// the preset trim at 1. A new processor plays INIT instead, which gives a few parameters (the
// oscillator levels among them) and the trim values of its own; tests written against the
// defaults put them back first. Message thread, before the first block.
#include "processor/PluginProcessor.h"

namespace nolvtest
{
inline void toLayoutDefaults (nolvprocessor::NolvBassSynthAudioProcessor& proc)
{
    for (auto* param : proc.getParameters())
        param->setValueNotifyingHost (param->getDefaultValue());
    proc.shared().presetTrim.store (1.0f);
}
} // namespace nolvtest
