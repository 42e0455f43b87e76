// Render cost at 48 kHz in 512-sample blocks with a held note.
//
// INIT and the heavy patch also run in 64-sample blocks (..._Block64: what a block costs beyond
// its samples shows as a higher cost per sample) and playing the peer benchmark's phrase
// (..._Phrase: 124 BPM sixteenths with a 60 % gate, so the envelopes, the cutoff and the glide
// keep moving, as in a session) instead of holding one note. BM_BlockSize_* hold the note through
// blocks of 1, 7, 16, 64 and 512 samples: what a block costs whatever its length.
// BM_FirstBlockAfterWaking_Init_Block64 times the block that wakes a sleeping voice with a note.
//
// Whole blocks (BM_ProcessBlock_*): the INIT sound, the heavy patch with every stage working, and
// a ladder of patches that adds one stage at a time on top of the voice alone, so the difference
// between two rows is what that stage costs when it is switched on:
//   Stage/00_Voice          every effect unit, the halo and the EQ bands off, saturator mix 0
//   Stage/01_Unison8        + eight unison copies
//   Stage/02_Ladder24Res    + a resonant 24 dB ladder moved by envelope and LFO
//   Stage/03_Saturator      + the saturator fully wet
//   Stage/04_Halo           + the halo with its three modulations
//   Stage/05..09_<effect>   + one effect unit (on, mix up, its filters in circuit), one at a time
//   Stage/10_Eq8            + all eight EQ bands
//   Stage/11_Full           the heavy patch (every stage at once)
// Effect units and EQ bands keep running while switched off (switching them on must bring in a
// settled state), so their rows mostly show the cost of what only an engaged unit does (its cut
// filters, its wet mix). The BM_Unit_* cases time each effect unit, the EQ, the output stage and
// the voice's ladder, saturator and halo bank alone on a steady bass-like signal: that is what
// each one costs in every block.
//
// Every case reports the time per block (µs), items_per_second (samples per second), per_sample
// (time per sample) and realtime_x (seconds of audio rendered per second of CPU time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <juce_events/juce_events.h>

#include "platform/PlatformPaths.h"
#include "processor/PluginProcessor.h"
#include "processor/dsp/Equaliser.h"
#include "processor/dsp/FxChain.h"
#include "processor/dsp/HaloResonator.h"
#include "processor/dsp/LadderFilter.h"
#include "processor/dsp/OutputStage.h"
#include "processor/dsp/Saturator.h"

using namespace nolvdsp;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

using Patch = std::function<void (nolvprocessor::NolvBassSynthAudioProcessor&)>;

