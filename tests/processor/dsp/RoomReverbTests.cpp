// The reverb's room renders exactly what the framework's reverb renders: the same samples, bit for
// bit, in stereo and mono, at several rates, while its settings move (ramps of every smoothed
// value, freeze on and off) and after a reset.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "processor/dsp/RoomReverb.h"

namespace
{
struct Case
{
    double rate;
    bool stereo;
    int block;
};

// A decaying bass-like tone with a click, different on each side, per block.
void fill (std::vector<float>& l, std::vector<float>& r, int block, int start)
{
    for (int i = 0; i < block; ++i)
    {
        const int t = start + i;
        const float env = std::exp (-0.0002f * (float) (t % 20000));
        l[(size_t) i] = env * std::sin (0.013f * (float) t) * 0.6f + ((t % 9001) == 0 ? 0.9f : 0.0f);
        r[(size_t) i] = env * std::sin (0.011f * (float) t + 0.4f) * 0.5f;
    }
}

juce::Reverb::Parameters settingsAt (int blockIndex)
{
    juce::Reverb::Parameters p;
    p.dryLevel = 0.0f;
    p.roomSize = 0.75f;
    p.damping = 0.78f;
    p.wetLevel = 0.072f;
    switch ((blockIndex / 40) % 5)
    {
        case 1: p.roomSize = 0.3f; p.damping = 0.1f; break;
        case 2: p.wetLevel = 0.3f; p.width = 0.4f; p.dryLevel = 0.5f; break;
        case 3: p.freezeMode = 1.0f; break;
        case 4: p.roomSize = 1.0f; p.damping = 0.0f; break;
        default: break;
    }
    return p;
}
} // namespace

TEST (RoomReverb, RendersTheFrameworkReverbsSamplesExactly)
{
    const Case cases[] = { { 48000.0, true, 512 }, { 44100.0, true, 64 }, { 96000.0, true, 333 },
                           { 48000.0, false, 128 }, { 22050.0, true, 1000 } };
    for (const auto& c : cases)
    {
        juce::Reverb reference;
        nolvdsp::RoomReverb room;
        reference.setSampleRate (c.rate);
        room.setSampleRate (c.rate);

        std::vector<float> l ((size_t) c.block), r ((size_t) c.block);
        auto l2 = l, r2 = r;
        int mismatches = 0;
        for (int b = 0; b < 300; ++b)
        {
            if (b == 150)
            {
                reference.reset();
                room.reset();
            }
            reference.setParameters (settingsAt (b));
            room.setParameters (settingsAt (b));
            fill (l, r, c.block, b * c.block);
            l2 = l;
            r2 = r;
            if (c.stereo)
            {
                reference.processStereo (l.data(), r.data(), c.block);
                room.processStereo (l2.data(), r2.data(), c.block);
            }
            else
            {
                reference.processMono (l.data(), c.block);
                room.processMono (l2.data(), c.block);
            }
            mismatches += std::memcmp (l.data(), l2.data(), l.size() * sizeof (float)) != 0;
            mismatches += c.stereo && std::memcmp (r.data(), r2.data(), r.size() * sizeof (float)) != 0;
        }
        EXPECT_EQ (mismatches, 0) << c.rate << " Hz, " << (c.stereo ? "stereo" : "mono") << ", blocks of " << c.block;
    }
}
