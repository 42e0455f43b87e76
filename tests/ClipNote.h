#pragma once
// A clip note from whole numbers, for tests that write clips note by note.
#include "processor/clip/Clip.h"

#include <cstdint>

namespace cliptest
{
inline nolvclip::Note note (int start, int length, int pitch, int velocity = 90, int flags = 0)
{
    nolvclip::Note n;
    n.start = (int16_t) start;
    n.length = (int16_t) length;
    n.pitch = (uint8_t) pitch;
    n.velocity = (uint8_t) velocity;
    n.flags = (uint8_t) flags;
    return n;
}
} // namespace cliptest