void set (nolvprocessor::NolvBassSynthAudioProcessor& proc, const juce::String& id, float plainValue)
{
    auto* p = proc.apvts().getParameter (id);
    if (p == nullptr)
    {
        // A misspelt ID would quietly measure a lighter patch than intended.
        std::fprintf (stderr, "unknown parameter %s\n", id.toRawUTF8());
        std::abort();
    }
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

//==============================================================================
// The stage ladder.

void voiceOnly (nolvprocessor::NolvBassSynthAudioProcessor& proc)
{
    for (auto* id : { "delayOn", "chorusOn", "distOn", "reverbOn", "compOn", "haloOn" })
        set (proc, id, 0);
    set (proc, "haloAmount", 0.0f);
    for (int b = 0; b < 8; ++b)
        set (proc, "eqOn" + juce::String (b), 0);
    set (proc, "satMix", 0.0f);
}

void unison (nolvprocessor::NolvBassSynthAudioProcessor& proc)
{
    set (proc, "unisonVoices", 8);
    set (proc, "unisonDetune", 0.6f);
    set (proc, "noise", 0.1f);
}

void ladder (nolvprocessor::NolvBassSynthAudioProcessor& proc)
{
    set (proc, "filterSlope", 1);
    set (proc, "filterLP", 1);
    set (proc, "resonance", 16.0f);
    set (proc, "cutoff", 900.0f);
    set (proc, "filterEnvAmt", 0.6f);
    set (proc, "lfoDepth", 0.5f);
}

void saturator (nolvprocessor::NolvBassSynthAudioProcessor& proc)
{
    set (proc, "drive", 0.85f);
    set (proc, "satMode", 2);
    set (proc, "satMix", 1.0f);
}

void halo (nolvprocessor::NolvBassSynthAudioProcessor& proc)
{
    set (proc, "haloOn", 1);
    set (proc, "haloAmount", 0.8f);
    set (proc, "haloModLfo", 1);
    set (proc, "haloModFilter", 1);
    set (proc, "haloModEnv", 1);
}

void delay (nolvprocessor::NolvBassSynthAudioProcessor& proc)
{
    set (proc, "delayOn", 1);
    set (proc, "delayMix", 0.4f);
    set (proc, "delayFb", 0.5f);
    set (proc, "delayLowCut", 120.0f);
    set (proc, "delayHighCut", 8000.0f);
    set (proc, "delayBassMono", 150.0f);
    set (proc, "delayPingPong", 1);
}

void chorus (nolvprocessor::NolvBassSynthAudioProcessor& proc)
{
    set (proc, "chorusOn", 1);
    set (proc, "chorusMix", 0.5f);
    set (proc, "chorusFb", 0.3f);
    set (proc, "chorusBassMono", 150.0f);
}

void distortion (nolvprocessor::NolvBassSynthAudioProcessor& proc)
{
    set (proc, "distOn", 1);
    set (proc, "distMix", 0.5f);
    set (proc, "distDrive", 0.7f);
}

void reverb (nolvprocessor::NolvBassSynthAudioProcessor& proc)
{
    set (proc, "reverbOn", 1);
    set (proc, "reverb", 0.5f);
    set (proc, "reverbPreDelay", 0.03f);
    set (proc, "reverbLowCut", 150.0f);
    set (proc, "reverbHighCut", 9000.0f);
    set (proc, "reverbBassMono", 200.0f);
}

void compressor (nolvprocessor::NolvBassSynthAudioProcessor& proc)
{
    set (proc, "compOn", 1);
    set (proc, "compThr", -24.0f);
    set (proc, "compRatio", 6.0f);
    set (proc, "compMix", 1.0f);
    set (proc, "compMakeup", 6.0f);
}

void eq8 (nolvprocessor::NolvBassSynthAudioProcessor& proc)
{
    // All eight bands on, with gain where the mode uses it.
    for (int b = 0; b < 8; ++b)
    {
        const juce::String n (b);
        set (proc, "eqOn" + n, 1);
        set (proc, "eqGain" + n, (b % 2 == 0) ? 4.0f : -3.0f);
    }
}

void voiceStages (nolvprocessor::NolvBassSynthAudioProcessor& proc)
{
    voiceOnly (proc);
    unison (proc);
    ladder (proc);
    saturator (proc);
    halo (proc);
}

// Every stage at once: the heavy patch.
void heavy (nolvprocessor::NolvBassSynthAudioProcessor& proc)
{
    voiceStages (proc);
    delay (proc);
    chorus (proc);
    distortion (proc);
    reverb (proc);
    compressor (proc);
    eq8 (proc);
}

Patch onTop (std::initializer_list<void (*) (nolvprocessor::NolvBassSynthAudioProcessor&)> steps)
{
    std::vector<void (*) (nolvprocessor::NolvBassSynthAudioProcessor&)> list (steps);
    return [list] (nolvprocessor::NolvBassSynthAudioProcessor& proc)
    {
        for (auto* step : list)
            step (proc);
    };
}

void reportRate (benchmark::State& state, int blockSize = kBlock)
{
    const double samples = (double) state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t) samples);
    state.counters["realtime_x"] = benchmark::Counter (samples / kRate, benchmark::Counter::kIsRate);
    state.counters["per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The peer benchmark's phrase: a note number per sixteenth at 124 BPM (-1 rests), accents on the
// beat, each note held for 60 % of its step.
constexpr int kPhrasePattern[16] = { 33, -1, 45, 33, -1, 33, 43, -1, 33, -1, 45, 33, 40, -1, 31, 33 };

struct PhrasePlayer
{
    double sixteenth = kRate * 60.0 / 124.0 / 4.0;
    int64_t position = 0, lastStep = -1;
    int sounding = -1;

    // The events of the next block; the phrase loops for ever.
    void fill (juce::MidiBuffer& midi, int blockSize)
    {
        midi.clear();
        for (int i = 0; i < blockSize; ++i, ++position)
        {
            const auto step = (int64_t) ((double) position / sixteenth);
            if (step != lastStep)
            {
                lastStep = step;
                if (sounding >= 0)
                    midi.addEvent (juce::MidiMessage::noteOff (1, sounding), i);
                sounding = kPhrasePattern[step % 16];
                if (sounding >= 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, sounding, (juce::uint8) (step % 4 == 0 ? 120 : 90)), i);
            }
            else if (sounding >= 0 && (double) position - (double) step * sixteenth >= 0.6 * sixteenth)
            {
                midi.addEvent (juce::MidiMessage::noteOff (1, sounding), i);
                sounding = -1;
            }
        }
    }
};

