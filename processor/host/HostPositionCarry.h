#pragma once
// The host's transport between the position reports of a host that sends them only on a change
// (render thread only).
//
// An LV2 host sends a time:Position when its transport changes (start, stop, a jump, a new tempo
// or metre), not every cycle, and the framework's LV2 wrapper hands the processor a position only
// in a run that carries one: in the others the play head returns none. Such a run is "no news",
// not "stopped". This keeps the last report and moves it on by each run's length at its tempo
// while it plays; a new report replaces it, and a report that stops the transport holds it still.
//
// The wrapper keeps only whether the host's speed is 0, so a playing transport moves at speed 1
// between reports.
#include <juce_audio_processors/juce_audio_processors.h>

namespace nolvhost
{
class HostPositionCarry
{
public:
    using PositionInfo = juce::AudioPlayHead::PositionInfo;

    // The position for a run of numSamples samples, given the position reported in this run (or
    // none). fallbackBpm moves a report that carries no tempo of its own. Before any report,
    // returns none.
    juce::Optional<PositionInfo> positionForRun (const juce::Optional<PositionInfo>& report, int numSamples,
                                                 double sampleRate, double fallbackBpm) noexcept;

    // Forget the last report (a new preparation: the host will report again when it plays).
    void reset() noexcept { held = {}; }

private:
    void advance (int numSamples, double sampleRate, double fallbackBpm) noexcept;

    juce::Optional<PositionInfo> held;   // the position at the start of the next run
};
} // namespace nolvhost
