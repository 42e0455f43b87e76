#pragma once
// The effect units' pictures: faceplates and the distortion unit's bitmap knob art, decoded once
// per process from the embedded resources, and a cache of knob pictures already turned to an
// angle at a pixel size. Message thread only.
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// The colour picture with the mask's grey level (its red channel) as alpha, premultiplied. A mask
// smaller than the picture repeats its last column and row. Null when either image is null.
juce::Image applyMask (const juce::Image& colour, const juce::Image& mask);

// The named colour picture with the named mask applied; a null image when a name is unknown or
// either resource does not decode.
juce::Image loadArt (const char* colourName, const char* maskName);

// One row per bitmap knob art: scale is the face diameter as a fraction of the picture's width;
// artMargin keeps the art's part outside the face as a fixed ring.
struct FXKnobMeta
{
    const char* name;
    float scale;
    bool artMargin;
};
inline constexpr FXKnobMeta kFXKnobMeta[] = { { "foundry_main", 0.7962f, false },
                                              { "foundry_small", 0.7732f, false } };

class FXArt
{
public:
    struct KnobInfo
    {
        float scale;
        bool artMargin;
        bool vector; // no bitmap art: the knob is drawn as vectors
    };

    // What a rendered knob picture was made for. Angles in radians, compared exactly.
    struct FrameKey
    {
        int unit;
        bool main;
        int size;  // physical pixels, 16..512
        float startAngle, endAngle;
        int step;  // position quantised to 0..127
    };

    struct Frame
    {
        int unit;
        bool main;
        int size;
        float startAngle, endAngle;
        int step;
        juce::Image image;
        juce::uint32 lastUse;
    };

    // The pixel memory the frames may hold before the least recently used are dropped (24 MiB).
    static constexpr juce::int64 kFrameBudgetBytes = 25165824;

    static FXArt& get();
    static juce::String unitName (int unit);
    static KnobInfo knobInfo (int unit, bool main);

    // The picture for the key: found in the frames (its use raised), or made by render on a miss,
    // appended and the cache trimmed to its budget. The picture is returned by value (it shares
    // the pixels), so a later eviction never pulls it from under the caller.
    static juce::Image findOrRenderFrame (std::vector<Frame>& frames, juce::uint32& clock, const FrameKey& key,
                                          const std::function<juce::Image()>& render);
    juce::Image frame (const FrameKey& key, const std::function<juce::Image()>& render)
    {
        return findOrRenderFrame (frames, frameClock, key, render);
    }

    juce::Image faceplate[5];
    juce::Image knobMain[5];  // only the distortion unit (2) has bitmap knobs
    juce::Image knobSmall[5];
    std::vector<Frame> frames;
    juce::uint32 frameClock = 0;

private:
    FXArt();
};
