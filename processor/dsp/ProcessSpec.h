#pragma once
// What every DSP unit is prepared with: the host's sample rate and the largest block it will be
// given. Made from a rate alone as well, since most units need nothing else.
namespace nolvdsp
{
struct ProcessSpec
{
    double sampleRate = 44100.0;
    int maximumBlockSize = 0;

    ProcessSpec (double rate, int maxBlock = 0) noexcept : sampleRate (rate), maximumBlockSize (maxBlock) {}
};
} // namespace nolvdsp
