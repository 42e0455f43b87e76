// make-art: draws the editor's pictures and writes them into the resources folder.
//
//   make-art <resources folder> [<preview folder>]
//
// With a preview folder it also writes each picture as a PNG with its mask applied, at most
// 1200 pixels wide, for looking at.
// The pictures are committed; the build embeds what is in the folder and never runs this tool.
// Run it again after changing a drawing, then look at the pictures before committing them.
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdio>

#include "platform/AtomicFile.h"
#include "tools/art/Pictures.h"

namespace
{
// Encoded in memory, then handed to the careful writer: a picture is replaced only once the new
// one is complete, so a full disk fails the run and leaves the committed picture as it was. (The
// framework's JPEG encoder cannot take a stream that refuses a write: it crashes.)
bool writeImage (const juce::Image& image, const juce::File& file, bool jpeg)
{
    juce::MemoryOutputStream encoded;
    bool written = false;
    if (jpeg)
    {
        juce::JPEGImageFormat format;
        format.setQuality (0.86f);
        written = format.writeImageToStream (image, encoded);
    }
    else
    {
        juce::PNGImageFormat format;
        written = format.writeImageToStream (image, encoded);
    }
    return written && nolvplatform::replaceFileAtomically (file, encoded.getData(), encoded.getDataSize());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf (stderr, "usage: make-art <resources folder> [<preview folder>]\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1])));
    nolvart::Faces faces;
    if (! faces.load (dir))
    {
        std::fprintf (stderr, "make-art: the font files were not found under %s\n", dir.getFullPathName().toRawUTF8());
        return 1;
    }

    const juce::File previews = argc == 3 ? juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[2]))
                                          : juce::File();
    if (previews != juce::File())
        previews.createDirectory();
    const auto preview = [&] (const juce::Image& colour, const juce::Image& mask, const juce::String& name)
    {
        if (previews == juce::File())
            return;
        const auto scale = juce::jmin (1.0f, 1200.0f / (float) colour.getWidth());
        const auto w = juce::roundToInt ((float) colour.getWidth() * scale), h = juce::roundToInt ((float) colour.getHeight() * scale);
        juce::Image out (juce::Image::ARGB, w, h, true);
        juce::Graphics g (out);
        g.fillCheckerBoard (out.getBounds().toFloat(), 24.0f, 24.0f, juce::Colour (0xff808080), juce::Colour (0xffa0a0a0));
        juce::Image masked = colour.convertedToFormat (juce::Image::ARGB);
        if (mask.isValid())
            for (int y = 0; y < masked.getHeight(); ++y)
                for (int x = 0; x < masked.getWidth(); ++x)
                    masked.setPixelAt (x, y, masked.getPixelAt (x, y).withAlpha (mask.getPixelAt (x, y).getRed()));
        g.drawImage (masked, out.getBounds().toFloat());
        writeImage (out, previews.getChildFile (name + ".png"), false);
    };

    bool ok = true;
    const auto put = [&] (const juce::Image& image, const char* name, bool jpeg)
    {
        const auto file = dir.getChildFile (name);
        const bool written = writeImage (image, file, jpeg);
        std::printf ("%-28s %5d x %-5d %8lld bytes%s\n", name, image.getWidth(), image.getHeight(),
                     (long long) file.getSize(), written ? "" : "  FAILED");
        ok = ok && written;
    };

    const auto logo = nolvart::logo (faces), rear = nolvart::rearPanel (faces), panel = nolvart::panelBackground();
    put (logo, "logo.png", false);
    put (rear, "rear_panel.jpg", true);
    put (panel, "panel_bg.jpg", true);
    preview (logo, {}, "logo");
    preview (rear, {}, "rear_panel");
    preview (panel, {}, "panel_bg");
    const auto putPair = [&] (const nolvart::Pair& pair, const juce::String& base)
    {
        put (pair.colour, (base + ".jpg").toRawUTF8(), true);
        put (pair.mask, (base + "_a.png").toRawUTF8(), false);
        preview (pair.colour, pair.mask, base);
    };
    for (const auto& unit : nolvfx::kFxUnits)
        putPair (nolvart::faceplate (unit.number, faces), juce::String ("fxp_") + unit.pictures);
    // The distortion's knobs are the only ones drawn from pictures; a unit that has others needs
    // its own drawing here.
    for (const auto& unit : nolvfx::kFxUnits)
        if (unit.knobPictures != nullptr)
            for (const bool main : { true, false })
                putPair (nolvart::foundryKnob (*unit.knobPictures, main),
                         juce::String ("fxk_") + unit.pictures + (main ? "_main" : "_small"));
    return ok ? 0 : 1;
}
