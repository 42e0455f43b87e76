#pragma once
// Fuzz entry points for every reader of outside input: the host's state blob, user preset files,
// clip text, MIDI-learn text, the typed text of each parameter and the render tool's MIDI files.
//
// Each function takes arbitrary bytes, feeds them to the reader and checks what must hold
// afterwards whatever the bytes were. The libFuzzer executables in this folder call them, and so
// does FuzzCorpusTests.cpp, which replays the committed corpora in the ordinary test run.
#include <cstddef>
#include <cstdint>

namespace nolvfuzz
{
// Called for every broken expectation with a short description. The default prints it and
// aborts, so that libFuzzer keeps the input; the corpus test reports a test failure instead.
using FailureHandler = void (*) (const char* what);
void setFailureHandler (FailureHandler handler);

// For the libFuzzer executables: the JUCE runtime, and user files redirected to a scratch folder.
void initialiseFuzzProcess();
} // namespace nolvfuzz

int fuzzStateBlob (const uint8_t* data, size_t size);      // setStateInformation
int fuzzUserPreset (const uint8_t* data, size_t size);     // a .nolvpreset file selected as a preset
int fuzzClipText (const uint8_t* data, size_t size);       // clip decode, both text forms
int fuzzMidiLearnText (const uint8_t* data, size_t size);  // MIDI-learn binding text
int fuzzParamText (const uint8_t* data, size_t size);      // getValueForText of every parameter
int fuzzMidiFile (const uint8_t* data, size_t size);       // nolv-render's standard MIDI file reader

// libFuzzer's entry points, defined once per fuzz executable (fuzz_<target>.cpp).
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
