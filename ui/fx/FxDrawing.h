#pragma once
// Drawing helpers shared by the five effect displays (beside the display
// colours of the palette, kFx*): colour shading, value texts, the labelled bar meter, the low-cut and
// high-cut response plot, and the numbers behind each unit's picture, kept as plain functions so
// that what a picture shows can be checked without reading pixels. Message thread only.
#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "ui/toolkit/Palette.h"

namespace nolvui::fx
{
// Every channel x becomes 255 - (255 - x) / (1 + amount), truncated and clamped; alpha stays.
// Positive amounts move towards white, amounts between -1 and 0 darken.
juce::Colour brighten (juce::Colour colour, float amount);

// The trace colour of a unit that is on, or off.
juce::Colour traceColour (bool unitOn);

// The displays' typeface: the platform's default monospaced face, bold.
juce::Font monoFont (float height = 10.0f);

// A frequency: "1.2k" from 1 kHz up, else whole hertz (ties to even) without a unit.
juce::String freqText (float hz);
// A time: whole milliseconds (ties to even) followed by " ms" below one second, else seconds with
// two decimals followed by " s".
juce::String timeText (float seconds);

// 20 log10 of a linear level, floored at -120 dB.
float dB (float level);
// A level's place on a -60..0 dB axis, 0..1.
float axisFraction (float level);

// A labelled vertical bar meter: a well, a bar rising from its bottom (or hanging from its top),
// and a 10-pixel label row under it. floorDb is negative; valueDb at or below it draws no bar.
void drawMeter (juce::Graphics& g, juce::Rectangle<float> area, float valueDb, float floorDb, const char* label,
                juce::Colour colour, bool fromTop);

// The response of a unit's second-order low-cut and high-cut filters on a 20 Hz .. 20 kHz axis
// (0 to -30 dB), with the bass-mono crossover as a dashed amber mark.
void drawCutCurve (juce::Graphics& g, juce::Rectangle<float> area, float lowCutHz, bool lowCutOn, float highCutHz,
                   bool highCutOn, float monoHz, bool monoOn, bool unitOn);

// The magnitude (linear) of the cut filters at frequency f.
float cutMagnitude (float f, float lowCutHz, bool lowCutOn, float highCutHz, bool highCutOn);

//== The numbers behind the pictures ======================================================
// The delay's echo taps in a content box cw x ch (the box's top left at (9, 8)): each tap is a
// vertical stroke at x from y0 (the base line) to y1.
struct Tap
{
    float x, y0, y1;
};
float delaySpan (float seconds);  // seconds shown across the plot
std::vector<Tap> delayTaps (float seconds, float feedback, bool pingPong, float cw, float ch);

// The reverb's decay time in seconds for a room size 0..1, and the seconds its plot shows.
float reverbT60 (float size);
float reverbSpan (float t60, float preDelay);
// The decay curve: silence for the pre-delay, then a fall to -60 dB after decaySeconds, from the
// plot's left x0 (width pw) on the base line yb, ph high.
juce::Path decayPath (float x0, float pw, float yb, float ph, float preDelay, float span, float decaySeconds);

// The distortion's transfer: output (-1..1, of half the square) for input t in -1..1 at drive 0..1.
float distortionOut (float t, float drive);
// The compressor's static curve: output level in dB for an input in dB.
float compressorOutDb (float inDb, float thresholdDb, float ratio, float makeupDb, float mix);
} // namespace nolvui::fx
