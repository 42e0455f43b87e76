#pragma once
// Ticks to seconds for nolv-render's MIDI file reader, with exactly the framework's arithmetic
// (MidiFile::convertTimestampTicksToSeconds), so that times come out bit for bit as they did:
// seconds are summed break by break in map order, each break at the tempo in force before it.
// Built once in n log n; each time is then a binary search instead of a walk from the start.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace nolvrender
{
class MidiTempoMap
{
public:
    // A tempo change or another break in the map (a time signature: the framework's sums break
    // there too), in the order of the tracks and of the events in each.
    struct Point
    {
        int64_t tick = 0;
        int64_t microsPerQuarter = -1;   // -1: a break that keeps the tempo
    };

    // division: the file's time division (ticks per quarter note, or negative for SMPTE; not 0).
    MidiTempoMap (int division, std::vector<Point> points)
        : smpteDivisor (division < 0 ? (double) (-(division >> 8) * (division & 0xff)) : 0.0),
          tickLength (division > 0 ? 1.0 / (division & 0x7fff) : 0.0)
    {
        // A stable sort by tick keeps the track order within a tick; the last tempo of a tick is
        // the one that holds after it.
        std::stable_sort (points.begin(), points.end(), [] (const Point& a, const Point& b) { return a.tick < b.tick; });
        double corrected = 0.0, last = 0.0, secondsPerTick = 0.5 * tickLength;   // 120 BPM until told otherwise
        first = { corrected, last, secondsPerTick };
        for (size_t i = 0; i < points.size();)
        {
            const int64_t tick = points[i].tick;
            corrected += ((double) tick - last) * secondsPerTick;
            last = (double) tick;
            for (; i < points.size() && points[i].tick == tick; ++i)
                if (points[i].microsPerQuarter >= 0)
                    secondsPerTick = tickLength * ((double) points[i].microsPerQuarter / 1000000.0);
            breakTicks.push_back (tick);
            after.push_back ({ corrected, last, secondsPerTick });
        }
    }

    double seconds (int64_t tick) const noexcept
    {
        const double time = (double) tick;
        if (smpteDivisor > 0.0)
            return time / smpteDivisor;
        // The breaks before this tick (a break at the tick itself changes nothing yet).
        const auto k = (size_t) (std::lower_bound (breakTicks.begin(), breakTicks.end(), tick) - breakTicks.begin());
        const State& s = k == 0 ? first : after[k - 1];
        return s.corrected + (time - s.last) * s.secondsPerTick;
    }

private:
    struct State
    {
        double corrected, last, secondsPerTick;
    };
    double smpteDivisor, tickLength;
    State first {};
    std::vector<int64_t> breakTicks;
    std::vector<State> after;
};
} // namespace nolvrender
