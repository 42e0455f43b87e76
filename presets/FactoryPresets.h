#pragma once
#include <vector>

#include "presets/Preset.h"

// The factory preset bank: INIT and 105 named sounds in eight categories, in the fixed order that
// is also the host's program order and the index a saved project restores.
namespace nolvpresets
{
constexpr int kNumFactoryPresets = 106;
constexpr int kNumFactoryParams = 137;

// The parameters every named preset sets, in the order its values are listed. The other eighteen
// parameters of the layout (the oscillator mix and the arpeggiator from the record's base values,
// the rest at their defaults) are left to the loader. The bank's records carry these as typed ids;
// a name here that the layout does not have stops the build.
extern const char* const kFactoryParamOrder[kNumFactoryParams];

struct FactoryRow
{
    const char* name;
    const char* category;
    float trim;                        // linear output gain that levels the preset with the bank
    bool hasValues;                    // false only for INIT, which loads base values and defaults
    float values[kNumFactoryParams];   // plain values, one per kFactoryParamOrder entry
};

extern const FactoryRow kFactoryPresets[kNumFactoryPresets];

// The bank as preset records, in bank order: each named preset's values as overrides.
std::vector<Preset> makeFactoryPresets();
} // namespace nolvpresets
