#pragma once
// The effect units' pictures: faceplates and the distortion unit's bitmap knob art, decoded from
// the embedded resources ahead of need on a worker (FxArtAhead) or, failing that, when a page
// first paints one, and held while an editor holds them; and a cache of knob pictures already
// turned to an angle at a pixel size. Message thread, but for UnitPictures::decodeAhead and held.
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "processor/fx/FxUnits.h"

struct FxArtProbe;

namespace nolvui
{
// The colour picture with the mask's grey level (its red channel) as alpha, premultiplied. A mask
// smaller than the picture repeats its last column and row. Null when either image is null.
juce::Image applyMask (const juce::Image& colour, const juce::Image& mask);

// The named colour picture with the named mask applied; a null image when a name is unknown or
// either resource does not decode.
juce::Image loadArt (const char* colourName, const char* maskName);

// One picture per effect unit (null where a unit has none). A picture is decoded once, by
// whichever thread claims it first: a worker decoding ahead of need (decodeAhead), or the message
// thread when it needs one nobody has started; the message thread waits only for a decode a
// worker already has under way. Opening the editor decodes none.
class UnitPictures
{
public:
    // The art names of the colour picture and its mask for a unit; empty where the unit has none.
    using Names = std::pair<juce::String, juce::String> (*) (int unit);
    explicit UnitPictures (Names);

    // Message thread. The unit's picture: held already, waited for while a worker decodes it, or
    // decoded now; null for a number that is no unit's, a unit without this picture, or one that
    // does not decode. The reference stays valid until drop().
    const juce::Image& operator[] (int unit);
    // Any thread. Decodes the unit's picture unless it is held or being decoded; true when this
    // call decoded it.
    bool decodeAhead (int unit);
    // Any thread. The unit's picture if it is decoded; null while it is not (or has none).
    juce::Image held (int unit) const;
    // Message thread, with no worker decoding: forgets every picture (they decode again on need).
    void drop();
    // Width and height from the colour picture's header, without decoding it. Message thread.
    std::optional<juce::Point<int>> sizeOf (int unit) const;
    bool isDecoded (int unit) const;
    // Times the message thread waited for a worker's decode to finish, in this process.
    static int messageThreadWaits() noexcept;

private:
    enum class State { none, decoding, decoded };
    juce::Image decodeNow (int unit) const;

    Names names;
    mutable std::mutex lock;                 // guards state and pictures
    std::condition_variable finished;
    // Unit by unit.
    std::array<State, nolvfx::kNumFxUnits> state {};   // all State::none
    std::array<juce::Image, nolvfx::kNumFxUnits> pictures;
    mutable std::array<std::optional<juce::Point<int>>, nolvfx::kNumFxUnits> headerSizes;   // read once, message thread
    mutable std::array<bool, nolvfx::kNumFxUnits> headerRead {};
};

class FxArt
{
public:
    // How a unit's knob is drawn: scale is the face diameter as a fraction of the picture's
    // width; artMargin keeps the art's part outside the face as a fixed ring.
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

    static FxArt& get();

    // Message thread. An open editor holds the unit pictures; when the last holder lets go they
    // are dropped (a closed editor keeps no faceplate). Pictures asked for with no holder (tools,
    // tests) stay until a holder comes and goes. A holder's workers must be joined before it lets go.
    void hold() noexcept { ++holders; }
    void letGo();
    int holderCount() const noexcept { return holders; }
    // The name of the unit's pictures (its description's), and how its knobs are drawn.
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

    UnitPictures& faceplate() noexcept { return faceplates; }
    UnitPictures& knobMain() noexcept { return mainKnobs; }   // only units with knob pictures have these
    UnitPictures& knobSmall() noexcept { return smallKnobs; }

private:
    friend struct ::FxArtProbe;   // tests read the knob frames held

    FxArt();

    UnitPictures faceplates;
    UnitPictures mainKnobs;
    UnitPictures smallKnobs;
    std::vector<Frame> frames;
    juce::uint32 frameClock = 0;
    int holders = 0;
};
} // namespace nolvui
