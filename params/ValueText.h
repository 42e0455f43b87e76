#pragma once
#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>

// Value text for the plug-in's parameters: plain value -> short display text, and typed text ->
// plain value. Display texts round ties to even and print decimals in the classic locale.
// Parsing is lenient: units are optional, unit letters pick the scale, and a bare number is read
// with a rule of thumb per unit. Text that reads as NaN or infinity counts as text that is not a
// number, so no parser ever hands a non-finite value to a parameter.
namespace nolvparams
{
// --- value -> text -----------------------------------------------------------------------------
juce::String percent (float v);        // 50%
juce::String signedPercent (float v);  // +25%, 0%, -50%
juce::String cents (float v);          // 20 ct
juce::String octaves (int n);          // +1 oct, 0 oct, -2 oct
juce::String semitones (int n);        // +7 st, -12 st
juce::String voices (int n);           // 1 voice, 4 voices
juce::String hz (float v);             // 800 Hz, 1.0 kHz
juce::String rateHz (float v);         // 2.0 Hz
juce::String q (float v);              // Q 0.7
juce::String ratio (float v);          // 4.0:1
juce::String seconds (float v);        // 7 ms, 1.50 s
juce::String pan (float v);            // L 30, CENTER, R 100

// --- text -> value -----------------------------------------------------------------------------
// The first number in the text (from the first digit, '-' or '.'); 0 when there is none, and
// also when what is there is no usable number (NaN, infinity, beyond a double's range).
double number (const juce::String& s);
// True when the first number in the text is no usable number ("nan", "-inf", "1e999",
// "3e-4294967295").
bool readsAsNonFinite (const juce::String& s);
// atoi as C has it (leading blanks, sign, digits), but saturating instead of overflowing.
int leadingInt (const juce::String& s);

int integer (const juce::String& s);         // nearest whole number, halves away from zero
float percentFrom (const juce::String& s);   // "50", "50%", "0.5" -> 0.5
float centsFrom (const juce::String& s);     // "20" -> 0.2
float hzFrom (const juce::String& s);        // "2.5k" -> 2500
float secondsFrom (const juce::String& s);   // "12ms" -> 0.012, "3 s" -> 3, "250" -> 0.25
float panFrom (const juce::String& s);       // "L 30", "-30" -> -0.3, "center" -> 0

// --- attribute builders ------------------------------------------------------------------------
juce::AudioParameterFloatAttributes floatText (std::function<juce::String (float)> toText,
                                               std::function<float (const juce::String&)> fromText);
juce::AudioParameterIntAttributes intText (std::function<juce::String (int)> toText,
                                           std::function<int (const juce::String&)> fromText);
// Names by index; typed text matches a name, then a name prefix, then a plain index.
juce::AudioParameterIntAttributes enumText (juce::StringArray names);

juce::AudioParameterFloatAttributes dbAttr (bool showPlus);
juce::AudioParameterFloatAttributes hzOffAtMinAttr (float minHz);
juce::AudioParameterFloatAttributes hzOffAtMaxAttr (float maxHz);
juce::AudioParameterFloatAttributes qAttr();
juce::AudioParameterFloatAttributes ratioAttr();
juce::AudioParameterIntAttributes countAttr (const char* unit);
} // namespace nolvparams
