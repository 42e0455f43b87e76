// The built LV2 plug-in driven through its C interface by a host that sends a time:Position only
// when its transport changes, as the common LV2 hosts do: the position at the start, then runs
// without one until the transport stops. Compared with a host that sends one in every run, in 4/4
// and in a metre of 7.5 eighths (LV2 counts beats in a bar as a float). And reports no host
// should send, which must leave the plug-in playing.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr double kBpm = 120.0;                            // a quarter is 24000 samples, a bar 96000
constexpr double kSamplesPerQuarter = 60.0 / kBpm * kRate;

// The plug-in's ports, in the order its description gives them.
enum Port : uint32_t { outLeft = 0, outRight, atomIn, atomOut, latency, freeWheeling, enabled };

class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto [it, added] = ids.emplace (uri, (LV2_URID) ids.size() + 1);
        return it->second;
    }

    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); } };

private:
    std::map<std::string, LV2_URID> ids;
};

// What a host puts in a time:Position: the bar and the beat in it as a float, and the metre (a
// float count of beats and a beat unit), no time:beat, as the common hosts send it.
struct Report
{
    int64_t frame = 0;
    float speed = 0.0f;
    int64_t bar = 0;
    float barBeat = 0.0f;
    float beatsPerBar = 4.0f;
    int32_t beatUnit = 4;
};

// Where the host's transport is at the start of a run.
struct Transport
{
    bool rolling = false;
    int64_t frame = 0;
    double quarters = 0.0;   // from bar 0 beat 0
    float beatsPerBar = 4.0f;
    int32_t beatUnit = 4;

    void advance (int n)
    {
        if (! rolling)
            return;
        frame += n;
        quarters += n / kSamplesPerQuarter;
    }

    Report report() const
    {
        const double quartersPerBeat = 4.0 / beatUnit, barLength = beatsPerBar * quartersPerBeat;
        const auto bar = (int64_t) std::floor (quarters / barLength);
        return { frame, rolling ? 1.0f : 0.0f, bar, (float) ((quarters - (double) bar * barLength) / quartersPerBeat),
                 beatsPerBar, beatUnit };
    }
};

// One instance of the built plug-in, run as a plain LV2 host runs it.
class Lv2Host
{
public:
    Lv2Host (const LV2_Descriptor& d, int maxBlock) : descriptor (d), left ((size_t) maxBlock), right ((size_t) maxBlock)
    {
        const int32_t blockLength = maxBlock;
        options = { { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                      urids.map (LV2_ATOM__Int), &blockLength },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, options.data() };
        const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* features[] { &mapFeature, &optionsFeature, &bounded, nullptr };

        handle = descriptor.instantiate (&descriptor, kRate, NOLV_LV2_DIR "/Nolv Bass Synth.lv2/", features);
        if (handle == nullptr)
            return;

        lv2_atom_forge_init (&forge, &urids.feature);
        descriptor.connect_port (handle, outLeft, left.data());
        descriptor.connect_port (handle, outRight, right.data());
        descriptor.connect_port (handle, atomIn, input.data());
        descriptor.connect_port (handle, atomOut, output.data());
        descriptor.connect_port (handle, latency, &latencyValue);
        descriptor.connect_port (handle, freeWheeling, &freeWheelingValue);
        descriptor.connect_port (handle, enabled, &enabledValue);
        descriptor.activate (handle);
    }

    ~Lv2Host()
    {
        if (handle != nullptr)
        {
            descriptor.deactivate (handle);
            descriptor.cleanup (handle);
        }
    }

    bool valid() const { return handle != nullptr; }

    // One run of n samples; with the transport's position when `report` is set, and a parameter
    // change when `parameter` names one. The output is appended to `rendered` (left channel).
    void run (int n, const Transport& transport, bool report, const char* parameter = nullptr, float value = 0.0f)
    {
        const auto position = transport.report();
        run (n, report ? &position : nullptr, parameter, value);
    }

