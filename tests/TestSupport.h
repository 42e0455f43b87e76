#pragma once
// Shared helpers for tests that drive the processor like a host: a fake play head, a small host
// harness (prepare, set parameters by ID, render with MIDI), MIDI builders and listening helpers
// (pitch by zero crossings or FFT, level, harmonic magnitude).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "processor/PluginProcessor.h"
#include "tests/LayoutDefaults.h"

namespace nolvtest
{
//==============================================================================
// A host transport under the test's control. The harness advances ppq and time by each block it
// renders while `playing` is set.
class FakePlayHead final : public juce::AudioPlayHead
{
public:
    bool hasPosition = true;
    bool playing = false;
    double bpm = 120.0;
    bool reportBpm = true;
    double ppq = 0.0;
    bool reportPpq = true;
    bool reportBarStart = true;
    int numerator = 4, denominator = 4;
    bool looping = false;
    double loopStart = 0.0, loopEnd = 0.0;
    int64_t timeInSamples = 0;

    double barLength() const { return numerator > 0 && denominator > 0 ? numerator * 4.0 / denominator : 4.0; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        info.setIsPlaying (playing);
        if (reportBpm)
            info.setBpm (bpm);
        if (reportPpq)
            info.setPpqPosition (ppq);
        if (reportBarStart)
            info.setPpqPositionOfLastBarStart (std::floor (ppq / barLength()) * barLength());
        info.setTimeSignature (TimeSignature { numerator, denominator });
        info.setTimeInSamples (timeInSamples);
        info.setIsLooping (looping);
        if (looping)
            info.setLoopPoints (LoopPoints { loopStart, loopEnd });
        return info;
    }

    void advance (int numSamples, double sampleRate)
    {
        if (! playing)
            return;
        timeInSamples += numSamples;
        ppq += numSamples / sampleRate * bpm / 60.0;
        if (looping && loopEnd > loopStart && ppq >= loopEnd)
            ppq = loopStart + std::fmod (ppq - loopStart, loopEnd - loopStart);
    }
};

//==============================================================================
// MIDI builders: events at a sample offset of the render call they are passed to.
inline void noteOn (juce::MidiBuffer& m, int sample, int note, int velocity = 100, int channel = 1)
{
    m.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity), sample);
}

inline void noteOff (juce::MidiBuffer& m, int sample, int note, int channel = 1)
{
    m.addEvent (juce::MidiMessage::noteOff (channel, note), sample);
}

inline void controller (juce::MidiBuffer& m, int sample, int cc, int value, int channel = 1)
{
    m.addEvent (juce::MidiMessage::controllerEvent (channel, cc, value), sample);
}

inline void pitchWheel (juce::MidiBuffer& m, int sample, int value14bit, int channel = 1)
{
    m.addEvent (juce::MidiMessage::pitchWheel (channel, value14bit), sample);
}

// Raw bytes, for malformed messages a host might still pass on.
inline void rawEvent (juce::MidiBuffer& m, int sample, std::initializer_list<juce::uint8> bytes)
{
    std::vector<juce::uint8> data (bytes);
    m.addEvent (data.data(), (int) data.size(), sample);
}

//==============================================================================
// The host harness.
class Host
{
public:
    explicit Host (double sampleRateIn = 48000.0, int blockSizeIn = 512, bool withPlayHead = true)
        : sampleRate (sampleRateIn), blockSize (blockSizeIn)
    {
        proc = std::make_unique<nolvprocessor::NolvBassSynthAudioProcessor>();
        toLayoutDefaults (*proc);
        if (withPlayHead)
            proc->setPlayHead (&playHead);
        prepare();
    }

    ~Host()
    {
        if (proc != nullptr)
            proc->setPlayHead (nullptr);
    }

    void prepare() { proc->prepareToPlay (sampleRate, blockSize); }

    nolvprocessor::NolvBassSynthAudioProcessor& p() { return *proc; }

    // Sets a parameter to a plain value, as a host or the editor would.
    void set (const juce::String& id, float plainValue)
    {
        auto* param = proc->apvts().getParameter (id);
        ASSERT_NE (param, nullptr) << "no parameter " << id;
        param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    }

    float get (const juce::String& id) const
    {
        auto* v = proc->apvts().getRawParameterValue (id);
        return v != nullptr ? v->load() : std::nanf ("");
    }

    // Effect units and halo off, so that the output is the voice alone.
    void quiet()
    {
        for (auto* id : { "delayOn", "chorusOn", "distOn", "reverbOn", "compOn", "haloOn" })
            set (id, 0.0f);
        set ("haloAmount", 0.0f);
    }

    // A clean, steady tone for pitch measurements: both oscillators the given wave, no detune,
    // no sub, no noise, filter wide open without envelope, saturator dry, a moderate level.
    void cleanTone (int wave = 3)
    {
        quiet();
        set ("osc1Wave", (float) wave);
        set ("osc2Wave", (float) wave);
        set ("detune1", 0.0f);
        set ("detune", 0.0f);
        set ("subOn", 0.0f);
        set ("noise", 0.0f);
        set ("cutoff", 18000.0f);
        set ("filterEnvAmt", 0.0f);
        set ("resonance", 0.707f);
        set ("satMix", 0.0f);
        set ("unisonVoices", 1.0f);
        set ("lfoDepth", 0.0f);
        // Low enough for the filter's and the output clipper's soft saturation to stay negligible.
        set ("level1", 0.2f);
        set ("level2", 0.2f);
    }

    // Renders numSamples in host-sized blocks; midi events are at offsets from the start of this
    // call. Output is appended to left/right. beforeBlock (given the block's offset in this call)
    // runs right before each processBlock, as the editor's thread would between two blocks.
    void render (int numSamples, const juce::MidiBuffer& midi = {},
                 const std::function<void (int blockStart)>& beforeBlock = {})
    {
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer blockMidi;
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int n = juce::jmin (blockSize, numSamples - start);
            buffer.setSize (numChannels, n, false, false, true);
            blockMidi.clear();
            for (const auto meta : midi)
                if (meta.samplePosition >= start && meta.samplePosition < start + n)
                    blockMidi.addEvent (meta.data, meta.numBytes, meta.samplePosition - start);

            if (beforeBlock)
                beforeBlock (start);
            processOne (buffer, blockMidi);

            for (int i = 0; i < n; ++i)
            {
                left.push_back (buffer.getSample (0, i));
                right.push_back (numChannels > 1 ? buffer.getSample (1, i) : 0.0f);
            }
            playHead.advance (n, sampleRate);
        }
    }

    // One processBlock, exactly as the host calls it (hook for allocation counting).
    std::function<void (juce::AudioBuffer<float>&, juce::MidiBuffer&)> blockCall;

    void processOne (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        if (blockCall)
            blockCall (buffer, midi);
        else
            proc->processBlock (buffer, midi);
    }

    void renderSeconds (double seconds, const juce::MidiBuffer& midi = {})
    {
        render ((int) std::lround (seconds * sampleRate), midi);
    }

    int samples (double seconds) const { return (int) std::lround (seconds * sampleRate); }
    size_t size() const { return left.size(); }
    void clearOutput() { left.clear(); right.clear(); }

    double sampleRate;
    int blockSize;
    int numChannels = 2;
    FakePlayHead playHead;
    std::unique_ptr<nolvprocessor::NolvBassSynthAudioProcessor> proc;
    std::vector<float> left, right;
};

//==============================================================================
// Listening helpers. Ranges are [from, to) in samples.

inline double rms (const std::vector<float>& x, size_t from, size_t to)
{
    to = std::min (to, x.size());
    if (from >= to)
        return 0.0;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (to - from));
}

inline double peak (const std::vector<float>& x, size_t from, size_t to)
{
    to = std::min (to, x.size());
    double m = 0.0;
    for (size_t i = from; i < to; ++i)
        m = std::max (m, (double) std::abs (x[i]));
    return m;
}

