// A golden render: a fixed one-second phrase (glide, pitch bend, mod wheel, a legato line and a
// note from silence, parameters moved between blocks so that every smoother, crossfade and table
// rebuild is crossed) played through the layout's defaults (where the test host starts; "init"
// below) and through a heavy patch with every stage working. The result is compared with
// tests/data/render-golden.txt: an RMS envelope of each channel in 256-sample windows, a few
// hundred exact sample values, and a hash of the whole render. Work done to make the render
// cheaper must leave all of it where it was.
//
// Samples and window levels must agree within kTolerance (1e-5, 100 dB below full scale: far
// below anything audible, far above float rounding; a changed coefficient, a lost filter state
// or a stage running in the wrong order moves them by orders of magnitude more). The hash says
// whether the render is bit for bit the same; a mismatch is reported, and fails the test when
// NOLV_GOLDEN_EXACT=1 is set (for checking a change that should not touch the arithmetic).
//
// Regenerate after an intended change of the sound with NOLV_UPDATE_GOLDEN=1.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstring>
#include <map>

#include "tests/TestSupport.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kLength = 48000;   // one second
constexpr int kWindow = 256;
constexpr int kSampleStride = 157; // ~300 exact values per channel, not locked to the block size
constexpr float kTolerance = 1.0e-5f;

juce::File goldenFile()
{
    return juce::File (NOLV_SOURCE_DIR).getChildFile ("tests/data/render-golden.txt");
}

int at (double seconds) { return (int) std::lround (seconds * kRate); }

// The phrase: a low note from silence, a legato step up that glides, the wheel swept up and back,
// the pitch bent up and home, a release, a note from the release tail, and its release.
juce::MidiBuffer phrase()
{
    juce::MidiBuffer m;
    nolvtest::noteOn (m, 0, 36, 100);
    nolvtest::noteOn (m, at (0.22), 43, 90);
    nolvtest::noteOff (m, at (0.30), 36);
    for (int i = 0; i <= 10; ++i)
        nolvtest::controller (m, at (0.15 + 0.03 * i), 1, juce::jmin (127, i * 13));
    for (int i = 0; i <= 8; ++i)
        nolvtest::pitchWheel (m, at (0.40 + 0.02 * i), 8192 + (i <= 4 ? i : 8 - i) * 1000);
    nolvtest::noteOff (m, at (0.55), 43);
    nolvtest::noteOn (m, at (0.62), 31, 120);
    for (int i = 0; i <= 5; ++i)
        nolvtest::controller (m, at (0.62 + 0.03 * i), 1, 127 - i * 25);
    nolvtest::noteOff (m, at (0.86), 31);
    return m;
}

// Every stage working: eight detuned copies, sub and noise, a resonant 24 dB ladder moved by the
// envelope and the LFO, the saturator, the halo with its three modulations, all five effects
// with their cut and bass-mono filters, all eight EQ bands, glide and the wheel on vibrato.
void heavyPatch (nolvtest::Host& h)
{
    const std::pair<const char*, float> values[] = {
        { "unisonVoices", 8 }, { "unisonDetune", 0.6f }, { "noise", 0.1f }, { "osc2Wave", 4 },
        { "pulseWidth2", 0.3f }, { "subWave", 1 }, { "filterSlope", 1 }, { "filterLP", 1 },
        { "resonance", 16.0f }, { "cutoff", 900.0f }, { "filterEnvAmt", 0.6f }, { "lfoDepth", 0.5f },
        { "lfoRate", 5.0f }, { "drive", 0.85f }, { "satMode", 2 }, { "satMix", 1.0f }, { "glide", 0.4f },
        { "modwheelDest", 3 }, { "modwheelAmt", 1.0f }, { "ampAtkCrv", 0.4f }, { "filtAtkCrv", -0.3f },
        { "haloOn", 1 }, { "haloAmount", 0.8f }, { "haloModLfo", 1 }, { "haloModFilter", 1 },
        { "haloModEnv", 1 }, { "haloPitch", 12.0f },
        { "delayOn", 1 }, { "delayMix", 0.4f }, { "delayFb", 0.5f }, { "delayTime", 0.12f },
        { "delayLowCut", 120.0f }, { "delayHighCut", 8000.0f }, { "delayBassMono", 150.0f },
        { "delayPingPong", 1 }, { "chorusOn", 1 }, { "chorusMix", 0.5f }, { "chorusFb", 0.3f },
        { "chorusBassMono", 150.0f }, { "distOn", 1 }, { "distMix", 0.5f }, { "distDrive", 0.7f },
        { "distOut", -3.0f }, { "reverbOn", 1 }, { "reverb", 0.5f }, { "reverbPreDelay", 0.03f },
        { "reverbLowCut", 150.0f }, { "reverbHighCut", 9000.0f }, { "reverbBassMono", 200.0f },
        { "compOn", 1 }, { "compThr", -24.0f }, { "compRatio", 6.0f }, { "compMix", 0.8f },
        { "compMakeup", 6.0f },
    };
    for (const auto& [id, v] : values)
        h.set (id, v);
    for (int b = 0; b < 8; ++b)
    {
        const juce::String n (b);
        h.set ("eqOn" + n, 1);
        h.set ("eqGain" + n, (b % 2 == 0) ? 4.0f : -3.0f);
    }
}

