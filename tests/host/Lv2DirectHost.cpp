/*
 * Drives the built LV2 bundle straight through its C interface, with no hosting framework between.
 * The library is loaded once and its first descriptor handed out; an Lv2Host instantiates that
 * descriptor, connects buffers it owns to the ports and activates it. Each run writes one block's
 * events into the input buffer, lets the plug-in process and appends the left channel to the
 * rendered signal, which rms can then measure. One URID map serves the plug-in, the event forge
 * and the state calls, so the numbers agree everywhere.
 */
#include "tests/host/Lv2DirectHost.h"
#include "tests/host/PluginStateEdit.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <cmath>

namespace nolvlv2
{
namespace
{
// The plug-in's ports, in the order its description gives them.
enum Port : uint32_t { outLeft = 0, outRight, atomIn, atomOut, latency, freeWheeling, enabled };

// Writes one number as the atom type asked for, so the same position can be sent in different
// encodings. Long takes only the whole argument; Float and Double take only value, and Float
// narrows it to single precision.
void forgeNumber (LV2_Atom_Forge& forge, Number type, int64_t whole, double value)
{
    switch (type)
    {
        case Number::Long:   lv2_atom_forge_long (&forge, whole); break;
        case Number::Float:  lv2_atom_forge_float (&forge, (float) value); break;
        case Number::Double: lv2_atom_forge_double (&forge, value); break;
    }
}
} // namespace

LV2_URID UridMap::map (const char* uri)
{
    // The candidate number is the count of known URIs plus one, so the first is 1, the third 3,
    // and 0 stays free to mean no URID. For a URI already in the map, emplace inserts nothing and
    // the number given earlier comes back.
    const auto [it, added] = ids.emplace (uri, (LV2_URID) ids.size() + 1);
    return it->second;
}

const LV2_Descriptor* builtDescriptor()
{
    // Being static, the library is opened on the first call only and stays loaded, which keeps the
    // returned descriptor valid. A failed load is remembered too: later calls return null without
    // trying again.
    static void* library = dlopen (NOLV_LV2_DIR "/Nolv Bass Synth.lv2/libNolv Bass Synth.so", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    auto* entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
    return entry != nullptr ? entry (0) : nullptr;
}

Lv2Host::Lv2Host (const LV2_Descriptor& d, int maxBlock) : descriptor (d), left ((size_t) maxBlock), right ((size_t) maxBlock)
{
    const int32_t blockLength = maxBlock;
    // The entry with key 0 and a null value ends the list; the plug-in has no other way to know
    // its length.
    options = { { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                  urids.map (LV2_ATOM__Int), &blockLength },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, options.data() };
    const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] { &mapFeature, &optionsFeature, &bounded, nullptr };

    handle = descriptor.instantiate (&descriptor, kRate, NOLV_LV2_DIR "/Nolv Bass Synth.lv2/", features);
    // Without an instance no port is connected and nothing is activated. The destructor checks the
    // same handle, and run must not be called.
    if (handle == nullptr)
        return;

    lv2_atom_forge_init (&forge, &urids.feature);
    // Ports are connected once, so these buffers must keep their address and size for as long as
    // the instance lives.
    descriptor.connect_port (handle, outLeft, left.data());
    descriptor.connect_port (handle, outRight, right.data());
    descriptor.connect_port (handle, atomIn, input.data());
    descriptor.connect_port (handle, atomOut, output.data());
    descriptor.connect_port (handle, latency, &latencyValue);
    descriptor.connect_port (handle, freeWheeling, &freeWheelingValue);
    descriptor.connect_port (handle, enabled, &enabledValue);
    descriptor.activate (handle);
}

Lv2Host::~Lv2Host()
{
    if (handle != nullptr)
    {
        // Undoes the constructor in reverse: activate is matched by deactivate before the instance
        // is freed.
        descriptor.deactivate (handle);
        descriptor.cleanup (handle);
    }
}

// Plays one block of n frames, which must not exceed the maxBlock given at construction. Both the
// parameter change and the position report are optional; with neither, the plug-in still receives
// a valid, empty sequence.
void Lv2Host::run (int n, const Report* report, const char* parameter, float value)
{
    // Starts the forge at the front of the buffer again, so events from the previous block are not
    // repeated.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), input.size() * sizeof (uint64_t));
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);

    if (parameter != nullptr)
    {
        LV2_Atom_Forge_Frame object;
        // Both events carry frame 0, so their order in the sequence decides: the parameter change
        // comes before the position.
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
        forgeNumber (forge, report->frameType, report->frame, report->frameValue);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__speed));
        lv2_atom_forge_float (&forge, report->speed);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__barBeat));
        lv2_atom_forge_float (&forge, report->barBeat);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__bar));
        forgeNumber (forge, report->barType, report->bar, report->barValue);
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
    // The capacity leaves out the atom header: a buffer of 1024 words would give 8192 - 8 = 8184
    // bytes. It is set before every run because the plug-in overwrites it with the size it wrote.
    out->atom.size = (uint32_t) (output.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
    out->atom.type = urids.map (LV2_ATOM__Chunk);

    descriptor.run (handle, (uint32_t) n);
    rendered.insert (rendered.end(), left.begin(), left.begin() + n);
}

bool Lv2Host::editState (const std::function<void (juce::XmlElement&)>& edit)
{
    const auto* state = static_cast<const LV2_State_Interface*> (descriptor.extension_data (LV2_STATE__interface));
    if (state == nullptr)
        return false;

    struct Stored
    {
        LV2_URID key = 0, type = 0;
        std::string text;
    } stored;
    stored.type = urids.map (LV2_ATOM__String);
    const auto store = [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
    {
        auto& s = *static_cast<Stored*> (h);
        if (type == s.type && size > 0)
        {
            s.key = key;
            // An LV2 string's size counts its closing null, which is dropped here and added again
            // in retrieve.
            s.text.assign (static_cast<const char*> (value), size - 1);
        }
        // Values of other types are skipped but still reported as stored, so the plug-in does not
        // see its save fail.
        return LV2_STATE_SUCCESS;
    };
    const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    const LV2_Feature* features[] { &mapFeature, nullptr };
    // Key 0 is never handed out by the map, so it still being there means no string was saved.
    if (state->save (handle, store, &stored, LV2_STATE_IS_POD, features) != LV2_STATE_SUCCESS || stored.key == 0)
        return false;

    const auto edited = withOwnState (juce::String (stored.text), edit);
    // Nothing has been restored yet, so the plug-in keeps its state when the edit yields no text.
    if (edited.isEmpty())
        return false;
    stored.text = edited.toStdString();

    const auto retrieve = [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
    {
        const auto& s = *static_cast<const Stored*> (h);
        if (key != s.key)
            return nullptr;
        *size = s.text.size() + 1;
        *type = s.type;
        *flags = LV2_STATE_IS_POD;
        return s.text.c_str();
    };
    return state->restore (handle, retrieve, &stored, LV2_STATE_IS_POD, features) == LV2_STATE_SUCCESS;
}

double rms (const std::vector<float>& x, size_t from, size_t to)
{
    // Clamping lets a caller ask past the end: for samples 3 and 4 with from 0 and to 10, to
    // becomes 2 and the result is the root of 25 / 2, about 3.54. An empty range gives 0 instead
    // of dividing by zero.
    to = std::min (to, x.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}
} // namespace nolvlv2
