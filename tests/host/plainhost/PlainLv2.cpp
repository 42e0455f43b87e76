/*
 * Runs one LV2 instance at a time from a plug-in library and measures its peak output. The
 * constructor opens the library, takes its first descriptor and fills the feature structs.
 * createInstance hands those to the plug-in and connects its ports to buffers in Parts; play
 * rewrites the event buffers, runs each block and scans the audio. Parts sits on the heap, so the
 * addresses given to the plug-in stay valid for the host's life. Construction must have succeeded
 * before createInstance, which uses the descriptor unchecked.
 */
#include "PlainLv2.h"

#include "lv2/atom/atom.h"
#include "lv2/atom/util.h"
#include "lv2/buf-size/buf-size.h"
#include "lv2/core/lv2.h"
#include "lv2/midi/midi.h"
#include "lv2/options/options.h"
#include "lv2/urid/urid.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
constexpr uint32_t kBlock = 512;

// The ports as the bundle's description numbers them: the two audio outputs, then the event
// input and output, the latency report, free-wheeling and enabled.
enum Port : uint32_t { audioLeft, audioRight, eventsIn, eventsOut, latency, freeWheeling, enabled };

// Numbers URIs by their place in the list, from 1 because LV2 keeps 0 for no URID. The first URI
// mapped gets 1, the next new one 2, and asking for the first again gives 1. Entries are not
// removed, so numbers hold across instances.
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const std::lock_guard<std::mutex> hold (lock);
        const auto found = std::find (uris.begin(), uris.end(), uri);
        if (found != uris.end())
            return (LV2_URID) (found - uris.begin() + 1);
        uris.emplace_back (uri);
        return (LV2_URID) uris.size();
    }

    static LV2_URID callback (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); }

private:
    std::mutex lock;   // the plug-in may map from any of its threads
    std::vector<std::string> uris;
};

// An atom sequence in 64-bit words (the alignment atoms ask for).
struct Sequence
{
    std::vector<uint64_t> words = std::vector<uint64_t> (2048);
    auto* atom() { return reinterpret_cast<LV2_Atom_Sequence*> (words.data()); }
    // An atom's size leaves out its own header: 2048 words are 16384 bytes, less 8 gives 16376.
    uint32_t capacity() const { return (uint32_t) (words.size() * sizeof (uint64_t) - sizeof (LV2_Atom)); }
};
} // namespace

struct plainhost::Lv2Host::Parts
{
    void* handle = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    std::string bundle;
    UridMap urids;
    LV2_URID_Map map { &urids, &UridMap::callback };
    int32_t blockLength = (int32_t) kBlock;
    // The options feature points at this vector's storage, and its first entry at blockLength, so
    // neither may move while an instance lives.
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, optionsFeature {}, boundedFeature {};
    LV2_Handle instance = nullptr;
    float left[kBlock] {}, right[kBlock] {};
    float latencyOut = 0.0f, freeWheelingIn = 0.0f, enabledIn = 1.0f;
    Sequence in, out;
};

