#pragma once
// The effect units' pictures: faceplates and the distortion unit's bitmap knob art, each decoded
// from the embedded resources the first time a page shows it and kept for the process, and a
// cache of knob pictures already turned to an angle at a pixel size. Message thread only.
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>
#include <utility>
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

// One picture per effect unit (null where a unit has none), each decoded the first time it is
// asked for: opening the editor decodes none, showing a unit on the FX page decodes that unit's.
class UnitPictures
{
public:
    // The art names of the colour picture and its mask for a unit; empty where the unit has none.
    using Names = std::pair<juce::String, juce::String> (*) (int unit);
    explicit UnitPictures (Names);

    // The unit's picture, decoded now if it was not yet; null for a unit outside 0..4, a unit
    // without this picture, or one that does not decode.
    const juce::Image& operator[] (int unit);
    // Width and height from the colour picture's header, without decoding it.
    std::optional<juce::Point<int>> sizeOf (int unit) const;
    bool isDecoded (int unit) const noexcept;

private:
    Names names;
    juce::Image pictures[5];
    bool decoded[5] {};
    mutable std::optional<juce::Point<int>> headerSizes[5];   // read once
    mutable bool headerRead[5] {};
};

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

    UnitPictures faceplate;
    UnitPictures knobMain;  // only the distortion unit (2) has bitmap knobs
    UnitPictures knobSmall;
    std::vector<Frame> frames;
    juce::uint32 frameClock = 0;

private:
    FXArt();
};
