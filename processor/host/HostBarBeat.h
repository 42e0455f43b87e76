#pragma once
// An LV2 host's bar and the place in it, as a time:Position gives them (render thread: the LV2
// wrapper's play head owns one reader and reads every report through it). No allocation.
//
// time:barBeat is the beat within the bar, a beat being the metre's note (time:beatUnit), so
// 2.5 in 7/8 is two and a half eighths. Ardour 7 counts the whole beats so but the part of a
// beat in quarter notes: its barBeat in 7/8 runs from 2.0 to 2.5 through the third eighth and
// then jumps to 3.0, and 2.25 there is two eighths and a quarter of a quarter (2.5 eighths).
// Where a beat is a quarter or longer, whole quarters are whole beats and nothing differs that
// a beat's fraction could show; where it is shorter, the two readings part. How the value grows
// between two reports in one beat tells which one a host uses: the frames between them at the
// tempo are that many beats, or that many quarters. The reader keeps what the host last showed
// (beats, as the LV2 time vocabulary means it, until a host shows otherwise) and reads each
// report by it; a fraction no quarter-counting host could send (a beat's worth or more) is read
// as beats.
#include <cstdint>
#include <optional>

namespace nolvhost
{
// A count a host sends as a number of any type (a bar, a frame): none unless it is finite and
// within 64 bits; a fraction is cut towards minus infinity. No cast can overflow.
std::optional<int64_t> wholeNumber (double) noexcept;

class BarBeatReader
{
public:
    struct Report
    {
        std::optional<int64_t> frame;   // time:frame
        bool rolling = false;           // time:speed not 0
        int64_t bar = 0;                // time:bar
        double barBeat = 0.0;           // time:barBeat
        double quartersPerBeat = 1.0;   // 4 / time:beatUnit
        double bpm = 0.0;               // time:beatsPerMinute; 0 when not given
    };

    // Quarter notes from the bar line to the reported position.
    double quartersIntoBar (const Report&, double sampleRate) noexcept;

    // What the host has shown so far: true when it counts a beat's fraction in quarters.
    bool countsFractionsInQuarters() const noexcept { return fractionInQuarters; }

private:
    void learn (const Report&, double sampleRate) noexcept;

    // The first report seen in the beat the transport is in (while rolling, with a frame).
    struct BeatStart
    {
        bool valid = false;
        int64_t frame = 0, bar = 0;
        double beat = 0.0, barBeat = 0.0, quartersPerBeat = 1.0, bpm = 0.0;
    } beatStart;

    bool fractionInQuarters = false;
};
} // namespace nolvhost