    void run (int n, const Report* report, const char* parameter = nullptr, float value = 0.0f)
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), input.size() * sizeof (uint64_t));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        if (parameter != nullptr)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids.map ((std::string (NOLV_LV2_URI) + ":" + parameter).c_str()));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }

        if (report != nullptr)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_TIME__Position));
            lv2_atom_forge_key (&forge, urids.map (LV2_TIME__frame));
            lv2_atom_forge_long (&forge, report->frame);
            lv2_atom_forge_key (&forge, urids.map (LV2_TIME__speed));
            lv2_atom_forge_float (&forge, report->speed);
            lv2_atom_forge_key (&forge, urids.map (LV2_TIME__barBeat));
            lv2_atom_forge_float (&forge, report->barBeat);
            lv2_atom_forge_key (&forge, urids.map (LV2_TIME__bar));
            lv2_atom_forge_long (&forge, report->bar);
            lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatUnit));
            lv2_atom_forge_int (&forge, report->beatUnit);
            lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatsPerBar));
            lv2_atom_forge_float (&forge, report->beatsPerBar);
            lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatsPerMinute));
            lv2_atom_forge_float (&forge, (float) kBpm);
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);

        // The output sequence's size is its capacity until the plug-in writes it.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
        out->atom.size = (uint32_t) (output.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
        out->atom.type = urids.map (LV2_ATOM__Chunk);

        descriptor.run (handle, (uint32_t) n);
        rendered.insert (rendered.end(), left.begin(), left.begin() + n);
    }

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

