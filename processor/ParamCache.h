#pragma once
// The parameters as the engine reads them: every plain value side by side, kept by a listener on
// each parameter (on whichever thread sets it, with the same arithmetic as the value-tree state's
// own copy, so the same bits), and a count of changes. The render thread reads them in one pass
// over one array, and only in a block after something changed; no thread looks a parameter up by
// its ID text while playing.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "params/ParamIds.h"

namespace nolvprocessor
{
class ParamCache
{
public:
    using ParamId = nolvparams::ParamId;

    // Message thread, once: binds every entry to its parameter. The parameter at each index must
    // carry the table's ID there (a layout that disagrees stops the plug-in here, in every build).
    void bind (juce::AudioProcessorValueTreeState& apvts, const juce::Array<juce::AudioProcessorParameter*>& inOrder);
    ~ParamCache();

    // Any thread: raised after every change of a value (a changed value is stored before it).
    // A reader that takes the count before the values and sees the same count later has missed
    // nothing.
    uint32_t changeCount() const noexcept { return changes.load (std::memory_order_acquire); }

    // Any thread: a parameter's plain value. A host may automate a non-finite value, which must not
    // reach the audio path: such a value reads as the parameter's default.
    float operator[] (ParamId p) const noexcept
    {
        const auto& e = entries[(size_t) p];
        const float v = e.value->load (std::memory_order_relaxed);
        return std::isfinite (v) ? v : e.fallback;
    }

    bool on (ParamId p) const noexcept { return (*this)[p] > 0.5f; }

    // Any thread: every parameter's plain value, as operator[] gives each. The loads come first
    // and the check for non-finite values is one pass over them (rarely anything to mend).
    void readAll (float* out) const noexcept
    {
        for (size_t i = 0; i < entries.size(); ++i)
            out[i] = entries[i].value->load (std::memory_order_relaxed);
        uint32_t nonFinite = 0;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, out + i, sizeof bits);
            nonFinite |= (uint32_t) ((bits & 0x7f800000u) == 0x7f800000u);
        }
        if (nonFinite != 0)
            for (size_t i = 0; i < entries.size(); ++i)
                if (! std::isfinite (out[i]))
                    out[i] = entries[i].fallback;
    }

    juce::RangedAudioParameter& parameter (ParamId p) const noexcept { return *entries[(size_t) p].parameter; }

private:
    struct Entry
    {
        std::atomic<float>* value = nullptr;   // in values
        float fallback = 0.0f;
        juce::RangedAudioParameter* parameter = nullptr;
    };
    // Told by a parameter of each change: stores its plain value as the value-tree state works it
    // out, then counts the change.
    struct Watch final : juce::AudioProcessorParameter::Listener
    {
        ParamCache* cache = nullptr;
        size_t index = 0;
        void parameterValueChanged (int, float) override;
        void parameterGestureChanged (int, bool) override {}
    };
    static constexpr size_t kCount = (size_t) nolvparams::kNumParameters;
    std::array<Entry, kCount> entries {};
    std::array<std::atomic<float>, kCount> values {};
    std::array<Watch, kCount> watches {};
    std::atomic<uint32_t> changes { 0 };
};

// Every parameter's plain value for one block, taken once at the block's start (render thread).
struct BlockParams
{
    using ParamId = nolvparams::ParamId;

    static BlockParams of (const ParamCache& cache) noexcept
    {
        BlockParams b;   // every value is written here: no zeroing first
        cache.readAll (b.values.data());
        return b;
    }

    // Render thread: the values again, in place (a block record kept from block to block).
    void refresh (const ParamCache& cache) noexcept { cache.readAll (values.data()); }

    float operator[] (ParamId p) const noexcept { return values[(size_t) p]; }
    bool on (ParamId p) const noexcept { return values[(size_t) p] > 0.5f; }

    std::array<float, (size_t) nolvparams::kNumParameters> values;

private:
    BlockParams() = default;   // only of () makes one
};
} // namespace nolvprocessor
