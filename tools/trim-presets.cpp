// trim-presets: levels the factory presets against each other.
//
// Every factory preset plays the same two-bar bass phrase through the whole instrument (voice,
// halo, effects, EQ, output stage), as a host would play it. Its loudness is measured, and the
// output trim is searched that brings it to the loudness the reference presets reach with their
// fixed trims. Because the trim sits before the effects (a compressor or distortion answers to
// the level it gets), the search renders again with each trial trim instead of scaling once.
//
// The loudness measure is the plain RMS of the phrase and its tail over both channels (the default:
// of the two measures it is the one under which the four fully given presets come out closest to
// each other), or with --measure k the K-weighted, gated integrated loudness of ITU-R BS.1770 (the
// K pre-filter, 400 ms blocks every 100 ms, an absolute gate at -70 LUFS and a relative gate 10 LU
// below).
//
// The target is the mean loudness of the reference presets, whose settings and trims are both
// fixed. The other presets with fixed trims are not searched; their distance from the target is
// printed, as a check of their voicing.
//
// It prints a table, then the header line of every bank row with its derived trim, ready to
// replace the row headers in presets/FactoryPresets.cpp.
#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include "platform/PlatformPaths.h"
#include "presets/FactoryPresets.h"
#include "processor/PluginProcessor.h"
#include "tools/FixedTempoPlayHead.h"
#include "tools/WorkerThreads.h"

namespace
{
constexpr double kSampleRate = 48000.0;   // the K-weighting coefficients below are for this rate
constexpr int kBlockSize = 512;
constexpr double kBpm = 124.0;
constexpr double kTailSeconds = 1.0;

// The named presets' trims stay inside the range the bank's own extremes span.
constexpr float kMinTrim = 0.29853827f;
constexpr float kMaxTrim = 3.6843154f;

// Presets whose settings and trims are both fixed: they set the loudness the others are brought to.
const char* const kReferencePresets[] = { "INIT", "Sovereign Lead", "Hyperdrive Pop", "Detroit Acid" };

// Further presets whose trims are fixed while their settings are voiced to match them.
const char* const kFixedTrimPresets[] = { "Feral Acid",    "Silken Soft",    "Stadium Wide", "Riviera Tech",
                                          "Crown Roll",    "Velocity Hard",  "Bunker Minimal",
                                          "Spectrum Drive", "Slow Ember",    "Leaden Murk" };

// The phrase: start and length in sixteenths, MIDI pitch, velocity. Two bars around A1, with
// octave jumps, a few accents and one long low note; each note sounds for 85% of its step.
struct PhraseNote
{
    int start, length, pitch, velocity;
};

const PhraseNote kPhrase[] = {
    { 0, 2, 33, 110 },  { 2, 1, 33, 90 },   { 3, 1, 45, 100 },  { 4, 2, 33, 110 }, { 6, 2, 36, 95 },
    { 8, 1, 33, 110 },  { 9, 1, 33, 85 },   { 10, 2, 43, 100 }, { 12, 2, 31, 105 }, { 14, 2, 33, 95 },
    { 16, 2, 33, 110 }, { 18, 1, 45, 90 },  { 19, 1, 33, 100 }, { 20, 2, 38, 110 }, { 22, 2, 36, 95 },
    { 24, 4, 28, 115 }, { 28, 2, 31, 100 }, { 30, 2, 33, 95 },
};
constexpr int kPhraseSixteenths = 32;

enum class Measure { kWeighted, rms };

struct Biquad
{
    double b0, b1, b2, a1, a2;
    double z1 = 0.0, z2 = 0.0;

