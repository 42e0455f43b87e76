#pragma once
// The scales the clip editor can shade its rows by. Only a view aid: no note is ever changed by
// a scale, and the render thread does not use them.
#include <cstdint>

namespace nolvclip
{
struct ClipScale
{
    const char* name;
    uint16_t mask;   // bit k set: the pitch k semitones above the root belongs to the scale
};

inline constexpr int kNumClipScales = 8;

inline constexpr ClipScale kClipScales[kNumClipScales] = {
    { "Off", 0xfff },
    { "Major", 0xab5 },
    { "Minor", 0x5ad },
    { "Dorian", 0x6ad },
    { "Phrygian", 0x5ab },
    { "Mixolydian", 0x6b5 },
    { "Harmonic Minor", 0x9ad },
    { "Minor Pentatonic", 0x4a9 },
};
} // namespace nolvclip