// A processor with the patch, prepared for stereo blocks of blockSize at kRate.
std::unique_ptr<nolvprocessor::NolvBassSynthAudioProcessor> preparedProcessor (const Patch& patch, int blockSize)
{
    auto proc = std::make_unique<nolvprocessor::NolvBassSynthAudioProcessor>();
    if (patch)
        patch (*proc);
    proc->setPlayConfigDetails (0, 2, kRate, blockSize);
    proc->prepareToPlay (kRate, blockSize);
    return proc;
}

// Held: note 36 held from the first block. Otherwise the phrase plays.
void renderBlocks (benchmark::State& state, const Patch& patch, int blockSize, bool held)
{
    const auto processor = preparedProcessor (patch, blockSize);
    auto& proc = *processor;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    PhrasePlayer phrase;
    auto next = [&]
    {
        if (held)
            midi.clear();
        else
            phrase.fill (midi, blockSize);
    };
    if (held)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    else
        phrase.fill (midi, blockSize);
    proc.processBlock (buffer, midi);

    // One second in, so the envelopes, fades and effect tails have settled into steady work.
    for (int i = 0; i < (int) (kRate / blockSize); ++i)
    {
        next();
        proc.processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        next();
        proc.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // A patch that blew up would measure the wrong work.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
            {
                state.SkipWithError ("non-finite output");
                return;
            }

    reportRate (state, blockSize);
}

void renderBlocks (benchmark::State& state, const Patch& patch)
{
    renderBlocks (state, patch, kBlock, true);
}

// The first block after the voice wakes: per iteration (untimed) a 0.1 s note and 1.5 s of
// silence, in which the voice falls asleep (VoiceSleep.h: INIT's release ends within it); then the
// block that brings the next note is timed. Compare with ..._Block64 (a block of a held note).
// Out of line, so that callgrind can count it alone (--toggle-collect='*wakingBlock*').
[[gnu::noinline]] void wakingBlock (nolvprocessor::NolvBassSynthAudioProcessor& proc, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    proc.processBlock (buffer, midi);
}

void firstBlockAfterWaking (benchmark::State& state, const Patch& patch, int blockSize)
{
    const auto processor = preparedProcessor (patch, blockSize);
    auto& proc = *processor;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    auto blocksOf = [blockSize] (double seconds) { return (int) (seconds * kRate / blockSize); };

    for (auto _ : state)
    {
        state.PauseTiming();
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
        for (int i = 0; i < blocksOf (0.1); ++i)
        {
            proc.processBlock (buffer, midi);
            midi.clear();
        }
        midi.addEvent (juce::MidiMessage::noteOff (1, 36), 0);
        for (int i = 0; i < blocksOf (1.5); ++i)
        {
            proc.processBlock (buffer, midi);
            midi.clear();
        }
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
        state.ResumeTiming();
        wakingBlock (proc, buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportRate (state, blockSize);
}

//==============================================================================
// Single units on a steady input: a 55 Hz saw-like bass, slightly different on each side, at
// about the level the voice hands the chain.

struct TestSignal
{
    std::vector<float> left, right;

    TestSignal()
    {
        const int n = 1 << 15;
        left.resize ((size_t) n);
        right.resize ((size_t) n);
        double phase = 0.0;
        uint32_t seed = 1;
        for (int i = 0; i < n; ++i)
        {
            phase += 55.0 / kRate;
            phase -= std::floor (phase);
            seed = seed * 1664525u + 1013904223u;
            const float noise = (float) ((double) (int32_t) seed / 2147483648.0) * 0.02f;
            const float saw = (float) (2.0 * phase - 1.0) * 0.4f;
            left[(size_t) i] = saw + noise;
            right[(size_t) i] = saw * 0.9f - noise;
        }
    }

    // Fills the block from the next slice of the signal.
    void fill (juce::AudioBuffer<float>& buffer, int& position) const
    {
        const int n = buffer.getNumSamples();
        if (position + n > (int) left.size())
            position = 0;
        buffer.copyFrom (0, 0, left.data() + position, n);
        buffer.copyFrom (1, 0, right.data() + position, n);
        position += n;
    }
};

const TestSignal& testSignal()
{
    static const TestSignal s;
    return s;
}

// Runs `process` over one block per iteration, refilled from the test signal each time (the
// refill is a copy of 2 x 512 floats, the same in every unit case).
template <typename Process>
void unitBlocks (benchmark::State& state, Process&& process)
{
    juce::AudioBuffer<float> buffer (2, kBlock);
    int position = 0;
    const auto& signal = testSignal();

    // Settle lines, detectors and tails first.
    for (int i = 0; i < (int) (kRate / kBlock); ++i)
    {
        signal.fill (buffer, position);
        process (buffer);
    }

    for (auto _ : state)
    {
        signal.fill (buffer, position);
        process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportRate (state);
}

nolvfx::FxMeterTable meters;

template <typename Unit>
void runUnit (benchmark::State& state, Unit& unit)
{
    unitBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        unit.process (nolvdsp::StereoBlock::of (buffer, kBlock), meters[(size_t) Unit::kNumber]);
    });
}

// `on` switches the unit on with its heavy-patch settings; off is its default settings with the
// unit switched off (which still runs it).
void BM_Unit_Delay (benchmark::State& state)
{
    nolvdsp::DelayUnit unit;
    nolvdsp::DelayUnit::Settings s;
    s.on = (float) state.range (0);
    if (state.range (0) != 0)
    {
        s.mix = 0.4f;
        s.feedback = 0.5f;
        s.cuts.lowCut = 120.0f;
        s.cuts.highCut = 8000.0f;
        s.cuts.bassMono = 150.0f;
        s.pingPong = 1.0f;
    }
    unit.prepare (kRate, s);
    unit.take (s);
    runUnit (state, unit);
}

void BM_Unit_Chorus (benchmark::State& state)
{
    nolvdsp::ChorusUnit unit;
    nolvdsp::ChorusUnit::Settings s;
    s.on = (float) state.range (0);
    if (state.range (0) != 0)
    {
        s.mix = 0.5f;
        s.feedback = 0.3f;
        s.bassMono = 150.0f;
    }
    unit.prepare (kRate, s);
    runUnit (state, unit);
}

void BM_Unit_Distortion (benchmark::State& state)
{
    nolvdsp::DistortionUnit unit;
    nolvdsp::DistortionUnit::Settings s;
    s.on = (float) state.range (0);
    if (state.range (0) != 0)
    {
        s.mix = 0.5f;
        s.drive = 0.7f;
    }
    unit.prepare (kRate, s);
    unit.take (s);
    runUnit (state, unit);
}

void BM_Unit_Reverb (benchmark::State& state)
{
    nolvdsp::ReverbUnit unit;
    nolvdsp::ReverbUnit::Settings s;
    s.on = (float) state.range (0);
    if (state.range (0) != 0)
    {
        s.amount = 0.5f;
        s.preDelay = 0.03f;
        s.cuts.lowCut = 150.0f;
        s.cuts.highCut = 9000.0f;
        s.cuts.bassMono = 200.0f;
    }
    unit.prepare (kRate, s);
    unit.take (s);
    runUnit (state, unit);
}

void BM_Unit_Compressor (benchmark::State& state)
{
    nolvdsp::CompressorUnit unit;
    nolvdsp::CompressorUnit::Settings s;
    s.on = (float) state.range (0);
    if (state.range (0) != 0)
    {
        s.threshold = -24.0f;
        s.ratio = 6.0f;
        s.makeup = 6.0f;
    }
    unit.prepare (kRate, s);
    unit.take (s);
    runUnit (state, unit);
}

// The EQ with every band on (1) or every band off (0), at the defaults' frequencies and modes.
void BM_Unit_Eq8 (benchmark::State& state)
{
    Eq8 eq;
    eq.prepare (kRate);
    const float freqs[8] = { 80, 200, 500, 1000, 2000, 4000, 8000, 16000 };
    const int modes[8] = { 4, 0, 0, 0, 0, 0, 0, 3 };
    for (int b = 0; b < 8; ++b)
        eq.updateBand (b, freqs[b], (b % 2 == 0) ? 4.0f : -3.0f, 0.7f, modes[b], state.range (0) != 0);

    unitBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        // As the render block runs it: the block path while nothing ramps.
        float* l = buffer.getWritePointer (0);
        float* r = buffer.getWritePointer (1);
        if (eq.resting())
            eq.processBlock (l, r, kBlock);
        else
            for (int i = 0; i < kBlock; ++i)
                eq.process (l[i], r[i]);
    });
}

