#pragma once
// The built LV2 plug-in driven through its C interface, as a plain LV2 host drives it: every atom
// of a time:Position chosen by the test (the framework's LV2 host writes its own).
#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace nolvlv2
{
constexpr double kRate = 48000.0;
constexpr double kBpm = 120.0;                            // a quarter is 24000 samples, a bar of 4/4 96000
constexpr double kSamplesPerQuarter = 60.0 / kBpm * kRate;

class UridMap
{
public:
    LV2_URID map (const char* uri);

    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); } };

private:
    std::map<std::string, LV2_URID> ids;
};

// The numeric atom types a count can be sent as.
enum class Number { Long, Float, Double };

// What a host puts in a time:Position: the bar and the beat in it as a float, and the metre (a
// float count of beats and a beat unit), no time:beat, as the common hosts send it. A bar or a
// frame may go as another type of number than the Long hosts use: then its value is barValue or
// frameValue.
struct Report
{
    int64_t frame = 0;
    float speed = 0.0f;
    int64_t bar = 0;
    float barBeat = 0.0f;
    float beatsPerBar = 4.0f;
    int32_t beatUnit = 4;
    Number barType = Number::Long, frameType = Number::Long;
    double barValue = 0.0, frameValue = 0.0;
};

// The plug-in's LV2 entry, from the built bundle; null when it cannot be loaded.
const LV2_Descriptor* builtDescriptor();

// One instance of the built plug-in.
class Lv2Host
{
public:
    Lv2Host (const LV2_Descriptor&, int maxBlock);
    ~Lv2Host();

    bool valid() const { return handle != nullptr; }

    // One run of n samples, with a position report when `report` is set and a parameter change
    // when `parameter` names one. The output is appended to `rendered` (left channel).
    void run (int n, const Report* report, const char* parameter = nullptr, float value = 0.0f);

    // The plug-in's own state saved through the LV2 state interface, edited, and restored.
    bool editState (const std::function<void (juce::XmlElement&)>& edit);

    std::vector<float> rendered;

private:
    const LV2_Descriptor& descriptor;
    UridMap urids;
    std::vector<LV2_Options_Option> options;
    LV2_Handle handle = nullptr;
    LV2_Atom_Forge forge {};
    std::vector<float> left, right;
    std::vector<uint64_t> input = std::vector<uint64_t> (8192), output = std::vector<uint64_t> (8192);
    float latencyValue = 0.0f, freeWheelingValue = 0.0f, enabledValue = 1.0f;
};

double rms (const std::vector<float>& x, size_t from, size_t to);
} // namespace nolvlv2
