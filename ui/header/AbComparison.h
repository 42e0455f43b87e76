#pragma once
// A/B comparison: the A, B and COPY buttons in the header and two snapshots of the parameter state
// for the life of the editor. The live sound belongs to one slot; recalling the other first keeps
// the live changes in the slot being left. A snapshot holds parameter values only: MIDI learn, the
// clip, the preset selection and the trim live outside the state tree and stay as they are.
// A recall is one step of the processor's (recallParameterState): the live state taken and the
// slot put in its place under its lock, so a host's restore meanwhile is in the slot left or
// replaced by the recall as a whole, never lost between the two. Message thread only.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

#include "processor/PluginProcessor.h"

struct EditorProbe;

namespace nolvui::header
{
class AbComparison
{
public:
    explicit AbComparison (nolvprocessor::NolvBassSynthAudioProcessor&);

    // After a recall changed the live sound (set by the editor: the preset name, a repaint).
    std::function<void()> onRecalled;

    // Both slots become the sound of this moment, slot A live; the buttons get their looks and are
    // added to the editor above what it holds so far, in their stacking order.
    void setUp (juce::Component& editor);
    void recall (bool slotA);
    // The live sound into the other slot; the live sound, the active slot and the lit button stay.
    void copyToInactive();
    // Lights the active slot's button (a pasted patch is the live state of the active slot).
    void showActive();
    void layOut();
    std::array<juce::Button*, 3> buttons() noexcept { return { &buttonA, &buttonB, &copyButton }; }

private:
    friend struct ::EditorProbe;

    nolvprocessor::NolvBassSynthAudioProcessor& processor;
    juce::TextButton buttonA { "A" }, buttonB { "B" }, copyButton { "COPY" };
    juce::ValueTree slotA, slotB;
    bool activeIsA = true;
};
} // namespace nolvui::header