plainhost::Lv2Host::Lv2Host (const std::string& binary)
    : parts (std::make_unique<Parts>())
{
    auto& p = *parts;
    // Keeps the trailing slash: /a/b.lv2/c.so gives /a/b.lv2/. Without a slash, npos + 1 wraps to
    // 0 and the path is empty.
    p.bundle = binary.substr (0, binary.find_last_of ('/') + 1);
    p.handle = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (p.handle == nullptr)
    {
        why = std::string ("dlopen: ") + dlerror();
        return;
    }
    const auto describe = reinterpret_cast<const LV2_Descriptor* (*) (uint32_t)> (dlsym (p.handle, "lv2_descriptor"));
    p.descriptor = describe != nullptr ? describe (0) : nullptr;
    if (p.descriptor == nullptr)
    {
        why = "no LV2 descriptor";
        return;
    }
    // The zeroed second entry ends the array, which is passed without a count.
    p.options = {
        { LV2_OPTIONS_INSTANCE, 0, p.map.map (p.map.handle, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
          p.map.map (p.map.handle, LV2_ATOM__Int), &p.blockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    p.mapFeature = { LV2_URID__map, &p.map };
    p.optionsFeature = { LV2_OPTIONS__options, p.options.data() };
    p.boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
}

plainhost::Lv2Host::~Lv2Host()
{
    // The instance's cleanup code lives in the library, so it must run before dlclose.
    destroyInstance();
    if (parts->handle != nullptr)
        dlclose (parts->handle);
}

bool plainhost::Lv2Host::createInstance()
{
    destroyInstance();
    auto& p = *parts;
    const LV2_Feature* features[] = { &p.mapFeature, &p.optionsFeature, &p.boundedFeature, nullptr };
    p.instance = p.descriptor->instantiate (p.descriptor, 48000.0, p.bundle.c_str(), features);
    if (p.instance == nullptr)
    {
        why = "instantiate gave no instance";
        return false;
    }
    p.descriptor->connect_port (p.instance, audioLeft, p.left);
    p.descriptor->connect_port (p.instance, audioRight, p.right);
    p.descriptor->connect_port (p.instance, eventsIn, p.in.atom());
    p.descriptor->connect_port (p.instance, eventsOut, p.out.atom());
    p.descriptor->connect_port (p.instance, latency, &p.latencyOut);
    p.descriptor->connect_port (p.instance, freeWheeling, &p.freeWheelingIn);
    p.descriptor->connect_port (p.instance, enabled, &p.enabledIn);
    if (p.descriptor->activate != nullptr)
        p.descriptor->activate (p.instance);
    return true;
}

float plainhost::Lv2Host::play (int blocks)
{
    auto& p = *parts;
    if (p.instance == nullptr)
        return 0.0f;
    const auto sequenceType = p.map.map (p.map.handle, LV2_ATOM__Sequence);
    const auto chunkType = p.map.map (p.map.handle, LV2_ATOM__Chunk);
    const auto midiType = p.map.map (p.map.handle, LV2_MIDI__MidiEvent);
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        auto* in = p.in.atom();
        in->atom.type = sequenceType;
        // The body header alone, 8 bytes, means no events. Resetting this each block keeps the
        // note-on from being sent again; no note-off follows, so the note stays held.
        in->atom.size = sizeof (LV2_Atom_Sequence_Body);
        in->body.unit = 0;
        in->body.pad = 0;
        if (b == 0)
        {
            // One note-on at the block's start.
            auto* event = reinterpret_cast<LV2_Atom_Event*> (in + 1);
            event->time.frames = 0;
            event->body.type = midiType;
            event->body.size = 3;
            const uint8_t noteOn[] = { 0x90, 40, 100 };
            std::memcpy (event + 1, noteOn, sizeof (noteOn));
            // The event's 16-byte header and 3 MIDI bytes make 19, padded to 24, so the sequence's
            // size becomes 8 + 24 = 32.
            in->atom.size += (uint32_t) lv2_atom_pad_size (sizeof (LV2_Atom_Event) + 3);
        }
        // The output's whole capacity offered, as hosts do before each run.
        p.out.atom()->atom.type = chunkType;
        p.out.atom()->atom.size = p.out.capacity();
        p.descriptor->run (p.instance, kBlock);
        for (uint32_t i = 0; i < kBlock; ++i)
            peak = std::max ({ peak, std::abs (p.left[i]), std::abs (p.right[i]) });
    }
    return peak;
}

void plainhost::Lv2Host::destroyInstance()
{
    auto& p = *parts;
    if (p.instance == nullptr)
        return;
    // LV2 lets a plug-in leave activate and deactivate null; cleanup is required.
    if (p.descriptor->deactivate != nullptr)
        p.descriptor->deactivate (p.instance);
    p.descriptor->cleanup (p.instance);
    // Lets a later call, such as the destructor's, return early.
    p.instance = nullptr;
}
