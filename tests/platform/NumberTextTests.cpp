// The number reader for outside text: what the framework's reader reads, it reads the same (to
// the last bit for what the plug-in writes); what overflows the framework's reader, it reports as
// out of range when too large and reads as zero when too small; and it never reads past the number.
#include <gtest/gtest.h>

#include "platform/NumberText.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{
using Kind = nolvplatform::NumberReading::Kind;

const char* kindName (Kind k)
{
    return k == Kind::none ? "none" : k == Kind::number ? "number" : "out of range";
}

// Digits beyond the framework's 18: the C library's correctly rounded reading is the reference.
constexpr double kAsStrtod = -12345.0;
} // namespace

TEST (NumberText, ReadsWhatTheFrameworkReadsAndRefusesWhatOverflowsIt)
{
    const struct { const char* text; Kind kind; double value; const char* rest; } cases[] = {
        // What the plug-in and the framework write.
        { "0.699999988079071", Kind::number, 0.699999988079071, "" },
        { "6672.6005859375", Kind::number, 6672.6005859375, "" },
        { "-0.2599999904632568", Kind::number, -0.2599999904632568, "" },
        { "1.0", Kind::number, 1.0, "" },
        { "16199.9990234375", Kind::number, 16199.9990234375, "" },
        // Lenient forms the framework takes too.
        { "  +5", Kind::number, 5.0, "" },
        { ".5", Kind::number, 0.5, "" },
        { "5.", Kind::number, 5.0, "" },
        { "440 Hz", Kind::number, 440.0, " Hz" },
        { "1.5.3", Kind::number, 1.5, ".3" },
        { "2e3x", Kind::number, 2000.0, "x" },
        { "2E+3", Kind::number, 2000.0, "" },
        { "7e", Kind::number, 7.0, "e" },
        { "7e-", Kind::number, 7.0, "e-" },
        { "0x10", Kind::number, 0.0, "x10" },
        { "000123", Kind::number, 123.0, "" },
        { "0e4294967296", Kind::number, 0.0, "" },
        { "1e-310", Kind::number, 1e-310, "" },   // below a normal double, still a double
        { "1.7976931348623157e308", Kind::number, DBL_MAX, "" },
        { "123456789012345678901234567890123456789012345678901234567890", Kind::number, kAsStrtod, "" },
        { "0.00000000000000000000000000000000000000000000000000000000000000000000000000000001", Kind::number, kAsStrtod, "" },
        // No number: reads as 0, and nothing is taken.
        { "", Kind::none, 0.0, "" },
        { "abc", Kind::none, 0.0, "abc" },
        { "  -", Kind::none, 0.0, "-" },
        { ".", Kind::none, 0.0, "." },
        { "e5", Kind::none, 0.0, "e5" },
        // Too small for a double: what it rounds to, zero as "0" reads (the framework's reader
        // overflows on the long exponents and reads 30 for the first).
        { "3e-4294967295", Kind::number, 0.0, "" },
        { "-3e-4294967295", Kind::number, -0.0, "" },
        { "1e-99999999999999999999999", Kind::number, 0.0, "" },
        { "1e-999", Kind::number, 0.0, "" },
        { "1e-400", Kind::number, 0.0, "" },
        { "2e-324", Kind::number, 0.0, "" },                      // below half the smallest subnormal
        { "3e-324", Kind::number, 4.9406564584124654e-324, "" },  // rounds up to the smallest
        { "-1e-320", Kind::number, kAsStrtod, "" },
        // What the framework's reader turns into another number, or into no number at all.
        { "3e4294967297", Kind::outOfRange, 0.0, "" },
        { "1e400", Kind::outOfRange, 0.0, "" },
        { "1.8e308", Kind::outOfRange, 0.0, "" },
        { "nan", Kind::outOfRange, 0.0, "" },
        { "-Inf", Kind::outOfRange, 0.0, "" },
        { "infinity", Kind::outOfRange, 0.0, "inity" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const juce::String text (c.text);
        auto p = text.getCharPointer();
        const auto r = nolvplatform::readLeadingNumber (p);
        EXPECT_EQ (kindName (r.kind), kindName (c.kind));
        EXPECT_EQ (r.value, c.value == kAsStrtod ? std::strtod (c.text, nullptr) : c.value);
        EXPECT_EQ (std::signbit (r.value), c.text[0] == '-' && c.kind == Kind::number);
        EXPECT_EQ (juce::String (p), juce::String (c.rest));
        // The same number as the framework's reader wherever that reader is exact (it reads
        // numbers below a normal double as 0, and keeps 18 digits) and does not overflow itself
        // (an exponent of ten digits or more: "0e4294967296" is a number, but asking the
        // framework would be the very overflow this reader avoids).
        const auto exponentDigits = text.fromFirstOccurrenceOf ("e", false, true).trimCharactersAtStart ("+-").length();
        if (c.kind == Kind::number && text.length() < 40 && exponentDigits < 10
            && (r.value == 0.0 || std::abs (r.value) >= DBL_MIN))
        {
            EXPECT_EQ (r.value, text.getDoubleValue());
        }
    }

    double whole = 0.0;
    EXPECT_TRUE (nolvplatform::readWholeNumber (" 12.5 ", whole));
    EXPECT_EQ (whole, 12.5);
    for (auto* partial : { "12.5x", "", "nan", "1e999", "x1" })
        EXPECT_FALSE (nolvplatform::readWholeNumber (partial, whole)) << partial;
    EXPECT_TRUE (nolvplatform::readWholeNumber ("1e-999", whole));
    EXPECT_EQ (whole, 0.0);
}

TEST (NumberText, IntegersSaturateInsteadOfOverflowing)
{
    const struct { const char* text; int value; } cases[] = {
        { "42", 42 }, { "  -7x", -7 }, { "+3", 3 }, { "", 0 }, { "x5", 0 },
        { "2147483647", INT_MAX }, { "2147483648", INT_MAX }, { "99999999999999999999", INT_MAX },
        { "-2147483648", INT_MIN }, { "-2147483649", INT_MIN }, { "-4294967296", INT_MIN },
    };
    for (const auto& c : cases)
        EXPECT_EQ (nolvplatform::readInt (juce::String (c.text)), c.value) << c.text;

    // Values our own code put into a tree are taken as they are.
    EXPECT_EQ (nolvplatform::readInt (juce::var (5)), 5);
    EXPECT_EQ (nolvplatform::readNumber (juce::var (2.5)).value, 2.5);
    EXPECT_EQ (kindName (nolvplatform::readNumber (juce::var (std::nan (""))).kind), kindName (Kind::outOfRange));
    EXPECT_EQ (kindName (nolvplatform::readNumber (juce::var()).kind), kindName (Kind::none));
}
