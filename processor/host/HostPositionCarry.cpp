#include "processor/host/HostPositionCarry.h"

#include <cmath>
#include <limits>

namespace nolvhost
{
juce::Optional<HostPositionCarry::PositionInfo>
HostPositionCarry::positionForRun (const juce::Optional<PositionInfo>& report, int numSamples,
                                   double sampleRate, double fallbackBpm) noexcept
{
    if (report.hasValue())
        held = report;

    const auto thisRun = held;
    advance (numSamples, sampleRate, fallbackBpm);
    return thisRun;
}

void HostPositionCarry::advance (int numSamples, double sampleRate, double fallbackBpm) noexcept
{
    if (! held.hasValue() || ! held->getIsPlaying() || numSamples <= 0 || ! (sampleRate > 0.0))
        return;

    auto& pos = *held;

    // A wild frame count stays where it is rather than overflowing.
    if (const auto samples = pos.getTimeInSamples(); samples && *samples <= std::numeric_limits<juce::int64>::max() - numSamples)
        pos.setTimeInSamples (*samples + numSamples);
    if (const auto seconds = pos.getTimeInSeconds())
        pos.setTimeInSeconds (*seconds + numSamples / sampleRate);

    const auto ppq = pos.getPpqPosition();
    if (! ppq.hasValue() || ! std::isfinite (*ppq))
        return;

    const double bpm = pos.getBpm().orFallback (fallbackBpm);
    if (! std::isfinite (bpm) || bpm <= 0.0)
        return;

    const double next = *ppq + numSamples / sampleRate * bpm / 60.0;
    pos.setPpqPosition (next);

    // The bar start follows whole bars of the reported metre (4/4 when none).
    const auto barStart = pos.getPpqPositionOfLastBarStart();
    if (! barStart.hasValue() || ! std::isfinite (*barStart))
        return;

    const auto sig = pos.getTimeSignature();
    const double barLength = sig && sig->numerator > 0 && sig->denominator > 0
                                 ? sig->numerator * 4.0 / sig->denominator
                                 : 4.0;
    const double bars = std::floor ((next - *barStart) / barLength);
    if (bars >= 1.0 && bars < 1.0e9)   // a wild report's distance stays out of the integer count
    {
        pos.setPpqPositionOfLastBarStart (*barStart + bars * barLength);
        // A count the bars cannot be added to within 64 bits is left out, not wrapped round.
        if (const auto count = pos.getBarCount())
            pos.setBarCount (*count <= std::numeric_limits<juce::int64>::max() - (juce::int64) bars
                                 ? juce::Optional<juce::int64> (*count + (juce::int64) bars)
                                 : juce::nullopt);
    }
}
} // namespace nolvhost
