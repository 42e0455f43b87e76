#include "ui/toolkit/FxArt.h"

#include <BinaryData.h>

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
    for (int y = 0; y < h; ++y)
    {
        const int my = juce::jmin (y, mh - 1);
        for (int x = 0; x < w; ++x)
        {
            // The grey level is read from the unpremultiplied red channel; the mask is opaque, so
            // red / 255 maps back to the same byte.
            const auto a = alpha.getPixelColour (juce::jmin (x, mw - 1), my).getRed();
            const auto c = src.getPixelColour (x, y);
            juce::PixelARGB p (a, c.getRed(), c.getGreen(), c.getBlue());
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
    const auto colour = juce::ImageFileFormat::loadFrom (colourData, (size_t) colourSize);
    const auto mask = juce::ImageFileFormat::loadFrom (maskData, (size_t) maskSize);
    return applyMask (colour, mask);
}

FXArt& FXArt::get()
{
    static FXArt art;
    return art;
}

juce::String FXArt::unitName (int unit)
{
    static const char* const names[] = { "echo_chamber", "drift", "foundry", "cathedral", "anvil" };
    return names[juce::jlimit (0, 4, unit)];
}

FXArt::KnobInfo FXArt::knobInfo (int unit, bool main)
{
    if (unit != 2)
        return { 1.0f, true, true };
    const juce::String key = juce::String ("foundry") + (main ? "_main" : "_small");
    for (const auto& row : kFXKnobMeta)
        if (key == row.name)
            return { row.scale, row.artMargin, false };
    return { 0.8f, true, false };
}

FXArt::FXArt()
{
    for (int u = 0; u < 5; ++u)
    {
        const auto n = unitName (u);
        faceplate[u] = loadArt (("fxp_" + n + "_jpg").toRawUTF8(), ("fxp_" + n + "_a_png").toRawUTF8());
        if (u == 2)
        {
            knobMain[u] = loadArt (("fxk_" + n + "_main_jpg").toRawUTF8(), ("fxk_" + n + "_main_a_png").toRawUTF8());
            knobSmall[u] = loadArt (("fxk_" + n + "_small_jpg").toRawUTF8(), ("fxk_" + n + "_small_a_png").toRawUTF8());
        }
    }
}

juce::Image FXArt::findOrRenderFrame (std::vector<Frame>& frames, juce::uint32& clock, const FrameKey& key,
                                      const std::function<juce::Image()>& render)
{
    const auto now = ++clock;
    for (auto& f : frames)
        if (f.unit == key.unit && f.main == key.main && f.size == key.size && f.startAngle == key.startAngle
            && f.endAngle == key.endAngle && f.step == key.step)
        {
            f.lastUse = now;
            return f.image;
        }

    auto image = render != nullptr ? render() : juce::Image();
    frames.push_back ({ key.unit, key.main, key.size, key.startAngle, key.endAngle, key.step, image, now });

    const auto bytes = [] (const Frame& f) -> juce::int64
    { return f.image.isValid() ? (juce::int64) f.image.getWidth() * f.image.getHeight() * 4 : 0; };
    juce::int64 total = 0;
    for (const auto& f : frames)
        total += bytes (f);
    while (total > kFrameBudgetBytes && frames.size() >= 2)
    {
        auto oldest = frames.begin();
        for (auto it = frames.begin(); it != frames.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        total -= bytes (*oldest);
        frames.erase (oldest);
    }
    return image;
}
