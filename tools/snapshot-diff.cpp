// snapshot-diff: compares two folders of PNG snapshots pixel by pixel (the editor tests write
// theirs to build/tests/editor/snapshots). Copy the folder aside before a change to the editor's
// drawing or its caches, run the tests again, then:
//
//     build/snapshot-diff <before folder> <after folder>
//
// One line per picture found in both: "same", or how many pixels differ, by how much at most
// (largest difference of one channel, 0..255) and where (the bounding box of the differing
// pixels). Pictures present in one folder only, or of another size, are listed too. Exits 0 when
// every picture of the first folder has an identical twin in the second, else 1.
#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <cstdlib>

namespace
{
struct Difference
{
    int pixels = 0, largest = 0;
    juce::Rectangle<int> box;
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y).getARGB(), cb = pb.getPixelColour (x, y).getARGB();
            if (ca == cb)
                continue;
            int most = 0;
            for (int shift = 0; shift < 32; shift += 8)
                most = juce::jmax (most, std::abs ((int) ((ca >> shift) & 0xff) - (int) ((cb >> shift) & 0xff)));
            d.largest = juce::jmax (d.largest, most);
            const juce::Rectangle<int> here (x, y, 1, 1);
            d.box = d.pixels++ == 0 ? here : d.box.getUnion (here);
        }
    return d;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: snapshot-diff <before folder> <after folder>\n");
        return 2;
    }
    const juce::File before (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File after (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    auto files = before.findChildFiles (juce::File::findFiles, false, "*.png");
    files.sort();

    int same = 0, differing = 0;
    for (const auto& f : files)
    {
        const auto name = f.getFileName();
        const auto twin = after.getChildFile (name);
        if (! twin.existsAsFile())
        {
            std::printf ("%-44s only in the first folder\n", name.toRawUTF8());
            ++differing;
            continue;
        }
        const auto a = juce::ImageFileFormat::loadFrom (f).convertedToFormat (juce::Image::ARGB);
        const auto b = juce::ImageFileFormat::loadFrom (twin).convertedToFormat (juce::Image::ARGB);
        if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        {
            std::printf ("%-44s unreadable or of another size\n", name.toRawUTF8());
            ++differing;
            continue;
        }
        const auto d = compare (a, b);
        if (d.pixels == 0)
        {
            std::printf ("%-44s same\n", name.toRawUTF8());
            ++same;
            continue;
        }
        ++differing;
        std::printf ("%-44s %d pixels differ (%.3f %%), by up to %d, within %s\n", name.toRawUTF8(), d.pixels,
                     100.0 * d.pixels / ((double) a.getWidth() * a.getHeight()), d.largest, d.box.toString().toRawUTF8());
    }
    for (const auto& f : after.findChildFiles (juce::File::findFiles, false, "*.png"))
        if (! before.getChildFile (f.getFileName()).existsAsFile())
            std::printf ("%-44s only in the second folder\n", f.getFileName().toRawUTF8());
    std::printf ("%d same, %d differ\n", same, differing);
    return differing == 0 ? 0 : 1;
}
