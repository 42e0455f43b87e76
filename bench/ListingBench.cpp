// What a host pays per instance when the user preset folder is large: the folder holds 10,000
// presets (as a user who collects them might have). The first instance in a process reads every
// file for its name; later instances take the names from the listing shared by the process and
// only look at each file's size and times. Each iteration constructs one processor.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/PlatformPaths.h"
#include "processor/PluginProcessor.h"
#include "tests/ProcessorProbe.h"

namespace
{
constexpr int kPresetCount = 10000;

void fillPresetFolder()
{
    const auto folder = nolvplatform::applicationDataDirectory().getChildFile ("Tolm/Nolv Bass/Presets");
    if (folder.getNumberOfChildFiles (juce::File::findFiles) >= kPresetCount)
        return;
    folder.createDirectory();

    // One real preset's text, written under many names.
    nolvprocessor::NolvBassSynthAudioProcessor source;
    source.saveUserPreset ("Template");
    const auto text = folder.getChildFile ("Template.nolvpreset").loadFileAsString();
    folder.getChildFile ("Template.nolvpreset").deleteFile();
    for (int i = 0; i < kPresetCount; ++i)
        folder.getChildFile ("Preset " + juce::String (i).paddedLeft ('0', 5) + ".nolvpreset")
            .replaceWithText (text.replace ("presetName=\"Template\"", "presetName=\"Preset " + juce::String (i) + "\""));
}

void BM_ConstructWith10000UserPresets (benchmark::State& state)
{
    fillPresetFolder();

    // The first instance of the process: nothing is shared yet.
    static double coldSeconds = -1.0;
    if (coldSeconds < 0.0)
    {
        const auto start = std::chrono::steady_clock::now();
        nolvprocessor::NolvBassSynthAudioProcessor first;
        coldSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    for (auto _ : state)
    {
        nolvprocessor::NolvBassSynthAudioProcessor p;
        benchmark::DoNotOptimize (ProcessorProbe::presets (p).size());
    }
    state.counters["first_instance_s"] = coldSeconds;
}
BENCHMARK (BM_ConstructWith10000UserPresets)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace
