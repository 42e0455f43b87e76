// Whole-block render cost at 48 kHz in 512-sample blocks: the INIT sound with a held note, and a
// heavy patch with every stage working. Reports samples per second and the realtime factor
// (seconds of audio rendered per second of CPU time).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <juce_events/juce_events.h>

#include "platform/PlatformPaths.h"
#include "processor/PluginProcessor.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

void set (NolvBassSynthAudioProcessor& proc, const juce::String& id, float plainValue)
{
    auto* p = proc.apvts.getParameter (id);
    if (p == nullptr)
    {
        // A misspelt ID would quietly measure a lighter patch than intended.
        std::fprintf (stderr, "unknown parameter %s\n", id.toRawUTF8());
        std::abort();
    }
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

void applyHeavyPatch (NolvBassSynthAudioProcessor& proc)
{
    // Voice: eight unison copies, sub and noise, a resonant 24 dB ladder moved by the LFO,
    // the saturator fully wet, the halo with all three modulations.
    set (proc, "unisonVoices", 8);
    set (proc, "unisonDetune", 0.6f);
    set (proc, "noise", 0.1f);
    set (proc, "filterSlope", 1);
    set (proc, "filterLP", 1);
    set (proc, "resonance", 16.0f);
    set (proc, "cutoff", 900.0f);
    set (proc, "filterEnvAmt", 0.6f);
    set (proc, "lfoDepth", 0.5f);
    set (proc, "drive", 0.85f);
    set (proc, "satMode", 2);
    set (proc, "satMix", 1.0f);
    set (proc, "haloOn", 1);
    set (proc, "haloAmount", 0.8f);
    set (proc, "haloModLfo", 1);
    set (proc, "haloModFilter", 1);
    set (proc, "haloModEnv", 1);

    // Every effect on with its mix up, the cut and bass-mono filters engaged.
    set (proc, "delayOn", 1);
    set (proc, "delayMix", 0.4f);
    set (proc, "delayFb", 0.5f);
    set (proc, "delayLowCut", 120.0f);
    set (proc, "delayHighCut", 8000.0f);
    set (proc, "delayBassMono", 150.0f);
    set (proc, "delayPingPong", 1);
    set (proc, "chorusOn", 1);
    set (proc, "chorusMix", 0.5f);
    set (proc, "chorusFb", 0.3f);
    set (proc, "chorusBassMono", 150.0f);
    set (proc, "distOn", 1);
    set (proc, "distMix", 0.5f);
    set (proc, "distDrive", 0.7f);
    set (proc, "reverbOn", 1);
    set (proc, "reverb", 0.5f);
    set (proc, "reverbPreDelay", 0.03f);
    set (proc, "reverbLowCut", 150.0f);
    set (proc, "reverbHighCut", 9000.0f);
    set (proc, "reverbBassMono", 200.0f);
    set (proc, "compOn", 1);
    set (proc, "compThr", -24.0f);
    set (proc, "compRatio", 6.0f);
    set (proc, "compMix", 1.0f);
    set (proc, "compMakeup", 6.0f);

    // All eight EQ bands on, with gain where the mode uses it.
    for (int b = 0; b < 8; ++b)
    {
        const juce::String n (b);
        set (proc, "eqOn" + n, 1);
        set (proc, "eqGain" + n, (b % 2 == 0) ? 4.0f : -3.0f);
    }
}

void renderBlocks (benchmark::State& state, bool heavy)
{
    NolvBassSynthAudioProcessor proc;
    if (heavy)
        applyHeavyPatch (proc);
    proc.setPlayConfigDetails (0, 2, kRate, kBlock);
    proc.prepareToPlay (kRate, kBlock);

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer noteOn, none;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    proc.processBlock (buffer, noteOn);

    // One second in, so the envelopes, fades and effect tails have settled into steady work.
    for (int i = 0; i < (int) (kRate / kBlock); ++i)
        proc.processBlock (buffer, none);

    for (auto _ : state)
    {
        proc.processBlock (buffer, none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // A patch that blew up would measure the wrong work.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlock; ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
            {
                state.SkipWithError ("non-finite output");
                return;
            }

    const double samples = (double) state.iterations() * kBlock;
    state.SetItemsProcessed ((int64_t) samples);
    state.counters["realtime_x"] = benchmark::Counter (samples / kRate, benchmark::Counter::kIsRate);
}

void BM_ProcessBlock_Init (benchmark::State& state) { renderBlocks (state, false); }
void BM_ProcessBlock_Heavy (benchmark::State& state) { renderBlocks (state, true); }
} // namespace

BENCHMARK (BM_ProcessBlock_Init)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlock_Heavy)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // The processor scans the user preset folder on construction: keep it away from the real one.
    juce::TemporaryFile dataDir;
    dataDir.getFile().createDirectory();
    nolvplatform::setApplicationDataDirectoryOverride (dataDir.getFile());

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            result = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    dataDir.getFile().deleteRecursively();
    return result;
}