    double process (double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// K-weighted, gated integrated loudness of a stereo signal at 48 kHz, in LUFS.
double integratedLoudness (const juce::AudioBuffer<float>& audio)
{
    const int n = audio.getNumSamples();
    std::vector<double> power ((size_t) n, 0.0);

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        Biquad shelf { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
        Biquad highPass { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
        const float* x = audio.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
        {
            const double y = highPass.process (shelf.process ((double) x[i]));
            power[(size_t) i] += y * y;
        }
    }

    const int blockLength = (int) std::lround (0.4 * kSampleRate);
    const int hop = (int) std::lround (0.1 * kSampleRate);
    std::vector<double> blocks;
    for (int start = 0; start + blockLength <= n; start += hop)
    {
        double sum = 0.0;
        for (int i = start; i < start + blockLength; ++i)
            sum += power[(size_t) i];
        blocks.push_back (sum / blockLength);
    }

    auto loudnessOf = [] (double meanPower) { return -0.691 + 10.0 * std::log10 (std::max (meanPower, 1.0e-20)); };

    auto gatedMean = [&] (double gateLufs)
    {
        double sum = 0.0;
        int count = 0;
        for (double z : blocks)
            if (loudnessOf (z) > gateLufs)
            {
                sum += z;
                ++count;
            }
        return count > 0 ? sum / count : 0.0;
    };

    const double absoluteGated = gatedMean (-70.0);
    if (absoluteGated <= 0.0)
        return -200.0;
    return loudnessOf (gatedMean (loudnessOf (absoluteGated) - 10.0));
}

double rmsLoudness (const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const float* x = audio.getReadPointer (ch);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sum += (double) x[i] * x[i];
    }
    const double mean = sum / std::max (1, audio.getNumSamples() * audio.getNumChannels());
    return 10.0 * std::log10 (std::max (mean, 1.0e-20));
}

// Plays the phrase through a fresh instance with factory preset `index` and the given trim.
// Returns the loudness in dB (LUFS for the K-weighted measure), or NaN when the output went bad.
double measure (int index, float trim, Measure how)
{
    nolvprocessor::NolvBassSynthAudioProcessor proc;
    nolvrender::FixedTempoPlayHead playHead (kBpm, kSampleRate);
    proc.setPlayHead (&playHead);
    proc.setRateAndBufferSizeDetails (kSampleRate, kBlockSize);
    proc.prepareToPlay (kSampleRate, kBlockSize);
    proc.selectPreset (index);
    proc.shared().presetTrim.store (trim);

    const double samplesPerSixteenth = kSampleRate * 60.0 / kBpm / 4.0;
    struct Event
    {
        int64_t sample;
        juce::MidiMessage message;
    };
    std::vector<Event> events;
    for (const auto& note : kPhrase)
    {
        const auto on = (int64_t) std::llround (note.start * samplesPerSixteenth);
        const auto off = (int64_t) std::llround ((note.start + 0.85 * note.length) * samplesPerSixteenth);
        events.push_back ({ on, juce::MidiMessage::noteOn (1, note.pitch, (juce::uint8) note.velocity) });
        events.push_back ({ off, juce::MidiMessage::noteOff (1, note.pitch) });
    }
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.sample < b.sample; });

    const auto total = (int64_t) std::llround (kPhraseSixteenths * samplesPerSixteenth + kTailSeconds * kSampleRate);
    juce::AudioBuffer<float> output (2, (int) total);
    juce::AudioBuffer<float> block (2, kBlockSize);
    juce::MidiBuffer midi;
    size_t next = 0;

    for (int64_t start = 0; start < total; start += kBlockSize)
    {
        const int n = (int) std::min ((int64_t) kBlockSize, total - start);
        block.setSize (2, n, false, false, true);
        block.clear();
        midi.clear();
        while (next < events.size() && events[next].sample < start + n)
        {
            midi.addEvent (events[next].message, (int) std::max ((int64_t) 0, events[next].sample - start));
            ++next;
        }
        playHead.samplePosition = start;
        proc.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, (int) start, block, ch, 0, n);
    }

    proc.releaseResources();
    proc.setPlayHead (nullptr);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            if (! std::isfinite (output.getSample (ch, i)))
                return std::nan ("");

    return how == Measure::rms ? rmsLoudness (output) : integratedLoudness (output);
}

struct Result
{
    double untrimmed = 0.0;   // loudness with trim 1
    float trim = 1.0f;
    double reached = 0.0;     // loudness with the trim
    bool fixed = false;       // the trim is given, not searched
    bool reference = false;   // ... and the preset sets the target
    bool clamped = false;
};

