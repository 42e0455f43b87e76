// preset-null: renders one phrase through every factory preset and compares the renders with a
// reference folder written earlier (by another build), so that a change meant to leave the sound
// alone can show it did.
//
//   preset-null --write DIR     renders every preset into DIR (a WAV file per preset and a
//                               manifest with the render settings)
//   preset-null --compare DIR   renders again with DIR's settings and compares
//
// The phrase is the one the peer benchmark plays: 124 BPM sixteenths around A1 with octave jumps,
// accents on the beat, a 60 % gate, under a playing 4/4 transport, followed by a silent tail.
//
// Two measures per preset:
//   null   RMS of the difference against RMS of the reference, both channels, in dB (more
//          negative is better). A render that passes nulls to kNullLimit or deeper.
//   bands  the largest difference, in dB, between the third-octave band levels (20 Hz .. 20 kHz)
//          of the two renders, over the bands within 60 dB of the loudest one. Where a feedback
//          path makes the null meaningless (a self-oscillating ladder drifts in phase from the
//          first rounding difference on), a render passes when this stays within kBandLimit.
// It prints the presets worst first and exits with 1 when any fails both measures.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/PlatformPaths.h"
#include "presets/FactoryPresets.h"
#include "processor/PluginProcessor.h"
#include "tools/FixedTempoPlayHead.h"
#include "tools/WorkerThreads.h"

namespace
{
constexpr double kBpm = 124.0;
constexpr double kNullLimit = -60.0;   // dB
constexpr double kBandLimit = 0.1;     // dB
constexpr double kBandFloor = 60.0;    // bands further below the loudest one are not compared

struct Settings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double phraseSeconds = 8.0;
    double tailSeconds = 2.0;
};

// The phrase: a note number per sixteenth (-1 rests), looped.
constexpr int kPattern[16] = { 33, -1, 45, 33, -1, 33, 43, -1, 33, -1, 45, 33, 40, -1, 31, 33 };

juce::AudioBuffer<float> render (int preset, const Settings& s)
{
    nolvprocessor::NolvBassSynthAudioProcessor proc;
    nolvrender::FixedTempoPlayHead playHead (kBpm, s.sampleRate);
    proc.setPlayHead (&playHead);
    proc.setRateAndBufferSizeDetails (s.sampleRate, s.blockSize);
    proc.prepareToPlay (s.sampleRate, s.blockSize);
    proc.selectPreset (preset);

    const double sixteenth = s.sampleRate * 60.0 / kBpm / 4.0;
    const auto phraseEnd = (int64_t) std::llround (s.phraseSeconds * s.sampleRate);
    const auto total = phraseEnd + (int64_t) std::llround (s.tailSeconds * s.sampleRate);

    juce::AudioBuffer<float> out (2, (int) total);
    juce::AudioBuffer<float> block (2, s.blockSize);
    juce::MidiBuffer midi;
    int64_t lastStep = -1;
    int sounding = -1;

    for (int64_t start = 0; start < total; start += s.blockSize)
    {
        const int n = (int) std::min ((int64_t) s.blockSize, total - start);
        block.setSize (2, n, false, false, true);
        block.clear();
        midi.clear();
        for (int i = 0; i < n; ++i)
        {
            const int64_t t = start + i;
            const auto step = (int64_t) ((double) t / sixteenth);
            const double within = (double) t - (double) step * sixteenth;
            if (t < phraseEnd && step != lastStep)
            {
                lastStep = step;
                if (sounding >= 0)
                    midi.addEvent (juce::MidiMessage::noteOff (1, sounding), i);
                sounding = kPattern[step % 16];
                if (sounding >= 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, sounding, (juce::uint8) (step % 4 == 0 ? 120 : 90)), i);
            }
            else if (sounding >= 0 && (t >= phraseEnd || within >= 0.6 * sixteenth))
            {
                midi.addEvent (juce::MidiMessage::noteOff (1, sounding), i);
                sounding = -1;
            }
        }
        playHead.samplePosition = start;
        proc.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, (int) start, block, ch, 0, n);
    }

    proc.releaseResources();
    proc.setPlayHead (nullptr);
    return out;
}

//==============================================================================
// Third-octave band levels from a Welch power spectrum (Hann window, half overlap).