const LV2_Descriptor* builtDescriptor()
{
    static void* library = dlopen (NOLV_LV2_DIR "/Nolv Bass Synth.lv2/libNolv Bass Synth.so", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    auto* entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
    return entry != nullptr ? entry (0) : nullptr;
}

double rms (const std::vector<float>& x, size_t from, size_t to)
{
    to = std::min (to, x.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

struct Case
{
    int blockSize;
    double startQuarters;   // where the transport starts rolling
    float beatsPerBar = 4.0f;
    int32_t beatUnit = 4;
};

class Lv2Position : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (Lv2Position, TheClipPlaysBetweenReportsAsWithOneEveryRunAndStopsWithTheTransport)
{
    const auto* descriptor = builtDescriptor();
    ASSERT_NE (descriptor, nullptr) << dlerror();
    const auto c = GetParam();

    Lv2Host onChange (*descriptor, c.blockSize), everyRun (*descriptor, c.blockSize);
    ASSERT_TRUE (onChange.valid() && everyRun.valid());

    // Two bars and a half rolling with the clip on, then the transport stops and 1.5 s pass.
    const int rollingSamples = (int) (2.5 * 4.0 * kSamplesPerQuarter);
    const int stoppedSamples = (int) (1.5 * kRate);
    Transport transport { true, (int64_t) std::llround (c.startQuarters * kSamplesPerQuarter), c.startQuarters,
                          c.beatsPerBar, c.beatUnit };
    bool stopReported = false;
    for (int done = 0; done < rollingSamples + stoppedSamples; done += c.blockSize)
    {
        const bool first = done == 0;
        if (done >= rollingSamples && transport.rolling)
            transport.rolling = false;
        const bool changed = first || (! transport.rolling && ! stopReported);
        stopReported = stopReported || ! transport.rolling;

        onChange.run (c.blockSize, transport, changed, first ? "clipOn" : nullptr, 1.0f);
        everyRun.run (c.blockSize, transport, true, first ? "clipOn" : nullptr, 1.0f);
        transport.advance (c.blockSize);
    }

    // Each beat sounds: the clip's notes are the sixteenths after every beat.
    const auto beat = (size_t) kSamplesPerQuarter;
    for (size_t b = 0; b < 10; ++b)
        EXPECT_GT (rms (onChange.rendered, b * beat, (b + 1) * beat), 1.0e-2) << "beat " << b << " is silent";

    // On the same sixteenths as with a report every run: 10 ms windows of equal level.
    const size_t window = 480;
    double loudest = 0.0, worst = 0.0;
    for (size_t w = 0; w + window <= everyRun.rendered.size(); w += window)
    {
        const double a = rms (onChange.rendered, w, w + window), b = rms (everyRun.rendered, w, w + window);
        loudest = std::max (loudest, b);
        worst = std::max (worst, std::abs (a - b));
    }
    EXPECT_LT (worst, 0.02 * loudest) << "loudest window " << loudest;

    // A transport that starts mid-sixteenth on a note catches it at once; one that starts on a
    // beat starts with the rest there (beats counted from the bar's start).
    const double firstSixteenth = rms (onChange.rendered, 0, 2000);
    const double barLength = c.beatsPerBar * 4.0 / c.beatUnit;
    const bool onANote = std::fmod (c.startQuarters - std::floor (c.startQuarters / barLength) * barLength, 1.0) >= 0.25;
    if (onANote)
        EXPECT_GT (firstSixteenth, 1.0e-2);
    else
        EXPECT_LT (firstSixteenth, 1.0e-3);

    // Stopped: after a second only the echoes' tail is left, more than 30 dB below the playing
    // clip (the clip going on would keep its level).
    const auto end = onChange.rendered.size();
    EXPECT_LT (rms (onChange.rendered, end - (size_t) (kRate / 2), end),
               rms (onChange.rendered, 0, (size_t) rollingSamples) / 31.6);
}

INSTANTIATE_TEST_SUITE_P (Bundles, Lv2Position,
                          ::testing::Values (Case { 64, 0.0 }, Case { 512, 0.0 }, Case { 96, 0.0 }, Case { 64, 14.5 },
                                             Case { 64, 3.75, 7.5f, 8 }, Case { 512, 0.0, 7.5f, 8 }),
                          [] (const auto& info)
                          {
                              const auto& c = info.param;
                              return "Block" + std::to_string (c.blockSize)
                                     + (c.startQuarters == 14.5 ? "FromBar4Beat3AndAHalf" : c.startQuarters > 0.0 ? "FromBar2" : "FromTheStart")
                                     + (c.beatsPerBar == 4.0f ? "" : "InSevenAndAHalfEighths");
                          });

// Reports no host should send, each once while the transport rolls, then runs without news:
// nothing overflows (the sanitizer build stops at a float-to-integer cast or a signed sum that
// does), the output stays finite, and a sane report afterwards has the clip following the host
// again.
TEST (Lv2PositionReports, WildOnesLeaveTheOutputFiniteAndTheNextSaneOneIsFollowed)
{
    const auto* descriptor = builtDescriptor();
    ASSERT_NE (descriptor, nullptr) << dlerror();
    constexpr auto lastBar = std::numeric_limits<int64_t>::max();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    struct Wild { const char* what; Report report; };
    const Wild cases[] = {
        { "beats per bar beyond int", { 0, 1.0f, 0, 0.0f, 1.0e30f, 4 } },
        { "beats per bar NaN", { 0, 1.0f, 0, 0.0f, nan, 4 } },
        { "beats per bar infinite", { 0, 1.0f, 0, 0.0f, inf, 4 } },
        { "no beats per bar", { 0, 1.0f, 0, 0.0f, 0.0f, 4 } },
        { "negative beats per bar", { 0, 1.0f, 0, 0.0f, -7.5f, 8 } },
        { "no beat unit", { 0, 1.0f, 0, 0.0f, 4.0f, 0 } },
        { "negative beat unit", { 0, 1.0f, 0, 0.0f, 4.0f, -8 } },
        { "the last bar, far into it", { 0, 1.0f, lastBar, 1.0e5f, 7.5f, 8 } },
        { "the first bar there is", { 0, 1.0f, std::numeric_limits<int64_t>::min(), 0.5f, 4.0f, 4 } },
        { "beat in the bar NaN", { 0, 1.0f, 3, nan, 4.0f, 4 } },
        { "the last frame", { std::numeric_limits<int64_t>::max() - 100, 1.0f, 3, 0.5f, 4.0f, 4 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Lv2Host host (*descriptor, 256);
        ASSERT_TRUE (host.valid());
        host.run (256, &c.report, "clipOn", 1.0f);
        for (int i = 0; i < 40; ++i)
            host.run (256, nullptr);

        EXPECT_TRUE (std::all_of (host.rendered.begin(), host.rendered.end(), [] (float x) { return std::isfinite (x); }));

        // The host starts again from its first bar: the clip's second sixteenth sounds on time.
        host.rendered.clear();
        const Report sane = Transport { true, 0, 0.0 }.report();
        host.run (256, &sane);
        for (int i = 1; i < 47; ++i)
            host.run (256, nullptr);
        EXPECT_TRUE (std::all_of (host.rendered.begin(), host.rendered.end(), [] (float x) { return std::isfinite (x); }));
        EXPECT_GT (rms (host.rendered, 6000, 12000), 1.0e-2) << "the bar's second sixteenth";
    }
}
