#pragma once
// What every DSP unit is prepared with: the host's sample rate and the largest block it will be
// given. Made from a rate alone as well, since most units need nothing else.
namespace nolvdsp
{
struct ProcessSpec
{
    double sampleRate = 44100.0;
    int maximumBlockSize = 0;
    // Whether the stages after the voice end their tails once these fall below their floor
    // (FxSilence.h); tests keep them, to compare with what they would have held.
    bool endsTails = true;

    ProcessSpec (double rate, int maxBlock = 0) noexcept : sampleRate (rate), maximumBlockSize (maxBlock) {}
};
} // namespace nolvdsp
