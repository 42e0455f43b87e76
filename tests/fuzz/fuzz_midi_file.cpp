// libFuzzer target: a standard MIDI file as nolv-render reads it.
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    nolvfuzz::initialiseFuzzProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    return fuzzMidiFile (data, size);
}