// Moves between blocks, as an editor or automation would: ramps, switches with crossfades, a
// saturator table rebuild, wave and LFO shape changes, an EQ mode change.
void heavyMoves (nolvtest::Host& h, int blockStart)
{
    const int block = blockStart / kBlock;
    switch (block)
    {
        case 12: h.set ("pan", 0.4f); h.set ("resonance", 12.0f); h.set ("output", 0.8f); break;
        case 18: h.set ("osc1Wave", 1); h.set ("lfoShape", 1); h.set ("eqGain2", 8.0f); break;
        case 24: h.set ("filterLP", 0); h.set ("satMode", 3); h.set ("compMakeup", 3.0f); break;
        case 30: h.set ("delayOn", 0); h.set ("eqMode5", 5); h.set ("haloTone", 0.8f); break;
        case 36: h.set ("filterLP", 1); h.set ("filterSlope", 0); h.set ("compRatio", 3.0f); break;
        case 44: h.set ("drive", 0.5f); h.set ("chorusDepth", 0.8f); h.set ("reverbPreDelay", 0.06f); break;
        case 52: h.set ("distOn", 0); h.set ("compOn", 0); h.set ("pan", -0.2f); break;
        case 60: h.set ("delayOn", 1); h.set ("lfoDest", 1); h.set ("eqFreq1", 400.0f); break;
        case 70: h.set ("compOn", 1); h.set ("haloOn", 0); break;
        default: break;
    }
}

void initMoves (nolvtest::Host& h, int blockStart)
{
    const int block = blockStart / kBlock;
    if (block == 20)
        h.set ("cutoff", 2000.0f);
    else if (block == 40)
        h.set ("filterBody", 0.3f);
}

struct Fingerprint
{
    std::map<juce::String, std::vector<float>> vectors;
    uint64_t hash = 0;
};

