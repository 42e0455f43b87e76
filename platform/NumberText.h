#pragma once
#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

// Numbers read from outside input: attributes of state blobs, preset files and pasted patches,
// typed parameter values, the update check's reply, the render tool's options.
//
// The framework's reader gathers a number's exponent in an int and overflows on a long one
// ("3e-4294967295" aborts an undefined-behaviour build and reads as 30 in a release build); its
// integer reader negates INT_MIN. These readers take the same text but cannot overflow: the
// exponent is gathered saturating, the digits go to the standard library's correctly rounded
// conversion, and a number too large for a double is reported as such, never turned into another
// number. A number too small for one is what it rounds to: zero (keeping its sign) or a subnormal,
// so "1e-999" reads as "0" does. Any thread; no allocation.
namespace nolvplatform
{
struct NumberReading
{
    enum class Kind
    {
        none,         // no digits where a number would start (reads as 0, as the framework reads it)
        number,       // value holds the number
        outOfRange,   // "nan", "inf", or a magnitude too large for a double (1e999, 3e4294967297)
    };

    Kind kind = Kind::none;
    double value = 0.0;   // the number when kind is number, else 0

    bool isNumber() const noexcept { return kind == Kind::number; }
    bool isOutOfRange() const noexcept { return kind == Kind::outOfRange; }
    // A number (or no number, read as 0) that a float holds as a finite value: what a float
    // member or a parameter may take. Checked before narrowing, which is undefined beyond a float.
    bool fitsFloat() const noexcept
    {
        return kind != Kind::outOfRange && std::abs (value) <= (double) std::numeric_limits<float>::max();
    }
};

// Reads the number at text the way the framework's reader does: blanks skipped, an optional sign,
// digits with at most one decimal point, then an optional exponent ("e", a sign, digits). Leaves
// text just past what it read (at the first blank-skipped character when there was no number).
// Whatever follows the number is not looked at.
NumberReading readLeadingNumber (juce::String::CharPointerType& text) noexcept;

// The number a text starts with (see readLeadingNumber).
NumberReading readNumber (const juce::String& text) noexcept;

// True when the whole text, blanks around it aside, is one number in range; its value in out.
bool readWholeNumber (const juce::String& text, double& out) noexcept;

// An integer as C's atoi reads one (blanks, an optional sign, the digits up to the first other
// character; none reads as 0), saturated to the int range instead of overflowing.
int readInt (const juce::String& text) noexcept;

// A property of a tree read from outside: text is read as above, a value that already is a
// number (set by our own code) is taken as it is.
NumberReading readNumber (const juce::var& value) noexcept;
int readInt (const juce::var& value) noexcept;
} // namespace nolvplatform
