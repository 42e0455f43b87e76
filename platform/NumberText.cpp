#include "platform/NumberText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace nolvplatform
{
namespace
{
// Significant digits handed to the conversion; digits beyond them only decide rounding, which a
// trailing nonzero digit stands in for.
constexpr int kMaxDigits = 40;

// An exponent is gathered up to this magnitude and held there: far beyond any double, far below
// anything that could overflow when the digit counts are added to it.
constexpr int64_t kExponentCap = 1000000;

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

bool startsWithWord (juce::String::CharPointerType p, const char* word) noexcept
{
    for (; *word != 0; ++word, ++p)
        if (juce::CharacterFunctions::toLowerCase (*p) != (juce::juce_wchar) *word)
            return false;
    return true;
}
} // namespace

NumberReading readLeadingNumber (juce::String::CharPointerType& text) noexcept
{
    const auto start = text.findEndOfWhitespace();
    auto p = start;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    for (const char* word : { "nan", "inf" })
    {
        if (startsWithWord (p, word))
        {
            text = p + 3;
            return { NumberReading::Kind::outOfRange, 0.0 };
        }
    }

    // The digits, leading zeros left out: value = digits x 10^(scale + exponent).
    char digits[kMaxDigits + 2];
    int numDigits = 0;
    bool anyDigit = false, pointSeen = false, droppedNonZero = false;
    int64_t scale = 0;
    for (;; ++p)
    {
        const auto c = *p;
        if (isDigit (c))
        {
            anyDigit = true;
            if (numDigits == 0 && c == '0')
            {
                if (pointSeen)
                    --scale;
                continue;
            }
            if (numDigits < kMaxDigits)
            {
                digits[numDigits++] = (char) c;
                if (pointSeen)
                    --scale;
            }
            else
            {
                droppedNonZero = droppedNonZero || c != '0';
                if (! pointSeen && scale < kExponentCap)
                    ++scale;
            }
        }
        else if (c == '.' && ! pointSeen)
        {
            pointSeen = true;
        }
        else
        {
            break;
        }
    }

    if (! anyDigit)
    {
        text = start;
        return {};
    }

    // The exponent, taken only when digits follow its letter and sign.
    if (*p == 'e' || *p == 'E')
    {
        auto q = p + 1;
        bool negativeExponent = false;
        if (*q == '-' || *q == '+')
        {
            negativeExponent = *q == '-';
            ++q;
        }
        if (isDigit (*q))
        {
            int64_t exponent = 0;
            for (; isDigit (*q); ++q)
                exponent = juce::jmin (kExponentCap, exponent * 10 + (int64_t) (*q - '0'));
            scale += negativeExponent ? -exponent : exponent;
            p = q;
        }
    }
    text = p;

    if (numDigits == 0)
        return { NumberReading::Kind::number, negative ? -0.0 : 0.0 };

    // The decimal exponent of the leading digit decides the plain cases before any text is built
    // (a double spans about 4.9e-324 to 1.8e308). Too large is no number; too small is zero, as
    // "0" is, keeping its sign.
    const int64_t leading = scale + numDigits - 1;
    if (leading > 400)
        return { NumberReading::Kind::outOfRange, 0.0 };
    if (leading < -400)
        return { NumberReading::Kind::number, negative ? -0.0 : 0.0 };

    if (droppedNonZero)
        digits[numDigits++] = '1';

    char buffer[kMaxDigits + 16];
    int n = 0;
    if (negative)
        buffer[n++] = '-';
    for (int i = 0; i < numDigits; ++i)
        buffer[n++] = digits[i];
    buffer[n++] = 'e';
    const auto written = std::to_chars (buffer + n, buffer + sizeof (buffer), (long long) (scale - (droppedNonZero ? 1 : 0)));
    if (written.ec != std::errc())
        return { NumberReading::Kind::outOfRange, 0.0 };

    double value = 0.0;
    const auto result = std::from_chars (buffer, written.ptr, value);
    if (result.ptr != written.ptr)
        return { NumberReading::Kind::outOfRange, 0.0 };
    if (result.ec == std::errc::result_out_of_range && leading < 0)
    {
        // Below the smallest double the conversion reports a range error: the nearest double is
        // zero or a subnormal, which the C library's reading (the same rounding; no decimal point
        // in the buffer, so no locale) gives.
        buffer[written.ptr - buffer] = 0;
        value = std::strtod (buffer, nullptr);
        return { NumberReading::Kind::number, std::isfinite (value) ? value : (negative ? -0.0 : 0.0) };
    }
    if (result.ec != std::errc())
        return { NumberReading::Kind::outOfRange, 0.0 };
    return { NumberReading::Kind::number, value };
}

NumberReading readNumber (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    return readLeadingNumber (p);
}

bool readWholeNumber (const juce::String& text, double& out) noexcept
{
    auto p = text.getCharPointer();
    const auto r = readLeadingNumber (p);
    if (! r.isNumber() || ! p.findEndOfWhitespace().isEmpty())
        return false;
    out = r.value;
    return true;
}

int readInt (const juce::String& text) noexcept
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    // One past INT_MAX still fits, so that INT_MIN is reachable; beyond that the value holds.
    constexpr int64_t limit = (int64_t) INT_MAX + 1;
    int64_t v = 0;
    for (; isDigit (*p); ++p)
        v = juce::jmin (limit, v * 10 + (int64_t) (*p - '0'));
    if (negative)
        v = -v;
    return (int) juce::jlimit ((int64_t) INT_MIN, (int64_t) INT_MAX, v);
}

NumberReading readNumber (const juce::var& value) noexcept
{
    if (value.isString())
        return readNumber (value.toString());
    if (value.isVoid() || value.isUndefined())
        return {};
    const auto v = (double) value;
    if (! std::isfinite (v))
        return { NumberReading::Kind::outOfRange, 0.0 };
    return { NumberReading::Kind::number, v };
}

int readInt (const juce::var& value) noexcept
{
    if (value.isString())
        return readInt (value.toString());
    return (int) value;
}
} // namespace nolvplatform
