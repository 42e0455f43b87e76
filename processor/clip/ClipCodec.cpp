// Clip text: the legacy 66-integer form and the "v3|" form.
#include "processor/clip/Clip.h"

#include <climits>

namespace nolvclip
{
namespace
{
juce::StringArray split (const juce::String& text, const char* separator)
{
    juce::StringArray fields;
    fields.addTokens (text, separator, "");   // empty fields count; an empty text gives none
    return fields;
}

// The legacy text has no place for velocity, flags or ticks finer than 12, and decode() fills in
// velocity 90 and flags 0. Only a clip that survives this unchanged may take the form; an empty
// one-bar clip does too.
bool isLegacyForm (const Clip& clip) noexcept
{
    if (clip.bars != 1)
        return false;
    for (int i = 0; i < clip.count; ++i)
    {
        const auto& n = clip.notes[(size_t) i];
        if (n.start % 12 != 0 || n.length % 12 != 0 || n.velocity != 90 || n.flags != 0)
            return false;
    }
    return true;
}

// Lengths count as well as starts: a note at 0 lasting 36 ticks needs the finer grid. A clip with
// no notes passes.
bool onSixteenths (const Clip& clip) noexcept
{
    for (int i = 0; i < clip.count; ++i)
        if (clip.notes[(size_t) i].start % 24 != 0 || clip.notes[(size_t) i].length % 24 != 0)
            return false;
    return true;
}
} // namespace

int readInt (const juce::String& field) noexcept
{
    auto p = field.getCharPointer();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    long long v = 0;
    for (;;)
    {
        const auto c = *p;
        if (c < '0' || c > '9')
            break;
        // Digits past the int range are skipped but still consumed, so v cannot overflow however
        // long the number is. "99999999999" stops growing at 9999999999 and is clamped to
        // 2147483647 below.
        if (v <= (long long) INT_MAX + 1)
            v = v * 10 + (c - '0');
        ++p;
    }
    if (negative)
        v = -v;
    return (int) juce::jlimit ((long long) INT_MIN, (long long) INT_MAX, v);
}

bool isOtherVersion (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    if (*p != 'v')
        return false;
    ++p;
    int digits = 0;
    bool three = true;
    // Only the lone digit 3 keeps this true: "v33|" and "v03|" both count as other versions.
    for (; *p >= '0' && *p <= '9'; ++p, ++digits)
        three = three && digits == 0 && *p == '3';
    return digits > 0 && *p == '|' && ! three;
}

int impliedGrid (const Clip& clip) noexcept
{
    return (clip.bars == 1 && clip.count > 0 && isLegacyForm (clip) && ! onSixteenths (clip)) ? 2 : 1;
}

juce::String encode (const Clip& clip, int patternIndex)
{
    const int count = juce::jlimit (0, kMaxNotes, (int) clip.count);

    if (isLegacyForm (clip))
    {
        const bool sixteenths = onSixteenths (clip);
        const int step = sixteenths ? 24 : 12;
        int pitches[32], lengths[32];
        for (int s = 0; s < 32; ++s)
        {
            // A negative pitch marks a rest, which decode() skips; the length of 1 beside it is
            // filler.
            pitches[s] = -1;
            lengths[s] = 1;
        }
        for (int i = 0; i < count; ++i)
        {
            const auto& n = clip.notes[(size_t) i];
            // With step 12, a note at tick 36 lasting 24 goes to slot 3 with length 2. On the
            // sixteenth grid slots 16 to 31 stay rests, but they are still written, because
            // decode() knows this layout by its 66 fields.
            const int slot = n.start / step;
            if (slot >= 0 && slot < 32)
            {
                pitches[slot] = n.pitch;
                lengths[slot] = n.length / step;
            }
        }

        juce::StringArray fields;
        fields.add (juce::String (patternIndex));
        fields.add (sixteenths ? "1" : "2");
        for (int s = 0; s < 32; ++s)
            fields.add (juce::String (pitches[s]));
        for (int s = 0; s < 32; ++s)
            fields.add (juce::String (lengths[s]));
        return fields.joinIntoString (",");
    }

    juce::StringArray notes;
    for (int i = 0; i < count; ++i)
    {
        const auto& n = clip.notes[(size_t) i];
        notes.add (juce::String (n.start) + "." + juce::String (n.length) + "." + juce::String ((int) n.pitch)
                   + "." + juce::String ((int) n.velocity) + "." + juce::String ((int) n.flags));
    }
    return "v3|" + juce::String (clip.bars) + "|" + juce::String (patternIndex) + "|" + notes.joinIntoString (";");
}

bool decode (const juce::String& text, Clip& clipOut, int& patternIndexOut, int& gridOut)
{
    // Everything is gathered in locals, so a refusal further down leaves the caller's values as
    // they were.
    Clip c;
    int index = 0;
    int grid = 1;

    if (text.startsWith ("v3|"))
    {
        const auto parts = split (text, "|");
        if (parts.size() < 3)
            return false;

        // Taken as read; normalise() turns 0 into 1 and 3 into 4.
        c.bars = readInt (parts[1]);
        index = readInt (parts[2]);

        if (parts.size() > 3)
        {
            for (const auto& item : split (parts[3], ";"))
            {
                if (c.count >= kMaxNotes)
                    break;
                const auto f = split (item, ".");
                if (f.size() < 5)
                    continue;
                Note n;
                // Only the low 16 bits are kept: 65535 becomes -1, and normalise() then drops the
                // note.
                n.start = (int16_t) (uint16_t) (readInt (f[0]) & 0xffff);
                n.length = (int16_t) (uint16_t) (readInt (f[1]) & 0xffff);
                n.pitch = (uint8_t) juce::jlimit (0, 127, readInt (f[2]));
                n.velocity = (uint8_t) juce::jlimit (1, 100, readInt (f[3]));
                n.flags = (uint8_t) (readInt (f[4]) & 3);
                c.notes[(size_t) c.count++] = n;
            }
        }
        grid = 1;
    }
    else if (isOtherVersion (text))
    {
        // Without this refusal, such text with enough commas would pass as legacy notes, since
        // readInt() gives 0 for a field that is no number.
        return false;
    }
    else
    {
        const auto f = split (text, ",");
        const int n = f.size();
        // The field count tells the layouts apart: 17 is the index and 16 pitches, 33 adds 16
        // lengths, 66 is index, grid, 32 pitches and 32 lengths.
        if (n < 17)
            return false;

        index = readInt (f[0]);

        int steps = 16, stepTicks = 24, pitchAt = 1, lengthAt = -1;
        if (n >= 66)
        {
            const int r = readInt (f[1]);
            // Eighths use only the first 8 of the 32 slots; a grid value above 2 is read as
            // sixteenths.
            if (r <= 0)
            {
                steps = 8;
                stepTicks = 48;
                grid = 0;
            }
            else if (r == 2)
            {
                steps = 32;
                stepTicks = 12;
                grid = 2;
            }
            pitchAt = 2;
            lengthAt = 34;
        }
        else if (n >= 33)
        {
            lengthAt = 17;
        }

        for (int s = 0; s < steps; ++s)
        {
            const int pitch = readInt (f[pitchAt + s]);
            if (pitch < 0)
                continue;
            // At most 32 steps of 48 ticks gives 1536, which fits int16_t. normalise() then cuts
            // the note at the next start or the clip's end.
            const int len = lengthAt >= 0 ? juce::jlimit (1, 32, readInt (f[lengthAt + s])) : 1;
            Note note;
            note.start = (int16_t) (s * stepTicks);
            note.length = (int16_t) (len * stepTicks);
            note.pitch = (uint8_t) juce::jmin (pitch, 127);
            note.velocity = 90;
            note.flags = 0;
            c.notes[(size_t) c.count++] = note;
        }
        c.bars = 1;
    }

    normalise (c);
    clipOut = c;
    patternIndexOut = index;
    gridOut = grid;
    return true;
}
} // namespace nolvclip