inline double toDb (double v) { return 20.0 * std::log10 (std::max (v, 1.0e-12)); }

inline bool allFinite (const std::vector<float>& x)
{
    for (float v : x)
        if (! std::isfinite (v))
            return false;
    return true;
}

// Frequency from rising zero crossings (linearly interpolated), after removing the mean. Best for
// tones with one rising crossing per period (sine, filtered saw).
inline double zeroCrossingFrequency (const std::vector<float>& x, size_t from, size_t to, double sampleRate)
{
    to = std::min (to, x.size());
    if (to <= from + 2)
        return 0.0;
    double mean = 0.0;
    for (size_t i = from; i < to; ++i)
        mean += x[i];
    mean /= (double) (to - from);

    double first = -1.0, last = -1.0;
    int count = 0;
    for (size_t i = from + 1; i < to; ++i)
    {
        const double a = x[i - 1] - mean, b = x[i] - mean;
        if (a < 0.0 && b >= 0.0)
        {
            const double t = (double) (i - 1) + a / (a - b);
            if (first < 0.0)
                first = t;
            last = t;
            ++count;
        }
    }
    if (count < 2)
        return 0.0;
    return (count - 1) / ((last - first) / sampleRate);
}

// The strongest frequency between fMin and fMax: Hann window, zero-padded FFT, parabolic
// interpolation of the log magnitude around the peak bin.
inline double fftPeakFrequency (const std::vector<float>& x, size_t from, size_t to, double sampleRate,
                                double fMin, double fMax)
{
    to = std::min (to, x.size());
    const size_t n = to > from ? to - from : 0;
    if (n < 16)
        return 0.0;
    int order = 1;
    while ((size_t) (1 << order) < n * 4)
        ++order;
    const int fftSize = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data ((size_t) fftSize * 2, 0.0f);
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) (n - 1));
        data[i] = (float) (x[from + i] * w);
    }
    fft.performFrequencyOnlyForwardTransform (data.data(), true);

    const double binHz = sampleRate / fftSize;
    const int lo = juce::jmax (1, (int) std::floor (fMin / binHz));
    const int hi = juce::jmin (fftSize / 2 - 2, (int) std::ceil (fMax / binHz));
    int best = lo;
    for (int k = lo; k <= hi; ++k)
        if (data[(size_t) k] > data[(size_t) best])
            best = k;
    const double a = std::log (data[(size_t) best - 1] + 1e-20);
    const double b = std::log (data[(size_t) best] + 1e-20);
    const double c = std::log (data[(size_t) best + 1] + 1e-20);
    const double denom = a - 2.0 * b + c;
    const double offset = std::abs (denom) > 1e-20 ? 0.5 * (a - c) / denom : 0.0;
    return (best + offset) * binHz;
}

// Magnitude of one frequency component (Goertzel over a Hann window), for comparing harmonics.
inline double harmonicMagnitude (const std::vector<float>& x, size_t from, size_t to, double sampleRate, double freq)
{
    to = std::min (to, x.size());
    const size_t n = to > from ? to - from : 0;
    if (n < 2)
        return 0.0;
    const double w = 2.0 * juce::MathConstants<double>::pi * freq / sampleRate;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double win = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) (n - 1));
        re += x[from + i] * win * std::cos (w * (double) i);
        im -= x[from + i] * win * std::sin (w * (double) i);
    }
    return 2.0 * std::sqrt (re * re + im * im) / (0.5 * (double) n);
}

//==============================================================================
// Heap allocations made by the calling thread while fn runs (operator new/delete and, with glibc,
// malloc/calloc/realloc are counted). Defined in AllocationTests.cpp, which replaces the global
// allocation functions for the whole test program; use it rather than replacing them again.
int64_t allocationsDuring (const std::function<void()>& fn);
// The bytes those allocations asked for (a realloc counts its new size). Not in the sanitizer
// builds, which leave the allocation functions to the sanitizer (NOLV_COUNTS_ALLOCATIONS is 0 there).
int64_t bytesAllocatedDuring (const std::function<void()>& fn);
} // namespace nolvtest
