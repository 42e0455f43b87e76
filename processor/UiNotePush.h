#pragma once
// Putting a note event on the queue to the render thread: the one way the message thread (the
// on-screen keyboard, the clip editor's audition) sends notes. The message thread is the queue's
// one producer.
#include <juce_core/juce_core.h>

#include "processor/UiNoteQueue.h"

namespace nolvprocessor
{
// Queues one note event, stamped now. False when the note is outside 0..127 or the queue is full.
inline bool queueNote (UiNoteFifo& fifo, int note, uint8_t velocity, bool isOn, bool audition)
{
    if (note < 0 || note > 127)
        return false;

    UiNoteEvent e;
    e.msCounter = juce::Time::getMillisecondCounter();
    e.note = (int16_t) note;
    e.velocity = (uint8_t) juce::jmin ((int) velocity, 127);
    e.isOn = isOn ? 1 : 0;
    e.audition = audition ? 1 : 0;
    return fifo.push (e);
}
} // namespace nolvprocessor
