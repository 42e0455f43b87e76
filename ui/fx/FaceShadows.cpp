/*
 * Renders a faceplate's blurred shadow, reduces it to one alpha byte per pixel for storage, and
 * expands it to ARGB again on each successful lookup. Building touches no shared state; find, keep
 * and buildAhead meet only in the per-unit slots behind the lock. They hold it just to test a slot
 * or to swap or copy an image handle, so pixel work never blocks another thread.
 */
#include "ui/fx/FaceShadows.h"

namespace nolvui::fx
{
namespace
{
// The source must be ARGB, as build makes it, because its pixels are read as PixelARGB.
juce::Image alphaOf (const juce::Image& shadow)
{
    juce::Image alpha (juce::Image::SingleChannel, shadow.getWidth(), shadow.getHeight(), false);
    const juce::Image::BitmapData src (shadow, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (alpha, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < shadow.getHeight(); ++y)
        for (int x = 0; x < shadow.getWidth(); ++x)
            *dst.getPixelPointer (x, y) = reinterpret_cast<const juce::PixelARGB*> (src.getPixelPointer (x, y))->getAlpha();
    return alpha;
}

// Black at the kept alpha, premultiplied: the colour channels are zero.
juce::Image shadowOf (const juce::Image& alpha)
{
    juce::Image shadow (juce::Image::ARGB, alpha.getWidth(), alpha.getHeight(), false);
    const juce::Image::BitmapData src (alpha, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (shadow, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < alpha.getHeight(); ++y)
        for (int x = 0; x < alpha.getWidth(); ++x)
            reinterpret_cast<juce::PixelARGB*> (dst.getPixelPointer (x, y))->setARGB (*src.getPixelPointer (x, y), 0, 0, 0);
    return shadow;
}
} // namespace

juce::Image FaceShadows::build (const juce::Image& picture, int w, int h)
{
    juce::Image shape (juce::Image::ARGB, juce::jmax (w, 1), juce::jmax (h, 1), true);
    {
        juce::Graphics sg (shape);
        sg.drawImage (picture, shape.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    // The 32 pixel margin covers the blur radius of 16 plus the larger offset of 9, so no edge is
    // cut off.
    juce::Image shadow (juce::Image::ARGB, w + 64, h + 64, true);
    // The framework's blur reads past a row or column shorter than three pixels; a face that
    // small casts no shadow worth drawing.
    if (shape.getWidth() < 3 || shape.getHeight() < 3)
        return shadow;
    juce::Graphics sg (shadow);
    sg.setOrigin ({ 32, 32 });
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0xbf), 16, { 4, 9 }).drawForImage (sg, shape);
    return shadow;
}

juce::Image FaceShadows::find (int unit, int w, int h) const
{
    if (! nolvfx::isUnitNumber (unit))
        return {};
    juce::Image alpha;
    {
        const std::lock_guard<std::mutex> l (lock);
        const auto& k = kept[(size_t) unit];
        if (k.w != w || k.h != h || ! k.alpha.isValid())
            return {};
        // Copies a reference-counted handle, not pixels. It stays valid after unlocking because
        // keep replaces the slot's image and never writes into it.
        alpha = k.alpha;
    }
    return shadowOf (alpha);
}

void FaceShadows::keep (int unit, int w, int h, const juce::Image& shadow)
{
    if (! nolvfx::isUnitNumber (unit) || ! shadow.isValid())
        return;
    auto alpha = alphaOf (shadow);
    const std::lock_guard<std::mutex> l (lock);
    kept[(size_t) unit] = { w, h, std::move (alpha) };
}

void FaceShadows::buildAhead (int unit, const juce::Image& picture, int w, int h)
{
    if (! nolvfx::isUnitNumber (unit) || ! picture.isValid() || w < 1 || h < 1)
        return;
    {
        const std::lock_guard<std::mutex> l (lock);
        if (kept[(size_t) unit].w == w && kept[(size_t) unit].h == h && kept[(size_t) unit].alpha.isValid())
            return;
    }
    // The lock must be released by here, since keep takes the same non-recursive mutex. Two
    // threads may therefore build the same shadow; the later one simply replaces an equal picture.
    keep (unit, w, h, build (picture, w, h));
}
} // namespace nolvui::fx
