#include "processor/HostBarStart.h"

#include <cmath>

namespace
{
// Hosts round positions (Ardour to 1/1920 of a quarter): a bar line this close counts as met.
constexpr double kTolerance = 1.0e-3;
} // namespace

double HostBarStart::barStart (double ppq, double reported, double barLength) noexcept
{
    const double intoBar = ppq - reported;
    const bool fitsAsBarStart = intoBar > -kTolerance && intoBar < barLength - kTolerance;

    // Four times a bar number counted from 1: the bar the position is in, counted from 0.
    const double fours = reported / 4.0;
    const bool whole = std::abs (fours - std::round (fours)) < 1.0e-9 && fours >= 1.0;
    const double barIndex = std::round (fours) - 1.0;
    const bool fitsAsBarNumber = whole && ppq > barIndex * barLength - kTolerance
                                 && ppq < (barIndex + 1.0) * barLength - kTolerance;

    if (fitsAsBarNumber && ! fitsAsBarStart)
        countedInFours = true;
    else if (fitsAsBarStart && ! fitsAsBarNumber)
        countedInFours = false;

    if (! countedInFours)
        return reported;
    return std::floor (ppq / barLength + 1.0e-9) * barLength;
}
