#include "processor/host/HostBarBeat.h"

#include <cmath>

namespace nolvhost
{
std::optional<int64_t> wholeNumber (double value) noexcept
{
    // 2^63 is the first double beyond int64; -2^63 is the last one within it.
    constexpr double limit = 9223372036854775808.0;
    if (! std::isfinite (value))
        return std::nullopt;
    const double whole = std::floor (value);
    if (whole < -limit || whole >= limit)
        return std::nullopt;
    return (int64_t) whole;
}

double BarBeatReader::quartersIntoBar (const Report& r, double sampleRate) noexcept
{
    const double qpb = r.quartersPerBeat;
    const bool shortBeats = std::isfinite (qpb) && qpb > 0.0 && qpb < 1.0;

    if (shortBeats && r.rolling && r.frame.has_value() && std::isfinite (r.barBeat) && r.barBeat >= 0.0)
        learn (r, sampleRate);

    if (shortBeats && fractionInQuarters && std::isfinite (r.barBeat) && r.barBeat >= 0.0)
    {
        const double beats = std::floor (r.barBeat);
        const double quarters = r.barBeat - beats;
        if (quarters < qpb)
            return beats * qpb + quarters;
    }
    return r.barBeat * qpb;
}

void BarBeatReader::learn (const Report& r, double sampleRate) noexcept
{
    const double beat = std::floor (r.barBeat);
    auto& s = beatStart;
    const bool sameBeat = s.valid && s.bar == r.bar && s.beat == beat && s.quartersPerBeat == r.quartersPerBeat
                          && *r.frame > s.frame;
    if (! sameBeat)
    {
        s = { true, *r.frame, r.bar, beat, r.barBeat, r.quartersPerBeat, r.bpm };
        return;
    }

    // The frames since the beat's first report, at the tempo of the two reports, in quarters.
    const double bpm = 0.5 * (s.bpm + r.bpm);
    if (! (sampleRate > 0.0) || ! std::isfinite (bpm) || bpm <= 0.0)
        return;
    const double quarters = ((double) *r.frame - (double) s.frame) / sampleRate * bpm / 60.0;
    const double qpb = r.quartersPerBeat;
    if (! (quarters > 0.0) || quarters > qpb)   // more than the beat holds: the reports disagree
        return;

    // Counted in beats the value grows by quarters / qpb, in quarters by quarters: whichever it
    // came within a quarter of the gap between them is the host's way.
    const double grew = r.barBeat - s.barBeat;
    const double asBeats = quarters / qpb, asQuarters = quarters;
    const double margin = 0.25 * (asBeats - asQuarters);
    if (std::abs (grew - asQuarters) < margin)
        fractionInQuarters = true;
    else if (std::abs (grew - asBeats) < margin)
        fractionInQuarters = false;
}
} // namespace nolvhost