// The voice's own stages on the left channel of the test signal: the ladder (24 dB, resonant,
// body on, the cutoff resting as under a held note), the saturator (TUBE, driven), the halo bank.
void BM_Unit_Ladder (benchmark::State& state)
{
    LadderFilter ladder;
    ladder.prepare (kRate);
    const float ceiling = (float) std::min (0.42 * kRate, 20000.0);
    unitBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        float* l = buffer.getWritePointer (0);
        for (int i = 0; i < kBlock; ++i)
        {
            ladder.setCoefficients (1.0f, 1.0f, 16.0f, 900.0f, ceiling);
            l[i] = ladder.process (l[i]);
        }
    });
}

void BM_Unit_Saturator (benchmark::State& state)
{
    Saturator sat;
    sat.prepare (kRate);
    sat.buildTable (Saturator::tube, 1.0f + 59.0f * 0.85f);
    unitBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        float* l = buffer.getWritePointer (0);
        float dry = 0.0f;
        for (int i = 0; i < kBlock; ++i)
            l[i] = sat.process (l[i], dry);
    });
}

void BM_Unit_HaloBank (benchmark::State& state)
{
    HaloResonator bank;
    bank.prepare (kRate);
    unitBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        float* l = buffer.getWritePointer (0);
        float* r = buffer.getWritePointer (1);
        for (int i = 0; i < kBlock; ++i)
            bank.process (l[i], 65.4f, false, 0.5f, 0.5f, 0.6f, l[i], r[i]);
    });
}

