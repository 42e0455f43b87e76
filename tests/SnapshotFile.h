#pragma once
// Writes a test's picture as <NOLV_SNAPSHOT_DIR>/<name>.png (the folder made when missing, an
// older file replaced). Shared by the editor tests and the host suite.
#include <juce_graphics/juce_graphics.h>

namespace snapshotfile
{
inline juce::File fileFor (const juce::String& name)
{
    const juce::File dir (NOLV_SNAPSHOT_DIR);
    dir.createDirectory();
    return dir.getChildFile (name + ".png");
}

// True when the whole picture was written.
inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace snapshotfile
