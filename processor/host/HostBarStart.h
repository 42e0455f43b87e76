#pragma once

namespace nolvhost
{
// The last bar line at or before the play position, from the bar start a host reports (render
// thread: the processor reads each block's position through one of these). No allocation.
//
// A VST3 host gives the bar start in quarter notes (barPositionMusic, the framework's
// ppqPositionOfLastBarStart). Ardour 7 gives four times its bar number counted from 1 instead,
// in any metre: 4 all through the first bar, 8 through the second. In 4/4 that is the next bar
// line, a whole bar late, which a bar's length hides from anything but a count of bars; in
// other metres it falls anywhere in the bar. Such a value is told from a bar start by the
// position: a bar start lies at or before it and less than a bar before it, while four times
// the bar number lies after it in metres of four quarters or fewer, and in longer ones runs
// ahead of it by a quarter or more per bar. Once a host has sent a value that fits only as
// four times a bar number, its bar lines are worked out from the bar number, the position and
// the metre, until it sends one that fits only as a bar start. A value that fits both is the
// same bar line either way, or the rare bar start of a host whose metre changed: it changes
// nothing.
//
// Such a host tells where a bar starts only through the bar number, so the bar line is carried:
// moving into the next bar puts the new bar line one bar of the old metre on (a metre changes
// at a bar line), a jump within one metre moves it by whole bars of that metre, and anything
// else (the first block, a jump into another metre) takes the metre's bars counted from the
// start of the song, which is where they lie while one metre holds from the first bar.
class HostBarStart
{
public:
    // ppq: the position; reported: the host's bar start; barLength: quarters in one of the
    // host's bars. All finite, barLength above 0 (the processor clamps positions and metres).
    double barStart (double ppq, double reported, double barLength) noexcept;

    bool barsCountedInFours() const noexcept { return countedInFours; }

private:
    bool countedInFours = false;

    // The bar line last worked out for a host that counts in fours: its bar (from 0), where it
    // starts and how long that bar is, in quarters.
    struct BarLine
    {
        bool valid = false;
        double index = 0.0, start = 0.0, length = 4.0;
    } last;
};
} // namespace nolvhost