void BM_Unit_OutputStage (benchmark::State& state)
{
    OutputStage out;
    out.prepare (kRate);
    unitBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        out.process (buffer.getWritePointer (0), buffer.getWritePointer (1), kBlock);
    });
}

// With --benchmark_repetitions, the fastest repetition besides mean, median and spread: on a
// machine shared with other work, time taken away by others only ever adds.
double fastest (const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::min_element (v.begin(), v.end());
}

benchmark::internal::Benchmark* configure (benchmark::internal::Benchmark* b)
{
    return b->Unit (benchmark::kMicrosecond)->ComputeStatistics ("min", fastest);
}

void registerBenchmarks()
{
    auto block = [] (const char* name, Patch patch)
    {
        configure (benchmark::RegisterBenchmark (name, [patch] (benchmark::State& s) { renderBlocks (s, patch); }));
    };

    block ("BM_ProcessBlock_Init", nullptr);
    block ("BM_ProcessBlock_Heavy", heavy);

    auto variant = [] (const char* name, Patch patch, int blockSize, bool held)
    {
        configure (benchmark::RegisterBenchmark (name, [=] (benchmark::State& s) { renderBlocks (s, patch, blockSize, held); }));
    };
    variant ("BM_ProcessBlock_Init_Block64", nullptr, 64, true);
    variant ("BM_ProcessBlock_Heavy_Block64", heavy, 64, true);
    variant ("BM_ProcessBlock_Init_Phrase", nullptr, kBlock, false);
    variant ("BM_ProcessBlock_Heavy_Phrase", heavy, kBlock, false);
    variant ("BM_ProcessBlock_Init_Phrase_Block64", nullptr, 64, false);
    configure (benchmark::RegisterBenchmark ("BM_FirstBlockAfterWaking_Init_Block64",
                                             [] (benchmark::State& s) { firstBlockAfterWaking (s, nullptr, 64); })
                   ->Iterations (300));

    // What a block costs beyond its samples: hosts split blocks at automation points and run
    // 16 to 32 samples for live playing. Compare per_sample across the sizes.
    for (const auto& [name, patch] : { std::pair<const char*, Patch> { "BM_BlockSize_Init", nullptr },
                                       std::pair<const char*, Patch> { "BM_BlockSize_Heavy", heavy } })
    {
        auto* b = benchmark::RegisterBenchmark (name, [patch = patch] (benchmark::State& s)
                                                { renderBlocks (s, patch, (int) s.range (0), true); });
        configure (b->ArgName ("n")->Arg (1)->Arg (7)->Arg (16)->Arg (64)->Arg (512));
    }

    block ("BM_ProcessBlock_Stage/00_Voice", voiceOnly);
    block ("BM_ProcessBlock_Stage/01_Unison8", onTop ({ voiceOnly, unison }));
    block ("BM_ProcessBlock_Stage/02_Ladder24Res", onTop ({ voiceOnly, unison, ladder }));
    block ("BM_ProcessBlock_Stage/03_Saturator", onTop ({ voiceOnly, unison, ladder, saturator }));
    block ("BM_ProcessBlock_Stage/04_Halo", voiceStages);
    block ("BM_ProcessBlock_Stage/05_Delay", onTop ({ voiceStages, delay }));
    block ("BM_ProcessBlock_Stage/06_Chorus", onTop ({ voiceStages, chorus }));
    block ("BM_ProcessBlock_Stage/07_Distortion", onTop ({ voiceStages, distortion }));
    block ("BM_ProcessBlock_Stage/08_Reverb", onTop ({ voiceStages, reverb }));
    block ("BM_ProcessBlock_Stage/09_Compressor", onTop ({ voiceStages, compressor }));
    block ("BM_ProcessBlock_Stage/10_Eq8", onTop ({ voiceStages, eq8 }));
    block ("BM_ProcessBlock_Stage/11_Full", heavy);

    const std::pair<const char*, void (*) (benchmark::State&)> units[] = {
        { "BM_Unit_Delay", BM_Unit_Delay },           { "BM_Unit_Chorus", BM_Unit_Chorus },
        { "BM_Unit_Distortion", BM_Unit_Distortion }, { "BM_Unit_Reverb", BM_Unit_Reverb },
        { "BM_Unit_Compressor", BM_Unit_Compressor }, { "BM_Unit_Eq8", BM_Unit_Eq8 },
    };
    for (const auto& [name, fn] : units)
        configure (benchmark::RegisterBenchmark (name, fn)->ArgName ("on")->Arg (0)->Arg (1));
    configure (benchmark::RegisterBenchmark ("BM_Unit_Ladder", BM_Unit_Ladder));
    configure (benchmark::RegisterBenchmark ("BM_Unit_Saturator", BM_Unit_Saturator));
    configure (benchmark::RegisterBenchmark ("BM_Unit_HaloBank", BM_Unit_HaloBank));
    configure (benchmark::RegisterBenchmark ("BM_Unit_OutputStage", BM_Unit_OutputStage));
}
} // namespace

int main (int argc, char** argv)
{
    // The processor scans the user preset folder on construction: keep it away from the real one.
    juce::TemporaryFile dataDir;
    dataDir.getFile().createDirectory();
    nolvplatform::setApplicationDataDirectoryOverride (dataDir.getFile());

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        // The render thread runs with denormals flushed (the block frame sets it); the unit cases
        // call the units directly, so they set it here for the whole run.
        juce::ScopedNoDenormals noDenormals;
        registerBenchmarks();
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
