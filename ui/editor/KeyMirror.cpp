/*
 * Copies changes in the processor's held MIDI notes into its keyboard state, and separately
 * records which notes the user presses there. Both arrive through the same listener: poll raises
 * the mirroring flag around its own noteOn and noteOff calls, and the handlers ignore what comes
 * in while it is up.
 */
#include "ui/editor/KeyMirror.h"

#include "processor/PluginProcessor.h"

namespace nolvui::editor
{
namespace
{
// Pairs with word note >> 6: note 69 is bit 5 of word 1.
uint64_t bitOf (int note) { return uint64_t { 1 } << (note & 63); }
} // namespace

KeyMirror::KeyMirror (nolvprocessor::NolvBassSynthAudioProcessor& p) : processor (p)
{
    processor.keyboardState().addListener (this);
}

KeyMirror::~KeyMirror()
{
    processor.keyboardState().removeListener (this);
}

bool KeyMirror::heldOnScreen (int note) const noexcept
{
    return note >= 0 && note < 128 && (screenNotes[(size_t) (note >> 6)] & bitOf (note)) != 0;
}

void KeyMirror::handleNoteOn (juce::MidiKeyboardState*, int, int note, float)
{
    // The mirror's own note-ons are not the user's.
    if (! processor.keyboardMirror().mirroring.load() && note >= 0 && note < 128)
        screenNotes[(size_t) (note >> 6)] |= bitOf (note);
}

void KeyMirror::handleNoteOff (juce::MidiKeyboardState*, int, int note, float)
{
    if (! processor.keyboardMirror().mirroring.load() && note >= 0 && note < 128)
        screenNotes[(size_t) (note >> 6)] &= ~bitOf (note);
}

void KeyMirror::poll()
{
    processor.keyboardMirror().mirroring = true;
    for (size_t w = 0; w < 2; ++w)
    {
        const auto held = processor.shared().midiKeyBits[w].load();
        // XOR leaves the notes that differ from the last poll: held 0110 against shown 0011 gives
        // 0101, one note-off and one note-on.
        const auto changed = held ^ processor.keyboardMirror().shownKeyBits[w];
        if (changed == 0)
            continue;
        for (int n = 0; n < 64; ++n)
        {
            const auto bit = uint64_t { 1 } << n;
            if ((changed & bit) == 0)
                continue;
            const int note = 64 * (int) w + n;
            // shownKeyBits takes held even when the note-off is skipped for a key held on screen,
            // so later polls do not retry it.
            if ((held & bit) != 0)
                processor.keyboardState().noteOn (1, note, 1.0f);
            else if ((screenNotes[w] & bit) == 0)
                processor.keyboardState().noteOff (1, note, 0.0f);
        }
        // The value loaded, not a second load: a note that changed since is seen next time.
        processor.keyboardMirror().shownKeyBits[w] = held;
    }
    processor.keyboardMirror().mirroring = false;
}
} // namespace nolvui::editor
