#pragma once
// Filling a block's MIDI buffer from events already in time order. MidiBuffer::addEvent looks for
// its place from the buffer's start, so a block of n events costs n squared (a file's million
// note-ons at one tick: hours); appending costs n. The result is byte for byte what addEvent
// gives for the same events in the same order (RenderToolTests checks it against the framework).
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>

namespace nolvrender
{
// sample must not be before the buffer's last event (not checked: finding that event walks the
// whole buffer, which would make a debug build quadratic again).
inline void appendInOrder (juce::MidiBuffer& buffer, const juce::MidiMessage& message, int sample)
{
    // The framework's layout of one event: the sample position, the message's size, its bytes.
    const int32_t position = sample;
    const uint16_t size = (uint16_t) message.getRawDataSize();
    uint8_t header[sizeof (position) + sizeof (size)];
    std::memcpy (header, &position, sizeof (position));
    std::memcpy (header + sizeof (position), &size, sizeof (size));
    buffer.data.addArray (static_cast<const uint8_t*> (header), (int) sizeof (header));
    buffer.data.addArray (message.getRawData(), (int) size);
}
} // namespace nolvrender