void fft (std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * juce::MathConstants<double>::pi / (double) len;
        const std::complex<double> w (std::cos (angle), std::sin (angle));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> wk (1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

// Band powers in dB (both channels summed), for the centres 1 kHz x 2^(k/3), k = -17 .. 13.
std::vector<double> bandLevels (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    constexpr size_t kSize = 16384;
    std::vector<double> power (kSize / 2, 0.0), window (kSize);
    for (size_t i = 0; i < kSize; ++i)
        window[i] = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) kSize);

    std::vector<std::complex<double>> frame (kSize);
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const float* x = audio.getReadPointer (ch);
        for (size_t start = 0; start + kSize <= (size_t) audio.getNumSamples(); start += kSize / 2)
        {
            for (size_t i = 0; i < kSize; ++i)
                frame[i] = { (double) x[start + i] * window[i], 0.0 };
            fft (frame);
            for (size_t k = 0; k < kSize / 2; ++k)
                power[k] += std::norm (frame[k]);
        }
    }

    std::vector<double> levels;
    for (int k = -17; k <= 13; ++k)
    {
        const double centre = 1000.0 * std::exp2 (k / 3.0);
        const double lo = centre * std::exp2 (-1.0 / 6.0), hi = centre * std::exp2 (1.0 / 6.0);
        double sum = 0.0;
        for (size_t b = 1; b < kSize / 2; ++b)
        {
            const double f = (double) b * sampleRate / (double) kSize;
            if (f >= lo && f < hi)
                sum += power[b];
        }
        levels.push_back (10.0 * std::log10 (std::max (sum, 1.0e-30)));
    }
    return levels;
}

struct Comparison
{
    int index = 0;
    double nullDb = 0.0;        // RMS of the difference against RMS of the reference
    double bandDb = 0.0;        // largest third-octave band difference
    bool sameLength = true;
    bool finite = true;

    bool nulls() const { return sameLength && finite && nullDb <= kNullLimit; }
    bool bandsHold() const { return sameLength && finite && bandDb <= kBandLimit; }
};

Comparison compare (int index, const juce::AudioBuffer<float>& ref, const juce::AudioBuffer<float>& now, double sampleRate)
{
    Comparison c;
    c.index = index;
    if (ref.getNumSamples() != now.getNumSamples() || ref.getNumChannels() < 2)
    {
        c.sameLength = false;
        return c;
    }
    double diff = 0.0, sig = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < ref.getNumSamples(); ++i)
        {
            const double a = ref.getSample (ch, i), b = now.getSample (ch, i);
            if (! std::isfinite (b))
                c.finite = false;
            diff += (a - b) * (a - b);
            sig += a * a;
        }
    c.nullDb = diff <= 0.0 ? -400.0 : 10.0 * std::log10 (diff / std::max (sig, 1.0e-30));

    const auto a = bandLevels (ref, sampleRate), b = bandLevels (now, sampleRate);
    const double loudest = *std::max_element (a.begin(), a.end());
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k] >= loudest - kBandFloor)
            c.bandDb = std::max (c.bandDb, std::abs (a[k] - b[k]));
    return c;
}

//==============================================================================

juce::File fileFor (const juce::File& dir, int index)
{
    return dir.getChildFile (juce::String::formatted ("preset-%03d.wav", index));
}

// Through the careful writer: a reference file is replaced only once the new one is complete, so
// a full disk fails the run and leaves the reference that was there.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    nolvplatform::AtomicFileWriter out (file);
    if (! out.isOpen())
        return false;
    {
        auto stream = out.createStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 32, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release();   // the writer owns it, and finishes the header when it goes
        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return false;
    }
    return out.commit();
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr || reader->numChannels != 2)
        return false;
    audio.setSize (2, (int) reader->lengthInSamples);
    return reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
}

// Runs fn (index) for every preset in [from, to), spread over a few threads.
template <typename Fn>
void forPresets (int from, int to, int threads, Fn&& fn)
{
    std::atomic<int> next { from };
    nolvrender::runOnWorkers (threads, [&]
    {
        for (int i = next++; i < to; i = next++)
            fn (i);
    });
}

const char* kUsage =
    "usage: preset-null --write DIR | --compare DIR [options]\n"
    "  --write DIR      render every factory preset's phrase into DIR (WAV files and a manifest)\n"
    "  --compare DIR    render again with DIR's settings and compare with its files\n"
    "  --presets A-B    only presets A to B (default: all)\n"
    "  --seconds S      phrase length (default 8; a 2 s tail follows) - with --write only\n"
    "  --sr RATE        sample rate (default 48000) - with --write only\n"
    "  --block N        block size (default 512) - with --write only\n"
    "  --threads T      renders at once (default 4)\n"
    "  --worst N        rows printed by --compare (default all)\n";

