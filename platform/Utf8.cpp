#include "platform/Utf8.h"

namespace nolvplatform
{
namespace
{
// Length of the well-formed sequence starting at p (1..4), or 0 when the bytes there do not
// start one; then `bad` is how many bytes make up the maximal ill-formed subpart (at least 1).
// The ranges are those of the Unicode standard's table of well-formed byte sequences.
int sequenceLength (const unsigned char* p, size_t left, size_t& bad) noexcept
{
    const unsigned char b0 = p[0];
    bad = 1;
    if (b0 < 0x80)
        return 1;

    int need = 0;
    unsigned char lo = 0x80, hi = 0xbf;   // allowed range of the second byte
    if (b0 >= 0xc2 && b0 <= 0xdf)      { need = 1; }
    else if (b0 == 0xe0)               { need = 2; lo = 0xa0; }
    else if (b0 >= 0xe1 && b0 <= 0xec) { need = 2; }
    else if (b0 == 0xed)               { need = 2; hi = 0x9f; }   // no surrogates
    else if (b0 >= 0xee && b0 <= 0xef) { need = 2; }
    else if (b0 == 0xf0)               { need = 3; lo = 0x90; }   // no overlong 4-byte forms
    else if (b0 >= 0xf1 && b0 <= 0xf3) { need = 3; }
    else if (b0 == 0xf4)               { need = 3; hi = 0x8f; }   // nothing above U+10FFFF
    else
        return 0;   // C0, C1, F5..FF or a stray continuation byte

    for (int k = 1; k <= need; ++k)
    {
        if ((size_t) k >= left)
            return 0;
        const unsigned char b = p[k];
        const bool ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xbf);
        if (! ok)
            return 0;
        bad = (size_t) k + 1;
    }
    return need + 1;
}
} // namespace

bool isStrictUtf8 (const char* bytes, size_t numBytes) noexcept
{
    if (bytes == nullptr)
        return numBytes == 0;
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    for (size_t i = 0; i < numBytes;)
    {
        size_t bad = 0;
        const int n = sequenceLength (p + i, numBytes - i, bad);
        if (n == 0)
            return false;
        i += (size_t) n;
    }
    return true;
}

juce::String textFromUtf8Lossy (const char* bytes, size_t numBytes)
{
    if (bytes == nullptr || numBytes == 0)
        return {};

    juce::MemoryOutputStream clean (numBytes + 16);
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    for (size_t i = 0; i < numBytes;)
    {
        size_t bad = 0;
        const int n = sequenceLength (p + i, numBytes - i, bad);
        if (n == 0)
        {
            clean.write ("\xef\xbf\xbd", 3);   // U+FFFD
            i += bad;
            continue;
        }
        if (! (n == 1 && p[i] == 0))
            clean.write (p + i, (size_t) n);
        i += (size_t) n;
    }
    return juce::String::fromUTF8 (static_cast<const char*> (clean.getData()), (int) clean.getDataSize());
}
} // namespace nolvplatform
