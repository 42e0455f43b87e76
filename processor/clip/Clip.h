#pragma once
// Placeholder: the clip model is being written (nolvclip::Clip, nolvclip::Note).
#include <cstdint>
#include <array>
namespace nolvclip
{
struct Note
{
    uint16_t start = 0, length = 0;
    uint8_t pitch = 0, velocity = 90, flags = 0, pad = 0;
};
struct Clip
{
    int bars = 1;
    int numNotes = 0;
    std::array<Note, 256> notes {};
};
} // namespace nolvclip
