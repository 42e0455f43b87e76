/*
 * Turns controller messages into parameter moves through a 128-entry table of learn indexes, and
 * converts that table to text and back. bind has to run first, as it fills the two parallel lists
 * the indexes point into. A message either uses up the armed index to bind its controller or, with
 * nothing armed, looks up its index and hands the value to LearnedValues. The text holds parameter
 * IDs instead of indexes, so a binding finds its parameter even if the order has changed.
 */
#include "processor/MidiLearn.h"

namespace nolvprocessor
{
void MidiLearn::bind (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    for (auto& m : ccMap)
        m.store (-1, std::memory_order_relaxed);
    learnArmed.store (-1, std::memory_order_relaxed);

    // Learned controllers move their parameters from the render thread: look each one up now.
    learnableIds.clear();
    learnableParams.clear();
    for (auto* param : parameters)
    {
        if (auto* withId = dynamic_cast<juce::RangedAudioParameter*> (param))
        {
            if (withId->paramID.isNotEmpty())
            {
                learnableIds.push_back (withId->paramID);
                learnableParams.push_back (withId);
            }
        }
    }
}

int MidiLearn::learnIndexOf (const juce::String& paramID) const noexcept
{
    for (size_t k = 0; k < learnableIds.size(); ++k)
        if (learnableIds[k] == paramID)   // exact, case-sensitive
            return (int) k;
    return -1;
}

void MidiLearn::forget (int index) noexcept
{
    for (auto& entry : ccMap)
        if (entry.load() == index)
            entry.store (-1);
    // Compare and exchange, because the render thread may use up the armed index at the same time:
    // only a learn still waiting for this index is cancelled.
    int expected = index;
    learnArmed.compare_exchange_strong (expected, -1);
}

bool MidiLearn::isRefusedController (int cc) noexcept
{
    return cc == 1 || cc == 64 || cc == 120 || cc == 121 || cc == 123;
}

void MidiLearn::learnOrApplyController (int cc, int value)
{
    // Tested before the exchange below, so a refused controller such as the sustain pedal (64)
    // leaves the armed parameter waiting for the next one.
    if (cc < 0 || cc > 127 || isRefusedController (cc))
        return;

    // Taking the index and disarming are one step, so one armed learn binds one controller. The
    // store below replaces whatever that controller moved before.
    const int armed = learnArmed.exchange (-1, std::memory_order_relaxed);
    if (armed >= 0)
    {
        // The message that binds is not applied.
        ccMap[(size_t) cc].store (armed, std::memory_order_relaxed);
        return;
    }

    const int index = ccMap[(size_t) cc].load (std::memory_order_relaxed);
    if (index < 0 || index >= (int) learnableParams.size())
        return;

    // The ends are exact: 0 gives 0.0 and 127 gives 1.0, while 64 gives about 0.504.
    if (auto* param = learnableParams[(size_t) index])
        learned.move ((size_t) index, *param, (float) juce::jlimit (0, 127, value) / 127.0f);
}

juce::String MidiLearn::serialiseMidiLearn() const
{
    juce::String text;
    for (int cc = 0; cc < 128; ++cc)
    {
        const int index = ccMap[(size_t) cc].load (std::memory_order_relaxed);
        if (index < 0 || index >= (int) learnableIds.size())
            continue;
        if (text.isNotEmpty())
            text << ",";
        text << learnableIds[(size_t) index] << ":" << cc;
    }
    return text;
}

void MidiLearn::deserialiseMidiLearn (const juce::String& text)
{
    for (auto& entry : ccMap)
        entry.store (-1, std::memory_order_relaxed);

    // Reads a controller number the way atoi does (blanks, an optional sign, digits), except that
    // text without any digit is no number at all rather than controller 0.
    auto readNumber = [] (juce::String::CharPointerType p, int& result) -> bool
    {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
            ++p;
        bool negative = false;
        if (*p == '+' || *p == '-')
        {
            negative = *p == '-';
            ++p;
        }
        long long n = 0;
        int digits = 0;
        // Further digits are counted but not added once n reaches a million, so n stays below ten
        // million and cannot overflow; such a number is still far above 127 and is refused by the
        // caller.
        for (; *p >= '0' && *p <= '9'; ++p, ++digits)
            if (n < 1000000)
                n = n * 10 + (*p - '0');
        if (digits == 0)
            return false;
        result = (int) (negative ? -n : n);
        return true;
    };

    int start = 0;
    const int length = text.length();
    while (start <= length)
    {
        int end = text.indexOfChar (start, ',');
        if (end < 0)
            end = length;

        const auto piece = text.substring (start, end);
        start = end + 1;

        // Drops a piece with no colon or with nothing before it, which covers empty text and
        // doubled commas.
        const int colon = piece.indexOfChar (':');
        if (colon <= 0)
            continue;

        const int index = learnIndexOf (piece.substring (0, colon));
        if (index < 0)
            continue;

        int cc = -1;
        if (! readNumber (piece.substring (colon + 1).getCharPointer(), cc))
            continue;
        if (cc < 0 || cc > 127 || isRefusedController (cc))
            continue;

        // A controller named twice keeps its last binding: "cutoff:74,resonance:74" leaves 74 on
        // resonance. One parameter may have several controllers.
        ccMap[(size_t) cc].store (index, std::memory_order_relaxed);
    }
}
} // namespace nolvprocessor
