#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <cmath>

namespace nolvrender
{
// The transport the offline tools give the processor: playing from position 0 in 4/4 at a fixed
// tempo, positioned by the sample the next block starts at.
class FixedTempoPlayHead final : public juce::AudioPlayHead
{
public:
    FixedTempoPlayHead (double bpmIn, double sampleRateIn) : bpm (bpmIn), sampleRate (sampleRateIn) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const double ppq = (double) samplePosition / sampleRate * bpm / 60.0;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSamples ((int64_t) samplePosition);
        info.setTimeInSeconds ((double) samplePosition / sampleRate);
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
        info.setIsLooping (false);
        return info;
    }

    double bpm, sampleRate;
    int64_t samplePosition = 0;
};
} // namespace nolvrender
