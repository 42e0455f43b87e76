// Where the host's bar is: a count an LV2 host sends as a number of any type.
#include <gtest/gtest.h>

#include "processor/HostBarBeat.h"

#include <cmath>
#include <limits>

TEST (HostBarBeat, ACountIsKeptOnlyWhenItIsWholeWithin64Bits)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    constexpr auto maxCount = std::numeric_limits<int64_t>::max(), minCount = std::numeric_limits<int64_t>::min();
    struct Case
    {
        double value;
        std::optional<int64_t> count;
    };
    const Case cases[] = {
        { 0.0, 0 }, { 12.0, 12 }, { -3.0, -3 }, { 2.75, 2 }, { -0.5, -1 },
        { nan, std::nullopt }, { inf, std::nullopt }, { -inf, std::nullopt }, { 1.0e300, std::nullopt },
        { -1.0e300, std::nullopt }, { 9.3e18, std::nullopt }, { -9.3e18, std::nullopt },
        { 9223372036854775808.0, std::nullopt },                         // 2^63: one past the last count
        { -9223372036854775808.0, minCount },                            // -2^63 is a count
        { 9223372036854774784.0, (int64_t) 9223372036854774784LL },      // the largest double below 2^63
        { (double) maxCount, std::nullopt },                             // rounds up to 2^63 as a double
    };
    for (const auto& c : cases)
        EXPECT_EQ (nolvhost::wholeNumber (c.value), c.count) << c.value;
}
