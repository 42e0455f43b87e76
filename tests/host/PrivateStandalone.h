#pragma once
// The built Standalone run on an X server of the test's own (PrivateDisplay.h), in a home folder
// of its own (StandaloneHome.h), looked at through its windows and its output.
#include <juce_core/juce_core.h>

#include <chrono>
#include <optional>
#include <thread>

#include "tests/host/PrivateDisplay.h"
#include "tests/host/StandaloneHome.h"

namespace standalonetest
{
constexpr int kEditorW = 1080, kEditorH = 904;   // the editor's canvas, in logical pixels

// The command that starts the Standalone on the server with this home, after the words that
// come first (another user's ids).
inline std::vector<std::string> commandFor (const juce::File& home, const privatex::Server& x, std::vector<std::string> first = {})
{
    for (const auto& word : { std::string ("/usr/bin/env"), "HOME=" + home.getFullPathName().toStdString(),
                              "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName().toStdString(),
                              "DISPLAY=" + x.display(), "XAUTHORITY=" + x.authorityFile(), std::string (NOLV_STANDALONE_PATH) })
        first.push_back (word);
    return first;
}

// Waits (60 s at most, while the program runs) for a window of the server the test names.
template <typename Match>
std::optional<xscreen::Window> waitForWindow (const privatex::Server& x, privatex::Program& app, Match&& match)
{
    for (int waited = 0; waited < 60000 && app.running(); waited += 100)
    {
        for (const auto& w : x.windows())
            if (match (w))
                return w;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    return std::nullopt;
}

// The main window: the editor with a title bar and a thin border.
inline std::optional<xscreen::Window> waitForMainWindow (const privatex::Server& x, privatex::Program& app)
{
    return waitForWindow (x, app, [] (const xscreen::Window& w) {
        return w.width >= kEditorW && w.width <= kEditorW + 8 && w.height >= kEditorH && w.height <= kEditorH + 60;
    });
}

// The lines of the program's output that hold the text.
inline juce::StringArray linesWith (const juce::File& output, const juce::String& text)
{
    juce::StringArray found;
    for (const auto& line : juce::StringArray::fromLines (output.loadFileAsString()))
        if (line.contains (text))
            found.add (line);
    return found;
}
} // namespace standalonetest
