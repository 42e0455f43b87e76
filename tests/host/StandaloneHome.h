#pragma once
// A home folder of the Standalone's own for one run: its settings start fresh, and ALSA's default
// device is the null device (it takes the samples and drops them), so the audio callback runs.
#include <juce_core/juce_core.h>

#include <unistd.h>

namespace standalonetest
{
inline juce::File makeHome (const juce::String& what = "tour")
{
    // The process id as well as the time: ctest runs the Standalone tests in parallel processes,
    // and two that started in the same millisecond shared a home, which the first to finish deleted.
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("nolv-standalone-" + what + "-" + juce::String ((int) ::getpid()) + "-"
                                   + juce::String (juce::Time::currentTimeMillis()));
    home.createDirectory();
    home.getChildFile (".asoundrc").replaceWithText ("pcm.!default { type plug slave.pcm \"null\" }\n");
    return home;
}
} // namespace standalonetest
