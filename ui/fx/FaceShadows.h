#pragma once
// The faceplates' drop shadows: one per unit, for the face size it was last made for. The shadow
// is black, so only its alpha is kept (a quarter of the picture's memory) and the picture the
// paint draws is made again from it, byte for byte. Made by the FX panel's paint or ahead of
// need by its worker: any thread, a lock guards the store (never the render thread's concern).
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <mutex>

#include "processor/fx/FxUnits.h"

namespace nolvui::fx
{
class FaceShadows
{
public:
    // The shadow of a faceplate picture drawn w x h: an ARGB picture 64 pixels wider and higher,
    // drawn 32 pixels up and left of the face. Any thread.
    static juce::Image build (const juce::Image& picture, int w, int h);

    // The unit's shadow for a face of w x h, or null when none was kept for that size.
    juce::Image find (int unit, int w, int h) const;
    // Keeps the shadow as the unit's (the one for another size goes).
    void keep (int unit, int w, int h, const juce::Image& shadow);
    // Builds and keeps the unit's shadow unless one for that size is kept already. Any thread.
    void buildAhead (int unit, const juce::Image& picture, int w, int h);

private:
    struct Kept
    {
        int w = 0, h = 0;
        juce::Image alpha;   // single channel
    };
    mutable std::mutex lock;
    std::array<Kept, nolvfx::kNumFxUnits> kept;   // unit by unit
};
} // namespace nolvui::fx