// Searches the trim whose render reaches `target`: secant steps on log trim against loudness, the
// slope kept between 0.05 and 2 dB per dB so that a limiting chain still converges.
Result solveTrim (int index, double target, Measure how)
{
    Result r;
    r.untrimmed = measure (index, 1.0f, how);
    if (! std::isfinite (r.untrimmed))
    {
        r.reached = r.untrimmed;
        return r;   // printed as NaN: the preset itself needs looking at
    }
    const double lo = std::log2 ((double) kMinTrim), hi = std::log2 ((double) kMaxTrim);
    double x0 = 0.0, y0 = r.untrimmed;
    double x1 = (target - y0) / 20.0 * std::log2 (10.0);   // first guess: the level scales with the trim
    double bestX = 0.0, bestY = y0;                        // the measured trial closest to the target

    for (int iteration = 0; iteration < 10; ++iteration)
    {
        x1 = juce::jlimit (lo, hi, x1);
        if (iteration > 0 && x1 == x0)
            break;   // pinned at an end of the range: the preset itself needs revoicing
        const double y1 = measure (index, (float) std::exp2 (x1), how);
        if (std::abs (y1 - target) < std::abs (bestY - target))
        {
            bestX = x1;
            bestY = y1;
        }
        if (std::abs (y1 - target) < 0.02)
            break;
        double slope = (y1 - y0) / (x1 - x0) / (20.0 * std::log10 (2.0));   // dB of output per dB of trim
        if (! std::isfinite (slope))
            slope = 1.0;
        slope = juce::jlimit (0.05, 2.0, slope);
        const double next = x1 + (target - y1) / slope / (20.0 * std::log10 (2.0));
        x0 = x1;
        y0 = y1;
        x1 = next;
    }

    // Exactly inside the range: the round trip through the logarithm may land a step outside it.
    r.trim = juce::jlimit (kMinTrim, kMaxTrim, (float) std::exp2 (bestX));
    r.clamped = r.trim <= kMinTrim * 1.0001f || r.trim >= kMaxTrim * 0.9999f;
    r.reached = bestY;
    return r;
}

juce::String trimLiteral (float t)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.8g", (double) t);
    juce::String s (text);
    if (! s.containsAnyOf (".e"))
        s << ".0";
    return s + "f";
}

int run (Measure how)
{
    const auto bank = nolvpresets::makeFactoryPresets();
    const char* unit = how == Measure::rms ? "dB RMS" : "LUFS";

    // Presets with fixed trims are measured as they stand; the references' mean is the target.
    std::map<int, Result> results;
    double sum = 0.0, lo = 1.0e9, hi = -1.0e9;
    int references = 0, fixedCount = 0;
    auto measureFixed = [&] (const char* name, bool reference)
    {
        for (size_t i = 0; i < bank.size(); ++i)
            if (bank[i].name == name)
            {
                Result r;
                r.fixed = true;
                r.reference = reference;
                r.trim = bank[i].trim;
                r.untrimmed = measure ((int) i, 1.0f, how);
                r.reached = measure ((int) i, r.trim, how);
                results[(int) i] = r;
                ++fixedCount;
                if (reference)
                {
                    sum += r.reached;
                    lo = std::min (lo, r.reached);
                    hi = std::max (hi, r.reached);
                    ++references;
                }
            }
    };
    for (auto* name : kReferencePresets)
        measureFixed (name, true);
    for (auto* name : kFixedTrimPresets)
        measureFixed (name, false);

    if (references != (int) std::size (kReferencePresets)
        || fixedCount != references + (int) std::size (kFixedTrimPresets) || ! std::isfinite (sum))
    {
        std::fprintf (stderr, "trim-presets: a preset with a fixed trim is missing or renders badly\n");
        return 1;
    }
    const double target = sum / references;

    for (int i = 0; i < (int) bank.size(); ++i)
        if (results.count (i) == 0)
            results[i] = solveTrim (i, target, how);

    std::printf ("# Loudness measure: %s of a two-bar phrase at %.0f BPM plus %.1f s of tail, %.0f Hz.\n",
                 how == Measure::rms ? "RMS" : "K-weighted gated integrated loudness (ITU-R BS.1770)", kBpm,
                 kTailSeconds, kSampleRate);
    std::printf ("# Target %.2f %s: the mean of %d reference presets with their fixed trims (they span %.2f to %.2f).\n",
                 target, unit, references, lo, hi);
    std::printf ("#\n# %-3s  %-18s %-14s %12s  %-12s %12s  %s\n", "idx", "name", "category", "at trim 1", "trim",
                 "reached", "note");
    for (const auto& [i, r] : results)
    {
        const auto& p = bank[(size_t) i];
        juce::String note;
        if (r.reference)
            note = "reference, fixed trim";
        else if (r.fixed)
            note = "fixed trim, " + juce::String (r.reached - target, 2) + " dB from the target";
        else if (r.clamped)
            note = "CLAMPED to the bank's trim range";
        std::printf ("  %3d  %-18s %-14s %12.2f  %-12s %12.2f  %s\n", i, p.name.toRawUTF8(), p.category.toRawUTF8(),
                     r.untrimmed, trimLiteral (r.trim).toRawUTF8(), r.reached, note.toRawUTF8());
    }

    std::printf ("\n# Row headers with the derived trims:\n");
    for (const auto& [i, r] : results)
    {
        const auto& p = bank[(size_t) i];
        std::printf ("    { \"%s\", \"%s\", %s, %s, {%s\n", p.name.toRawUTF8(), p.category.toRawUTF8(),
                     trimLiteral (r.trim).toRawUTF8(), p.overrides.empty() ? "false" : "true",
                     p.overrides.empty() ? "} }," : "");
    }
    return 0;
}

