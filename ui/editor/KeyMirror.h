#pragma once
// The on-screen keyboard's mirror of the notes held on the MIDI input. Every poll it copies the
// changes of the processor's held-note masks into the keyboard's state, flagging the processor
// so that its keyboard listener does not play the mirrored notes a second time.
//
// A key the user holds on screen (mouse or computer keys) is never switched off by the mirror: if
// it were, the keyboard state would already read the key as up when the user lets go, the
// release would reach no listener, and the on-screen note would sound on forever. Such a key
// stays down until the user releases it, and that release plays its note-off as usual.
// Message thread only.
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace nolvprocessor { class NolvBassSynthAudioProcessor; }

namespace nolvui::editor
{
class KeyMirror : private juce::MidiKeyboardState::Listener
{
public:
    explicit KeyMirror (nolvprocessor::NolvBassSynthAudioProcessor&);
    ~KeyMirror() override;

    // Copies the MIDI notes that came or went since the last call into the keyboard state, in
    // ascending note order (channel 1, note-ons at velocity 1).
    void poll();

    // Whether the user holds a note on the on-screen keyboard.
    bool heldOnScreen (int note) const noexcept;

private:
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

    nolvprocessor::NolvBassSynthAudioProcessor& processor;
    std::array<uint64_t, 2> screenNotes { { 0, 0 } };   // notes the user holds on screen

    JUCE_DECLARE_NON_COPYABLE (KeyMirror)
};
} // namespace nolvui::editor
