/*
 * Builds each effect unit's pictures from pairs of embedded resources, a colour picture and a grey
 * mask, and keeps them until the last holder lets go. A unit's names go through loadArt, which
 * looks up and decodes both resources and has applyMask join them into one premultiplied image.
 * UnitPictures moves every unit through none, decoding and decoded under a mutex, but runs the
 * decode itself unlocked, so other units stay reachable meanwhile. FxArt owns three such sets and
 * counts their holders. Separately, it caches rendered knob frames and evicts the least recently
 * used ones.
 */
#include "ui/toolkit/FxArt.h"

#include <BinaryData.h>

#include <atomic>

#include "ui/toolkit/EmbeddedPictures.h"

namespace nolvui
{
namespace
{
// A pixel as unpremultiplied (alpha, red, green, blue), whatever the picture's format.
struct Unpremultiplied
{
    const juce::Image::BitmapData& data;

    juce::PixelARGB at (int x, int y) const noexcept
    {
        const auto* p = data.getPixelPointer (x, y);
        switch (data.pixelFormat)
        {
            // ARGB bitmaps store premultiplied pixels. Undoing that here matters because applyMask
            // multiplies by the mask's alpha afterwards, and colours would otherwise be darkened
            // twice.
            case juce::Image::ARGB: return reinterpret_cast<const juce::PixelARGB*> (p)->getUnpremultiplied();
            case juce::Image::RGB: { juce::PixelARGB c; c.set (*reinterpret_cast<const juce::PixelRGB*> (p)); return c; }
            case juce::Image::SingleChannel:
            case juce::Image::UnknownFormat:
            default:
            {
                const auto c = data.getPixelColour (x, y);
                return { c.getAlpha(), c.getRed(), c.getGreen(), c.getBlue() };
            }
        }
    }
};
} // namespace

juce::Image applyMask (const juce::Image& colour, const juce::Image& mask)
{
    if (! colour.isValid() || ! mask.isValid())
        return {};
    const int w = colour.getWidth(), h = colour.getHeight();
    const int mw = mask.getWidth(), mh = mask.getHeight();
    juce::Image out (juce::Image::ARGB, w, h, true);
    const juce::Image::BitmapData src (colour, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData alpha (mask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);
    const Unpremultiplied colourAt { src }, maskAt { alpha };
    for (int y = 0; y < h; ++y)
    {
        // Clamping to the last row keeps the read inside the mask: with a mask 100 rows high,
        // picture row 120 reads row 99.
        const int my = juce::jmin (y, mh - 1);
        for (int x = 0; x < w; ++x)
        {
            // The grey level is read from the unpremultiplied red channel; the mask is opaque, so
            // red / 255 maps back to the same byte.
            const auto a = maskAt.at (juce::jmin (x, mw - 1), my).getRed();
            // The picture's own alpha is ignored; only the mask decides the opacity of the result.
            const auto c = colourAt.at (x, y);
            juce::PixelARGB p (a, c.getRed(), c.getGreen(), c.getBlue());
            // JUCE draws ARGB images as premultiplied, so the channels are scaled last: red 200
            // under mask grey 128 is stored as about 100.
            p.premultiply();
            *reinterpret_cast<juce::PixelARGB*> (dst.getPixelPointer (x, y)) = p;
        }
    }
    return out;
}

juce::Image loadArt (const char* colourName, const char* maskName)
{
    int colourSize = 0, maskSize = 0;
    const auto* colourData = BinaryData::getNamedResource (colourName, colourSize);
    const auto* maskData = BinaryData::getNamedResource (maskName, maskSize);
    if (colourData == nullptr || maskData == nullptr)
        return {};
    const auto colour = decode ({ colourData, (size_t) colourSize });
    const auto mask = decode ({ maskData, (size_t) maskSize });
    // applyMask tests both images for validity, so a failed decode of either one needs no check
    // here.
    return applyMask (colour, mask);
}

FxArt& FxArt::get()
{
    static FxArt art;
    return art;
}

juce::String FxArt::unitName (int unit) { return nolvfx::descriptionOf (unit).pictures; }

FxArt::KnobInfo FxArt::knobInfo (int unit, bool main)
{
    const auto* pictures = nolvfx::descriptionOf (unit).knobPictures;
    // Without knob pictures only the vector flag carries information; the scale of 1 is a neutral
    // filler.
    if (pictures == nullptr)
        return { 1.0f, true, true };
    return { main ? pictures->mainScale : pictures->smallScale, pictures->artMargin, false };
}

namespace
{
std::pair<juce::String, juce::String> faceplateNames (int unit)
{
    // With pictures named "abc" the pair is fxp_abc_jpg and fxp_abc_a_png, which must match the
    // embedded resource names exactly.
    const auto n = FxArt::unitName (unit);
    return { "fxp_" + n + "_jpg", "fxp_" + n + "_a_png" };
}

std::pair<juce::String, juce::String> knobNames (int unit, const char* which)
{
    // The empty pair makes decodeNow return a null image without looking up any resource.
    if (nolvfx::descriptionOf (unit).knobPictures == nullptr)
        return {};
    const auto n = FxArt::unitName (unit);
    return { "fxk_" + n + "_" + which + "_jpg", "fxk_" + n + "_" + which + "_a_png" };
}
} // namespace

namespace
{
// One count for all UnitPictures objects. It is atomic because each object has its own mutex,
// which does not protect a variable shared between them.
std::atomic<int> waits { 0 };
}

UnitPictures::UnitPictures (Names n) : names (n) {}

juce::Image UnitPictures::decodeNow (int unit) const
{
    const auto [colour, mask] = names (unit);
    return colour.isNotEmpty() ? loadArt (colour.toRawUTF8(), mask.toRawUTF8()) : juce::Image();
}

const juce::Image& UnitPictures::operator[] (int unit)
{
    // The function returns a reference, so the null answer needs an object that outlives the call.
    static const juce::Image none;
    if (! nolvfx::isUnitNumber (unit))
        return none;
    std::unique_lock<std::mutex> l (lock);
    if (state[(size_t) unit] == State::decoding)
    {
        ++waits;
        // wait releases the mutex while sleeping, which lets the worker store its result. The
        // state is tested again on each wake-up because notify_all also wakes waiters when a
        // different unit finishes.
        finished.wait (l, [&] { return state[(size_t) unit] != State::decoding; });
    }
    if (state[(size_t) unit] == State::none)
    {
        // The claim is made before unlocking, so a decodeAhead for the same unit that arrives
        // during the decode returns false and does no duplicate work.
        state[(size_t) unit] = State::decoding;
        l.unlock();
        auto picture = decodeNow (unit);
        l.lock();
        pictures[(size_t) unit] = std::move (picture);
        // A null picture also counts as decoded, so a unit without art is not tried again until
        // drop() resets it.
        state[(size_t) unit] = State::decoded;
        finished.notify_all();
    }
    return pictures[(size_t) unit];
}

bool UnitPictures::decodeAhead (int unit)
{
    if (! nolvfx::isUnitNumber (unit))
        return false;
    {
        const std::lock_guard<std::mutex> l (lock);
        if (state[(size_t) unit] != State::none)
            return false;
        // Test and claim happen under one lock; if they were split, two threads could both see
        // none and decode the same unit.
        state[(size_t) unit] = State::decoding;
    }
    auto picture = decodeNow (unit);
    const std::lock_guard<std::mutex> l (lock);
    // Picture and state change under the same lock, so whoever sees decoded also sees the finished
    // picture.
    pictures[(size_t) unit] = std::move (picture);
    state[(size_t) unit] = State::decoded;
    finished.notify_all();
    return true;
}

juce::Image UnitPictures::held (int unit) const
{
    if (! nolvfx::isUnitNumber (unit))
        return {};
    const std::lock_guard<std::mutex> l (lock);
    // The copy shares the reference-counted pixels, so the caller's image survives a later drop().
    return state[(size_t) unit] == State::decoded ? pictures[(size_t) unit] : juce::Image();
}

void UnitPictures::drop()
{
    const std::lock_guard<std::mutex> l (lock);
    for (size_t u = 0; u < state.size(); ++u)
    {
        // A decode under way (none should be: the workers are joined first) keeps its claim.
        if (state[u] == State::decoded)
        {
            pictures[u] = {};
            state[u] = State::none;
        }
    }
}

int UnitPictures::messageThreadWaits() noexcept { return waits.load(); }

std::optional<juce::Point<int>> UnitPictures::sizeOf (int unit) const
{
    if (! nolvfx::isUnitNumber (unit))
        return {};
    {
        const std::lock_guard<std::mutex> l (lock);
        // A finished decode gives the final answer: if it produced no valid picture, there is no
        // size, and the header is not consulted.
        if (state[(size_t) unit] == State::decoded)
            return pictures[(size_t) unit].isValid() ? std::optional<juce::Point<int>> ({ pictures[(size_t) unit].getWidth(), pictures[(size_t) unit].getHeight() })
                                            : std::nullopt;
    }
    if (headerRead[(size_t) unit])
        return headerSizes[(size_t) unit];
    // Marked before the attempt, so an unreadable header is remembered as no size and not read
    // again. These two arrays are outside the mutex and rely on being used from the message thread
    // only.
    headerRead[(size_t) unit] = true;
    // Both pictures must at least be readable, as the decode will need both.
    const auto [colour, mask] = names (unit);
    auto header = [] (const juce::String& name) -> std::optional<juce::Point<int>> {
        int size = 0;
        const auto* data = name.isEmpty() ? nullptr : BinaryData::getNamedResource (name.toRawUTF8(), size);
        return data == nullptr ? std::nullopt : nolvui::sizeOf ({ data, (size_t) size });
    };
    // The mask's own size is discarded; it only has to be readable for the colour picture's size
    // to count.
    headerSizes[(size_t) unit] = header (mask).has_value() ? header (colour) : std::nullopt;
    return headerSizes[(size_t) unit];
}

bool UnitPictures::isDecoded (int unit) const
{
    if (! nolvfx::isUnitNumber (unit))
        return false;
    const std::lock_guard<std::mutex> l (lock);
    return state[(size_t) unit] == State::decoded;
}

// Nothing is decoded here: each picture ahead of need or when a page first shows it.
FxArt::FxArt()
    : faceplates (faceplateNames),
      mainKnobs ([] (int unit) { return knobNames (unit, "main"); }),
      smallKnobs ([] (int unit) { return knobNames (unit, "small"); })
{
}

void FxArt::letGo()
{
    jassert (holders > 0);
    // The assertion acts in debug builds only, so the count is tested again to keep it from going
    // below zero. With two holders, the first call leaves 1 and drops nothing. The knob frames
    // stay in either case.
    if (holders > 0 && --holders == 0)
    {
        faceplates.drop();
        mainKnobs.drop();
        smallKnobs.drop();
    }
}

juce::Image FxArt::findOrRenderFrame (std::vector<Frame>& frames, juce::uint32& clock, const FrameKey& key,
                                      const std::function<juce::Image()>& render)
{
    // Hits and misses both advance the clock, so the frame just used carries the newest stamp.
    const auto now = ++clock;
    for (auto& f : frames)
        if (f.unit == key.unit && f.main == key.main && f.size == key.size && f.startAngle == key.startAngle
            && f.endAngle == key.endAngle && f.step == key.step)
        {
            f.lastUse = now;
            return f.image;
        }

    auto image = render != nullptr ? render() : juce::Image();
    // A null image is cached too. It counts as zero bytes, and the same key then finds it without
    // calling render again.
    frames.push_back ({ key.unit, key.main, key.size, key.startAngle, key.endAngle, key.step, image, now });

    // Four bytes per pixel: a 512 by 512 frame takes 1 MiB, so 24 of them just fit the budget.
    const auto bytes = [] (const Frame& f) -> juce::int64
    { return f.image.isValid() ? (juce::int64) f.image.getWidth() * f.image.getHeight() * 4 : 0; };
    juce::int64 total = 0;
    for (const auto& f : frames)
        total += bytes (f);
    // At least one frame always stays, even if it alone exceeds the budget. The new frame has the
    // latest stamp, so older ones go first.
    while (total > kFrameBudgetBytes && frames.size() >= 2)
    {
        auto oldest = frames.begin();
        for (auto it = frames.begin(); it != frames.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        // Subtracted before the erase, which invalidates the iterator and may move the other
        // frames.
        total -= bytes (*oldest);
        frames.erase (oldest);
    }
    return image;
}
} // namespace nolvui