// --check: every preset at the trim the bank gives it, against the same target. Prints the
// spread and fails when a preset whose trim was derived sits more than 3 dB from the target.
int check (Measure how)
{
    const auto bank = nolvpresets::makeFactoryPresets();
    const int n = (int) bank.size();
    std::vector<double> level ((size_t) n, 0.0);

    // Each render has its own processor: spread them over the cores.
    std::atomic<int> next { 0 };
    const int threads = (int) juce::jlimit (1u, 16u, std::thread::hardware_concurrency());
    nolvrender::runOnWorkers (threads, [&]
    {
        for (int i = next++; i < n; i = next++)
            level[(size_t) i] = measure (i, bank[(size_t) i].trim, how);
    });

    auto isNamed = [&] (int i, const auto& names)
    {
        for (auto* name : names)
            if (bank[(size_t) i].name == name)
                return true;
        return false;
    };

    double sum = 0.0;
    int references = 0;
    for (int i = 0; i < n; ++i)
        if (isNamed (i, kReferencePresets))
        {
            sum += level[(size_t) i];
            ++references;
        }
    const double target = sum / juce::jmax (1, references);

    int failures = 0;
    double lo = 1.0e9, hi = -1.0e9;
    std::printf ("# %-3s  %-18s %10s %8s\n", "idx", "name", "level", "off by");
    for (int i = 0; i < n; ++i)
    {
        const double off = level[(size_t) i] - target;
        const bool derived = ! isNamed (i, kReferencePresets) && ! isNamed (i, kFixedTrimPresets);
        const bool bad = ! std::isfinite (off) || (derived && std::abs (off) > 3.0);
        failures += bad ? 1 : 0;
        if (std::isfinite (off))
        {
            lo = std::min (lo, off);
            hi = std::max (hi, off);
        }
        std::printf ("  %3d  %-18s %10.2f %+8.2f%s%s\n", i, bank[(size_t) i].name.toRawUTF8(), level[(size_t) i], off,
                     derived ? "" : "  (fixed trim)", bad ? "  OUTSIDE 3 dB" : "");
    }
    std::printf ("# Target %.2f dB; all %d presets lie from %+.2f to %+.2f dB of it; %d outside.\n", target, n, lo, hi,
                 failures);
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    Measure how = Measure::rms;
    bool checkOnly = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        if (a == "--check")
            checkOnly = true;
        else if (a == "--measure" && i + 1 < argc && juce::String (argv[i + 1]) == "rms")
            how = Measure::rms, ++i;
        else if (a == "--measure" && i + 1 < argc && juce::String (argv[i + 1]) == "k")
            how = Measure::kWeighted, ++i;
        else
        {
            std::fprintf (stderr, "usage: trim-presets [--check] [--measure rms|k]   (rms, the default; k: K-weighted loudness;\n       --check: measure every preset at its bank trim and fail beyond 3 dB)\n");
            return 2;
        }
    }

    try
    {
        juce::ScopedJuceInitialiser_GUI juce;

        // Instances list user presets at construction: keep them away from the real user folder.
        juce::TemporaryFile scratch;
        scratch.getFile().createDirectory();
        nolvplatform::setApplicationDataDirectoryOverride (scratch.getFile());
        const int rc = checkOnly ? check (how) : run (how);
        nolvplatform::setApplicationDataDirectoryOverride ({});
        scratch.getFile().deleteRecursively();
        return rc;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "trim-presets: %s\n", e.what());
    }
    catch (...)
    {
        std::fprintf (stderr, "trim-presets: failed\n");
    }
    return 1;
}
