#pragma once
// nolv-render's command line and its inputs: options, the usage text, and the MIDI file reader.
#include <juce_audio_basics/juce_audio_basics.h>

#include "tools/MidiFileReader.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace nolvrender
{
extern const char* const kUsage;

// The longest render: bounded so that a MIDI file or a list of notes cannot ask for more than a
// WAV file holds or than anyone renders offline.
inline constexpr double kMaxSeconds = 3600.0;
inline constexpr int64_t kMaxFrames = 200000000;
inline constexpr juce::int64 kMaxMidiFileBytes = 16 * 1024 * 1024;

struct NoteSpec
{
    int pitch = 60;
    int velocity = 100;
    double seconds = 0.5;
};

struct Options
{
    juce::File out;
    bool floatOut = false;
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::optional<double> seconds;
    double bpm = 120.0;
    std::vector<NoteSpec> notes;
    juce::File midiFile;
    std::vector<std::pair<juce::String, double>> sets;
    std::optional<int> preset;
    juce::File stateIn, stateOut;
};

// False with a message when an option is unknown, lacks its value or has a bad one.
bool parseOptions (const juce::StringArray& args, Options& o, juce::String& error);

// Reads a standard MIDI file of at most kMaxMidiFileBytes (tools/MidiFileReader.h says what is
// refused and what is skipped with a warning).
bool readMidiFile (const juce::File& file, MidiFileContents& contents, juce::String& error);
} // namespace nolvrender
