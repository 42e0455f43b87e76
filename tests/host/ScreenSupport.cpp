/*
 * Recognises another process's window on the X screen by its size alone, and judges grabbed images
 * by comparing pixels. Both waits poll the window list and pump the message loop between looks.
 */
#include "tests/host/ScreenSupport.h"

#include <algorithm>
#include "tests/SnapshotFile.h"

namespace screentest
{
bool writePng (const juce::Image& image, const juce::String& name)
{
    return snapshotfile::writePng (image, snapshotfile::fileFor (name));
}

namespace
{
// For 1080 x 904 this accepts widths of 1080 to 1088 and heights of 904 to 964.
bool isAppWindow (const xscreen::Window& win, int w, int h)
{
    return win.width >= w && win.width <= w + 8 && win.height >= h && win.height <= h + 60;
}
} // namespace

std::optional<xscreen::Window> waitForAppWindow (juce::ChildProcess& process, int w, int h)
{
    for (int tries = 0; tries < 600 && process.isRunning(); ++tries)
    {
        pump (100);
        for (const auto& win : xscreen::topLevelWindows())
            if (isAppWindow (win, w, h))
                return win;
    }
    return std::nullopt;
}

void killAndWaitForItsWindow (juce::ChildProcess& process, int w, int h)
{
    process.kill();
    // Gives up silently after 300 looks, so a return does not prove that the window is gone.
    for (int tries = 0; tries < 300; ++tries)
    {
        const auto shown = xscreen::topLevelWindows();
        if (std::none_of (shown.begin(), shown.end(), [&] (const auto& win) { return isAppWindow (win, w, h); }))
            return;
        pump (100);
    }
}

// Counts the cells where no sampled pixel differs from the top-left one by more than 6 in a colour
// channel.
int flatCells (const juce::Image& grab, int columns, int rows)
{
    int flat = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            // Multiplying before dividing spreads the starts: 100 pixels in 3 columns start at 0,
            // 33 and 66.
            const auto cell = juce::Rectangle<int> (grab.getWidth() * c / columns, grab.getHeight() * r / rows,
                                                    grab.getWidth() / columns, grab.getHeight() / rows);
            const auto first = grab.getPixelAt (cell.getX(), cell.getY());
            bool varied = false;
            for (int y = cell.getY(); y < cell.getBottom() && ! varied; y += 2)
                for (int x = cell.getX(); x < cell.getRight() && ! varied; x += 2)
                    varied = ! near (grab.getPixelAt (x, y), first, 6);
            flat += varied ? 0 : 1;
        }
    return flat;
}
} // namespace screentest
