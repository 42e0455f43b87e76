#include "tests/host/ScreenSupport.h"
#include "tests/SnapshotFile.h"

namespace screentest
{
bool writePng (const juce::Image& image, const juce::String& name)
{
    return snapshotfile::writePng (image, snapshotfile::fileFor (name));
}

std::optional<xscreen::Window> waitForAppWindow (juce::ChildProcess& process, int w, int h)
{
    for (int tries = 0; tries < 600 && process.isRunning(); ++tries)
    {
        pump (100);
        for (const auto& win : xscreen::topLevelWindows())
            if (win.width >= w && win.width <= w + 8 && win.height >= h && win.height <= h + 60)
                return win;
    }
    return std::nullopt;
}

int flatCells (const juce::Image& grab, int columns, int rows)
{
    int flat = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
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
