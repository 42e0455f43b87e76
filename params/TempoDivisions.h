#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

// The LFO's tempo-sync rates: 27 note and bar divisions, longest first, from eight dotted bars
// down to a thirty-second triplet. "D" marks dotted (3/2 of the plain length), "T" triplet (2/3).
namespace nolvparams
{
struct LfoDivision
{
    const char* name;
    double bars;   // length in bars when above 0 ...
    double beats;  // ... else length in quarter-note beats
};

constexpr int kNumLfoDivs = 27;

// The division at index, clamped to 0..kNumLfoDivs - 1. Safe on the render thread.
const LfoDivision& lfoDivision (int index) noexcept;

// The 27 division names in table order (index i names the value i of "lfoDiv").
juce::StringArray lfoDivNames();

// The key typed names are compared by: blanks removed, upper case, "BARS" read as "BAR".
juce::String lfoDivisionKey (const juce::String& text);

// Text functions of the "lfoDiv" parameter: the division name by index, and typed text back to
// an index by exact key, then key prefix, then a typed number.
juce::AudioParameterIntAttributes lfoDivisionAttributes();
} // namespace nolvparams
