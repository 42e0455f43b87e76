#include "processor/host/HostBarStart.h"

#include <cmath>

namespace nolvhost
{
namespace
{
// Hosts round positions (Ardour to 1/1920 of a quarter): a bar line this close counts as met.
constexpr double kTolerance = 1.0e-3;
} // namespace

double HostBarStart::barStart (double ppq, double reported, double barLength) noexcept
{
    const auto within = [ppq] (double start, double length) { return ppq > start - kTolerance && ppq < start + length; };

    const double intoBar = ppq - reported;
    const bool fitsAsBarStart = intoBar > -kTolerance && intoBar < barLength - kTolerance;

    // Four times a bar number counted from 1: the bar the position is in, counted from 0, and
    // where it starts. The bar line last worked out is carried into the same bar, the next one
    // (one bar of its metre on: a metre changes at a bar line) or, within one metre, any other;
    // otherwise the metre's bars are counted from the start of the song.
    const double fours = reported / 4.0;
    const bool whole = std::abs (fours - std::round (fours)) < 1.0e-9 && fours >= 1.0;
    const double barIndex = std::round (fours) - 1.0;
    double start = barIndex * barLength;
    if (whole && last.valid)
    {
        const double sameMetre = last.start + (barIndex - last.index) * barLength;
        if (barIndex == last.index + 1.0 && within (last.start + last.length, barLength))
            start = last.start + last.length;
        else if (barLength == last.length && within (sameMetre, barLength))
            start = sameMetre;
    }
    const bool fitsAsBarNumber = whole && within (start, barLength);

    if (fitsAsBarNumber && ! fitsAsBarStart)
        countedInFours = true;
    else if (fitsAsBarStart && ! fitsAsBarNumber)
        countedInFours = false;

    if (! countedInFours)
    {
        last.valid = false;
        return reported;
    }
    if (! fitsAsBarNumber)
        start = std::floor (ppq / barLength + 1.0e-9) * barLength;
    last = { whole, barIndex, start, barLength };
    return start;
}
} // namespace nolvhost