int run (const juce::StringArray& args)
{
    bool writing = false;
    juce::File dir;
    Settings s;
    int threads = 4, worst = -1;
    const int count = (int) nolvpresets::makeFactoryPresets().size();
    int from = 0, to = count;

    for (int i = 1; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if ((a == "--write" || a == "--compare") && hasValue)
        {
            writing = a == "--write";
            dir = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        }
        else if (a == "--presets" && hasValue)
        {
            const auto v = args[++i];
            from = juce::jlimit (0, count, v.upToFirstOccurrenceOf ("-", false, false).getIntValue());
            to = juce::jlimit (from, count, (v.contains ("-") ? v.fromFirstOccurrenceOf ("-", false, false).getIntValue() : from) + 1);
        }
        else if (a == "--seconds" && hasValue)
            s.phraseSeconds = juce::jlimit (0.5, 600.0, args[++i].getDoubleValue());
        else if (a == "--sr" && hasValue)
            s.sampleRate = juce::jlimit (8000.0, 384000.0, args[++i].getDoubleValue());
        else if (a == "--block" && hasValue)
            s.blockSize = juce::jlimit (1, 8192, args[++i].getIntValue());
        else if (a == "--threads" && hasValue)
            threads = juce::jlimit (1, 32, args[++i].getIntValue());
        else if (a == "--worst" && hasValue)
            worst = juce::jmax (1, args[++i].getIntValue());
        else
        {
            std::fprintf (stderr, "preset-null: unknown or incomplete option %s\n%s", a.toRawUTF8(), kUsage);
            return 2;
        }
    }
    if (dir == juce::File())
    {
        std::fprintf (stderr, "%s", kUsage);
        return 2;
    }

    const auto manifest = dir.getChildFile ("manifest.txt");
    if (writing)
    {
        if (! dir.createDirectory())
        {
            std::fprintf (stderr, "preset-null: cannot create %s\n", dir.getFullPathName().toRawUTF8());
            return 1;
        }
        std::atomic<bool> ok { true };
        forPresets (from, to, threads, [&] (int i)
        {
            if (! writeWav (fileFor (dir, i), render (i, s), s.sampleRate))
            {
                std::fprintf (stderr, "preset-null: writing %s failed\n", fileFor (dir, i).getFullPathName().toRawUTF8());
                ok = false;
            }
        });
        const auto settings = juce::String (s.sampleRate) + " " + juce::String (s.blockSize) + " "
                            + juce::String (s.phraseSeconds) + " " + juce::String (s.tailSeconds) + "\n";
        if (! nolvplatform::replaceFileAtomically (manifest, settings.toRawUTF8(), settings.getNumBytesAsUTF8()))
        {
            std::fprintf (stderr, "preset-null: writing %s failed\n", manifest.getFullPathName().toRawUTF8());
            ok = false;
        }
        std::printf ("wrote presets %d..%d to %s\n", from, to - 1, dir.getFullPathName().toRawUTF8());
        return ok ? 0 : 1;
    }

    juce::StringArray m;
    m.addTokens (manifest.loadFileAsString(), " \n", {});
    m.removeEmptyStrings();
    if (m.size() < 4)
    {
        std::fprintf (stderr, "preset-null: no manifest in %s (write the reference with --write)\n",
                      dir.getFullPathName().toRawUTF8());
        return 2;
    }
    s.sampleRate = m[0].getDoubleValue();
    s.blockSize = m[1].getIntValue();
    s.phraseSeconds = m[2].getDoubleValue();
    s.tailSeconds = m[3].getDoubleValue();

    const auto bank = nolvpresets::makeFactoryPresets();
    std::vector<Comparison> results ((size_t) (to - from));
    std::atomic<bool> missing { false };
    forPresets (from, to, threads, [&] (int i)
    {
        juce::AudioBuffer<float> ref;
        if (! readWav (fileFor (dir, i), ref))
        {
            missing = true;
            results[(size_t) (i - from)].index = i;
            results[(size_t) (i - from)].sameLength = false;
            return;
        }
        results[(size_t) (i - from)] = compare (i, ref, render (i, s), s.sampleRate);
    });

    std::sort (results.begin(), results.end(), [] (const Comparison& a, const Comparison& b)
    {
        if (a.sameLength != b.sameLength)
            return ! a.sameLength;
        return a.nullDb > b.nullDb;
    });

    int failures = 0;
    for (const auto& c : results)
        if (! c.nulls() && ! c.bandsHold())
            ++failures;

    std::printf ("# %zu presets, %.0f Hz, %d-sample blocks, %.1f s phrase + %.1f s tail; pass: null <= %.0f dB, "
                 "else third-octave bands within %.2f dB\n",
                 results.size(), s.sampleRate, s.blockSize, s.phraseSeconds, s.tailSeconds, kNullLimit, kBandLimit);
    std::printf ("# %-3s  %-20s %10s %10s  %s\n", "idx", "name", "null dB", "bands dB", "verdict");
    int printed = 0;
    for (const auto& c : results)
    {
        if (worst > 0 && printed++ >= worst)
            break;
        const char* verdict = ! c.sameLength ? "MISSING OR LENGTH DIFFERS"
                            : ! c.finite     ? "NON-FINITE"
                            : c.nulls()      ? "nulls"
                            : c.bandsHold()  ? "bands hold (no null)"
                                             : "FAIL";
        std::printf ("  %3d  %-20s %10.1f %10.3f  %s\n", c.index, bank[(size_t) c.index].name.toRawUTF8(), c.nullDb,
                     c.bandDb, verdict);
    }
    std::printf ("# %d of %zu fail\n", failures, results.size());
    return failures > 0 || missing ? 1 : 0;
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
        juce::StringArray args;
        for (int i = 0; i < argc; ++i)
            args.add (argv[i]);
        result = run (args);
    }
    dataDir.getFile().deleteRecursively();
    return result;
}
