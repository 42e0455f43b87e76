#pragma once
// Helpers for the editor tests: the plug-in made as a host makes it, and snapshots written where
// a developer looks at them.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "processor/PluginProcessor.h"
#include "tests/SnapshotFile.h"

namespace editortest
{
// The plug-in's processor through its entry point, with the editor the host would get.
inline std::unique_ptr<nolvprocessor::NolvBassSynthAudioProcessor> makePlugin()
{
    return std::unique_ptr<nolvprocessor::NolvBassSynthAudioProcessor> (
        dynamic_cast<nolvprocessor::NolvBassSynthAudioProcessor*> (createPluginFilter()));
}

// Writes a picture as build/tests/editor/snapshots/<name>.png and returns the file.
inline juce::File writeSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto file = snapshotfile::fileFor (name);
    EXPECT_TRUE (snapshotfile::writePng (image, file)) << file.getFullPathName();
    return file;
}
} // namespace editortest
