#pragma once
// The halo section's backdrop and colours: the recessed, warmly lit inset the editor window paints
// over the section and the halo display paints again under its own picture, and the two ends of
// the halo pictures' colour blend. Message thread (paint).
#include <juce_graphics/juce_graphics.h>

namespace nolvui::displays
{
inline const juce::Colour kHaloCrimson { 0xffc41e3a };
inline const juce::Colour kHaloAmber { 0xffe0a040 };

// Paints the inset into r (rounded by 5 px): a dark well, a warm glow from its centre, a shade
// under the top edge and a lighter one over the bottom edge.
void paintHaloInset (juce::Graphics& g, juce::Rectangle<float> r);
} // namespace nolvui::displays
