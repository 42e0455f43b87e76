#pragma once
// An LV2 host's metre as the whole-number time signature the framework's play head carries.
//
// A time:Position gives the beats in a bar as a float and the beat unit as an integer: 7.5 beats
// of an eighth is a bar of 3.75 quarters. The play head's time signature holds integers, and
// cutting 7.5 to 7 would make bars of 3.5 quarters that drift from the host's by a sixteenth a
// bar. Both terms are doubled until the count is whole (15 sixteenths: the same bar, exactly),
// so the processor and the position carried between reports measure the host's bar. A metre
// that cannot be written so within int, or is no positive finite count, is no metre at all: the
// LV2 wrapper then gives no bar start either. Any thread; no allocation.
#include <climits>
#include <cmath>
#include <optional>

namespace nolvhost
{
struct WholeMetre
{
    int numerator = 4, denominator = 4;

    double quartersPerBar() const noexcept { return numerator * 4.0 / denominator; }
};

// The beat unit must be a whole number too (a note value: 4 for quarters, 8 for eighths).
inline std::optional<WholeMetre> wholeMetre (double beatsPerBar, double beatUnit) noexcept
{
    const bool usable = std::isfinite (beatsPerBar) && beatsPerBar > 0.0
                        && std::isfinite (beatUnit) && beatUnit >= 1.0 && beatUnit == std::floor (beatUnit);
    if (! usable)
        return std::nullopt;

    // Doubling is exact, and the unit passes INT_MAX within 31 steps.
    for (double beats = beatsPerBar, unit = beatUnit; beats <= INT_MAX && unit <= INT_MAX; beats *= 2.0, unit *= 2.0)
        if (beats == std::floor (beats))
            return WholeMetre { (int) beats, (int) unit };
    return std::nullopt;
}
} // namespace nolvhost
