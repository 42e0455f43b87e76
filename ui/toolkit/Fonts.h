#pragma once
// The editor's fonts: a geometric sans-serif for every small text, a serif for a few engraved
// titles (the first installed of a short list), and the embedded semi-bold face for knob captions
// and panel headers. Built on the message thread; the costly choices are made once per process.
#include <juce_graphics/juce_graphics.h>

namespace nolvui
{
// "Futura", style "Bold" or "Medium" (never "Regular"), at the given height.
juce::Font nolvFont (float height, bool bold);
// The serif family chosen once, its default face; "Futura" "Medium" when none is installed.
juce::Font nolvFontSerif (float height);
// The embedded face at 13 with extra kerning 0.12; bold "Futura" 13 when the face cannot be made.
juce::Font nolvCaptionFont();
// The embedded face at 14 with extra kerning 0.16; bold "Futura" 14 when the face cannot be made.
juce::Font nolvHeaderFont();
// The typeface made once from the embedded TrueType resource; null when the data was refused.
juce::ReferenceCountedObjectPtr<juce::Typeface> nolvJostSemiBold();

// The steps behind the functions above, with their inputs given, for tests.
inline constexpr const char* kSerifCandidates[] = { "Baskerville", "Hoefler Text", "Georgia", "Palatino" };

// The first candidate that the installed list holds exactly (letter case counts); empty if none.
juce::String chooseSerifFamily (const juce::StringArray& installed);
// The serif font for a chosen family (empty: the sans-serif fallback).
juce::Font serifFont (const juce::String& family, float height);
// Caption and header fonts made from a face, or the bold sans-serif fallback when it is null.
juce::Font captionFont (const juce::Typeface::Ptr& face);
juce::Font headerFont (const juce::Typeface::Ptr& face);
} // namespace nolvui
