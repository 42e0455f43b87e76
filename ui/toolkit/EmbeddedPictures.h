#pragma once
// The embedded pictures (the resources compiled into the plug-in) as the editor decodes them: a
// picture's size read from its header alone, a whole decode, and a JPEG decoded straight to the
// size it is drawn at, row by row, so that the full-size photograph never sits in memory. Every
// decode is counted, so tests can see what opening a page costs. Any thread: nothing here keeps
// state but the counters (atomic).
#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace nolvui
{
// Bytes of one embedded picture (JPEG or PNG).
struct Source
{
    const void* data = nullptr;
    size_t size = 0;

    bool isEmpty() const noexcept { return data == nullptr || size == 0; }
};

// Width and height from the picture's header (the PNG's IHDR, the JPEG's frame header); nothing is
// decoded. Empty for bytes that are neither, or whose header is cut short.
std::optional<juce::Point<int>> sizeOf (Source);

// The whole picture, as the framework's decoders give it (a JPEG as RGB, a PNG as ARGB); null when
// the bytes do not decode.
juce::Image decode (Source);

// A JPEG resampled to width x height while it is decoded: each output pixel is the mean of the
// source area it covers, with fractional weights at the edges (a smooth picture where a plain
// resampling step would alias), and only a few rows of sums are held on the way. ARGB, every pixel
// opaque. Null when the bytes are no JPEG, the JPEG is broken, or a size is below 1.
juce::Image decodeScaled (Source, int width, int height);

// Decodes (whole or scaled) so far in this process, those of them made on the message thread,
// and the pixels they produced.
int decodeCount() noexcept;
int decodesOnMessageThread() noexcept;
juce::int64 decodedPixels() noexcept;
} // namespace nolvui
