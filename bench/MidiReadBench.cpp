// What nolv-render pays to read a MIDI file and hand its events to the blocks, against the number
// of events: a note storm on one track, many tracks of one note each, and a tempo change beside
// every note. The file is built in memory; each iteration reads it (tools/MidiFileReader) and
// fills one MIDI buffer per 512-sample block at 48 kHz as the tool does (no audio is rendered).
// The framework's own reading (MidiFile, its note-off matching, its conversion to seconds and the
// tracks merged one by one, as the tool did before) is timed beside it up to 30,000 events: its
// cost grows with the square of the count.
#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

#include "tools/MidiBufferAppend.h"
#include "tools/MidiFileReader.h"

namespace
{
using Bytes = std::vector<uint8_t>;

void put32 (Bytes& b, uint32_t v) { for (int s = 24; s >= 0; s -= 8) b.push_back ((uint8_t) (v >> s)); }

Bytes fileOf (const std::vector<Bytes>& tracks, uint16_t division)
{
    Bytes b { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1 };
    b.push_back ((uint8_t) (tracks.size() >> 8));
    b.push_back ((uint8_t) tracks.size());
    b.push_back ((uint8_t) (division >> 8));
    b.push_back ((uint8_t) division);
    for (auto body : tracks)
    {
        body.insert (body.end(), { 0x00, 0xff, 0x2f, 0x00 });
        b.insert (b.end(), { 'M', 'T', 'r', 'k' });
        put32 (b, (uint32_t) body.size());
        b.insert (b.end(), body.begin(), body.end());
    }
    return b;
}

// n note-ons one tick apart (running status), none ended: the framework's note-off search runs
// to the end of the track from every one of them.
Bytes noteStorm (int n)
{
    Bytes body { 0x00, 0x90, 0x30, 0x64 };
    for (int i = 1; i < n; ++i)
        body.insert (body.end(), { 0x01, (uint8_t) (30 + i % 60), 0x64 });
    return fileOf ({ body }, 30000);
}

// n / 2 tracks, each one note (on and off) at the file's start.
Bytes manyTracks (int n)
{
    return fileOf (std::vector<Bytes> ((size_t) std::max (1, n / 2), Bytes { 0x00, 0x90, 0x30, 0x64, 0x60, 0x80, 0x30, 0x00 }), 96);
}

// n / 2 tempo changes one tick apart on one track, n / 2 note events on another.
Bytes tempoStorm (int n)
{
    Bytes tempos, notes;
    for (int i = 0; i < n / 2; ++i)
    {
        const uint32_t us = 500000 + (uint32_t) (i % 7) * 1000;
        tempos.insert (tempos.end(), { 0x01, 0xff, 0x51, 0x03, (uint8_t) (us >> 16), (uint8_t) (us >> 8), (uint8_t) us });
        notes.insert (notes.end(), { 0x01, 0x90, 0x30, (uint8_t) (i % 2 == 0 ? 0x64 : 0x00) });
    }
    return fileOf ({ tempos, notes }, 9600);
}

// The tool's scheduling: samples from seconds, one buffer per block, events appended in order.
size_t schedule (const nolvrender::MidiFileContents& contents)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    juce::MidiBuffer block;
    size_t handed = 0, next = 0;
    const int64_t total = (int64_t) std::llround ((contents.endSeconds + 1.0) * sampleRate);
    for (int64_t start = 0; start < total && next < contents.events.size(); start += blockSize)
    {
        block.clear();
        while (next < contents.events.size())
        {
            const auto& e = contents.events[next];
            const int64_t sample = (int64_t) std::llround (e.seconds * sampleRate);
            if (sample >= start + blockSize)
                break;
            nolvrender::appendInOrder (block, juce::MidiMessage (e.bytes.data(), e.size, e.seconds), (int) (sample - start));
            ++next;
            ++handed;
        }
        benchmark::DoNotOptimize (block.data.begin());
    }
    return handed;
}

template <Bytes (*makeFile) (int)>
void BM_ReadAndSchedule (benchmark::State& state)
{
    const int n = (int) state.range (0);
    const Bytes file = makeFile (n);
    for (auto _ : state)
    {
        nolvrender::MidiFileContents contents;
        juce::String error;
        if (! nolvrender::readStandardMidiFile (file.data(), file.size(), contents, error))
            state.SkipWithError (error.toRawUTF8());
        benchmark::DoNotOptimize (schedule (contents));
    }
    state.SetItemsProcessed (state.iterations() * n);
}

template <Bytes (*makeFile) (int)>
void BM_FrameworkRead (benchmark::State& state)
{
    const int n = (int) state.range (0);
    const Bytes file = makeFile (n);
    for (auto _ : state)
    {
        juce::MemoryInputStream in (file.data(), file.size(), false);
        juce::MidiFile mf;
        if (! mf.readFrom (in))
            state.SkipWithError ("the framework refused the file");
        mf.convertTimestampTicksToSeconds();
        juce::MidiMessageSequence merged;
        for (int t = 0; t < mf.getNumTracks(); ++t)
            merged.addSequence (*mf.getTrack (t), 0.0);
        benchmark::DoNotOptimize (merged.getNumEvents());
    }
    state.SetItemsProcessed (state.iterations() * n);
}

void eventCounts (benchmark::internal::Benchmark* b, int64_t largest)
{
    for (int64_t n : { 1000, 10000, 30000, 100000, 300000, 1000000 })
        if (n <= largest)
            b->Arg (n);
    b->Unit (benchmark::kMillisecond);
}

BENCHMARK_TEMPLATE (BM_ReadAndSchedule, noteStorm)->Apply ([] (auto* b) { eventCounts (b, 1000000); });
BENCHMARK_TEMPLATE (BM_ReadAndSchedule, manyTracks)->Apply ([] (auto* b) { eventCounts (b, 100000); b->Arg (131070); });   // 65,535 tracks at most
BENCHMARK_TEMPLATE (BM_ReadAndSchedule, tempoStorm)->Apply ([] (auto* b) { eventCounts (b, 1000000); });
BENCHMARK_TEMPLATE (BM_FrameworkRead, noteStorm)->Apply ([] (auto* b) { eventCounts (b, 30000); })->Iterations (1);
BENCHMARK_TEMPLATE (BM_FrameworkRead, manyTracks)->Apply ([] (auto* b) { eventCounts (b, 30000); })->Iterations (1);
BENCHMARK_TEMPLATE (BM_FrameworkRead, tempoStorm)->Apply ([] (auto* b) { eventCounts (b, 30000); })->Iterations (1);
} // namespace