uint64_t fnv1a (const std::vector<float>& l, const std::vector<float>& r)
{
    uint64_t h = 1469598103934665603ull;
    for (const auto* ch : { &l, &r })
        for (float v : *ch)
        {
            uint32_t bits;
            std::memcpy (&bits, &v, sizeof bits);
            for (int b = 0; b < 4; ++b)
            {
                h ^= (bits >> (8 * b)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    return h;
}

Fingerprint fingerprintOf (const std::vector<float>& left, const std::vector<float>& right)
{
    Fingerprint f;
    for (const auto& [name, ch] : { std::pair<const char*, const std::vector<float>*> { "L", &left },
                                    std::pair<const char*, const std::vector<float>*> { "R", &right } })
    {
        auto& rmsVec = f.vectors[juce::String ("rms") + name];
        for (size_t from = 0; from < ch->size(); from += kWindow)
            rmsVec.push_back ((float) nolvtest::rms (*ch, from, from + kWindow));

        auto& samples = f.vectors[juce::String ("samples") + name];
        for (size_t i = 0; i < ch->size(); i += kSampleStride)
            samples.push_back ((*ch)[i]);
    }
    f.hash = fnv1a (left, right);
    return f;
}

Fingerprint render (bool heavy)
{
    nolvtest::Host h (kRate, kBlock);
    if (heavy)
        heavyPatch (h);
    h.prepare();   // as a host does after loading a sound
    h.render (kLength, phrase(), [&] (int start) { heavy ? heavyMoves (h, start) : initMoves (h, start); });

    EXPECT_EQ (h.size(), (size_t) kLength);
    EXPECT_TRUE (nolvtest::allFinite (h.left) && nolvtest::allFinite (h.right));
    // A silent render would make a useless reference.
    EXPECT_GT (nolvtest::rms (h.left, 0, h.size()), 0.01);
    return fingerprintOf (h.left, h.right);
}

juce::String textOf (const std::map<juce::String, Fingerprint>& cases)
{
    juce::String text ("# Golden render fingerprints (RenderGoldenTests.cpp); regenerate with NOLV_UPDATE_GOLDEN=1\n");
    for (const auto& [name, f] : cases)
    {
        char hash[32];
        std::snprintf (hash, sizeof hash, "%016" PRIx64, f.hash);
        text << name << ".hash " << hash << '\n';
        for (const auto& [key, values] : f.vectors)
        {
            text << name << '.' << key << ' ' << (int) values.size();
            for (float v : values)
            {
                char buf[32];
                std::snprintf (buf, sizeof buf, " %.9g", (double) v);
                text << buf;
            }
            text << '\n';
        }
    }
    return text;
}

// name.key -> tokens after the key.
std::map<juce::String, juce::StringArray> parse (const juce::String& text)
{
    std::map<juce::String, juce::StringArray> out;
    juce::StringArray lines;
    lines.addLines (text);
    for (const auto& line : lines)
    {
        if (line.startsWith ("#") || line.trim().isEmpty())
            continue;
        juce::StringArray tokens;
        tokens.addTokens (line, " ", {});
        tokens.removeEmptyStrings();
        if (tokens.size() < 2)
            continue;
        const auto key = tokens[0];
        tokens.remove (0);
        out[key] = tokens;
    }
    return out;
}

const std::map<juce::String, Fingerprint>& renders()
{
    static const std::map<juce::String, Fingerprint> cases { { "init", render (false) }, { "heavy", render (true) } };
    return cases;
}
} // namespace

class RenderGolden : public ::testing::TestWithParam<const char*>
{
public:
    static void SetUpTestSuite()
    {
        if (juce::SystemStats::getEnvironmentVariable ("NOLV_UPDATE_GOLDEN", {}).isNotEmpty())
            goldenFile().replaceWithText (textOf (renders()), false, false, "\n");
    }
};

TEST_P (RenderGolden, PhraseSoundsAsRecorded)
{
    const juce::String name (GetParam());
    const auto& f = renders().at (name);
    const auto golden = parse (goldenFile().loadFileAsString());
    ASSERT_FALSE (golden.empty()) << "missing " << goldenFile().getFullPathName();

    for (const auto& [key, values] : f.vectors)
    {
        const auto it = golden.find (name + "." + key);
        ASSERT_NE (it, golden.end()) << name << "." << key << " not in the reference";
        const auto& tokens = it->second;
        ASSERT_EQ (tokens[0].getIntValue(), (int) values.size()) << name << "." << key;
        ASSERT_EQ (tokens.size(), (int) values.size() + 1) << name << "." << key;

        float worst = 0.0f, recorded = 0.0f;
        size_t worstAt = 0;
        for (size_t i = 0; i < values.size(); ++i)
        {
            const float want = (float) tokens[(int) i + 1].getDoubleValue();
            const float d = std::abs (values[i] - want);
            if (! (d <= worst))   // NaN counts as the worst
            {
                worst = d;
                worstAt = i;
                recorded = want;
            }
        }
        EXPECT_LE (worst, kTolerance) << name << "." << key << " differs most at entry " << worstAt << ": "
                                      << values[worstAt] << ", recorded " << recorded;
    }

    const auto hashIt = golden.find (name + ".hash");
    ASSERT_NE (hashIt, golden.end());
    char hash[32];
    std::snprintf (hash, sizeof hash, "%016" PRIx64, f.hash);
    const bool exact = hashIt->second[0] == juce::String (hash);
    if (juce::SystemStats::getEnvironmentVariable ("NOLV_GOLDEN_EXACT", {}).isNotEmpty())
        EXPECT_TRUE (exact) << name << ": the render is not bit for bit the recorded one";
    else if (! exact)
        std::printf ("[ note ] %s: within tolerance but not bit for bit the recorded render\n", name.toRawUTF8());
}

INSTANTIATE_TEST_SUITE_P (Phrases, RenderGolden, ::testing::Values ("init", "heavy"));
