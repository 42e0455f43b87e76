// The factory preset bank and preset loading: what the bank holds, and what a musician gets in the
// parameters, the output trim and the host notifications when a preset is loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <type_traits>

#include "presets/FactoryPresets.h"
#include "processor/PluginProcessor.h"
#include "tests/ProcessorProbe.h"
#include "tests/StateTestSupport.h"

namespace
{
using nolvpresets::kFactoryParamOrder;
using nolvpresets::kFactoryPresets;
using nolvpresets::kNumFactoryParams;
using nolvpresets::kNumFactoryPresets;

// The values the named presets use for each parameter: a set of values, or the lowest and highest
// value (both of which some preset uses).
struct Span
{
    // Must equal kFactoryParamOrder at the same position. The span test checks this with
    // ASSERT_STREQ before it reads the row's values.
    const char* id;
    // True: values is the complete set the presets use, in any order. False: values holds exactly
    // two numbers, the lowest first and the highest second.
    bool isSet;
    // Compared with the bank's floats without a tolerance, so a number must be written as the bank
    // writes it, 0.12f and not a rounded neighbour.
    std::vector<float> values;
};

// Row k describes overrides[k] of each named preset, so a parameter added to or moved in
// kFactoryParamOrder has to be added or moved here too. INIT is not counted, as it has no
// overrides. A missing row at the end would leave a null id, which fails the id comparison.
const Span kSpans[kNumFactoryParams] = {
    { "osc1Wave", false, { 0, 4 } },
    { "osc2Wave", false, { 0, 4 } },
    { "pulseWidth", false, { 0.12f, 0.5f } },
    { "pulseWidth2", false, { 0.08f, 0.82f } },
    { "octave", true, { -1, 0 } },
    { "octave2", false, { -1, 2 } },
    { "coarse1", true, { 0 } },
    { "coarse", true, { 0, 7 } },
    { "detune1", true, { 0 } },
    { "detune", false, { 0, 0.5f } },
    { "level1", false, { 0.4f, 1 } },
    { "level2", false, { 0, 1 } },
    { "subOn", true, { 0, 1 } },
    { "subOct", true, { -1 } },
    { "subWave", true, { 0, 1, 2 } },
    { "sub", false, { 0, 1 } },
    { "unisonVoices", false, { 1, 5 } },
    { "unisonDetune", false, { 0, 0.2f } },
    { "noise", false, { 0, 0.55f } },
    { "filterLP", true, { 0, 1 } },
    { "filterSlope", true, { 0, 1 } },
    { "cutoff", false, { 48, 1200 } },
    { "resonance", false, { 0.8f, 17 } },
    { "filterEnvAmt", false, { 0.1f, 0.86f } },
    { "filterBody", false, { 0, 1 } },
    { "attack", false, { 0.001f, 0.7f } },
    { "decay", false, { 0.1f, 1.3f } },
    { "sustain", false, { 0, 0.9f } },
    { "release", false, { 0.025f, 1.1f } },
    { "ampAtkCrv", true, { 0, 0.2f, 0.3f } },
    { "ampDecCrv", false, { -0.9f, -0.3f } },
    { "ampRelCrv", false, { -0.7f, -0.3f } },
    { "fAttack", false, { 0.001f, 1.6f } },
    { "fDecay", false, { 0.05f, 1.5f } },
    { "fSustain", false, { 0, 0.6f } },
    { "fRelease", false, { 0.03f, 1 } },
    { "filtAtkCrv", true, { 0, 0.2f, 0.3f } },
    { "filtDecCrv", false, { -1, -0.2f } },
    { "filtRelCrv", false, { -0.7f, 0 } },
    { "velAmt", false, { 0.25f, 0.9f } },
    { "glide", false, { 0, 0.4f } },
    { "lfoRate", false, { 0.1f, 18 } },
    { "lfoDepth", false, { 0, 0.95f } },
    { "lfoShape", false, { 0, 4 } },
    { "lfoDest", false, { 0, 3 } },
    { "modwheelDest", false, { 1, 4 } },
    { "modwheelAmt", false, { 0.3f, 0.8f } },
    { "satMode", false, { 0, 3 } },
    { "drive", false, { 0.15f, 0.95f } },
    { "satMix", false, { 0.4f, 1 } },
    { "haloOn", true, { 0, 1 } },
    { "haloAmount", false, { 0.05f, 1 } },
    { "haloBloom", false, { 0.15f, 1 } },
    { "haloRes", false, { 0.05f, 1 } },
    { "haloTone", false, { 0, 0.95f } },
    { "haloWidth", false, { 0.3f, 1 } },
    { "haloModLfo", true, { 0, 1 } },
    { "haloModFilter", true, { 0, 1 } },
    { "haloModEnv", true, { 0, 1 } },
    { "delayOn", true, { 0, 1 } },
    { "delayTime", false, { 0.027f, 0.75f } },
    { "delaySync", true, { 0, 1 } },
    { "delayDiv", false, { 0, 11 } },
    { "delayFb", false, { 0.15f, 0.68f } },
    { "delayLowCut", false, { 140, 800 } },
    { "delayHighCut", false, { 1500, 12000 } },
    { "delayPingPong", true, { 0, 1 } },
    { "delayBassMono", false, { 140, 220 } },
    { "delayMix", false, { 0, 0.38f } },
    { "chorusOn", true, { 0, 1 } },
    { "chorusRate", false, { 0.12f, 5.5f } },
    { "chorusDepth", false, { 0.15f, 0.9f } },
    { "chorusFb", false, { 0, 0.5f } },
    { "chorusBassMono", false, { 140, 250 } },
    { "chorusMix", false, { 0, 0.42f } },
    { "distOn", true, { 0, 1 } },
    { "distDrive", false, { 0.08f, 0.9f } },
    { "distTone", false, { 0.1f, 0.95f } },
    { "distOut", false, { -14, 0 } },
    { "distMix", false, { 0, 0.85f } },
    { "reverbOn", true, { 0, 1 } },
    { "reverbPreDelay", false, { 0, 0.08f } },
    { "reverbSize", false, { 0.15f, 0.95f } },
    { "reverbDamp", false, { 0.2f, 0.95f } },
    { "reverbLowCut", false, { 160, 600 } },
    { "reverbHighCut", false, { 2200, 14000 } },
    { "reverbBassMono", false, { 150, 250 } },
    { "reverb", false, { 0.04f, 0.5f } },
    { "compOn", true, { 1 } },
    { "compThr", false, { -26, -8 } },
    { "compRatio", false, { 2, 10 } },
    { "compAtk", false, { 0.002f, 0.05f } },
    { "compRel", false, { 0.05f, 0.5f } },
    { "compMakeup", false, { 0, 8 } },
    { "compMix", false, { 0.4f, 1 } },
    { "output", true, { 1 } },
    { "pan", true, { 0 } },
    { "eqOn0", true, { 1 } },
    { "eqFreq0", false, { 26, 100 } },
    { "eqGain0", false, { 0, 3 } },
    { "eqQ0", true, { 0.7f, 0.8f } },
    { "eqMode0", true, { 1, 4 } },
    { "eqOn1", true, { 0, 1 } },
    { "eqFreq1", false, { 52, 500 } },
    { "eqGain1", false, { -4, 2.5f } },
    { "eqQ1", false, { 0.7f, 1.5f } },
    { "eqMode1", true, { 0, 1 } },
    { "eqOn2", true, { 0, 1 } },
    { "eqFreq2", false, { 220, 2500 } },
    { "eqGain2", false, { -3.5f, 4 } },
    { "eqQ2", false, { 0.7f, 1.4f } },
    { "eqMode2", true, { 0 } },
    { "eqOn3", true, { 0, 1 } },
    { "eqFreq3", false, { 700, 9000 } },
    { "eqGain3", false, { -3, 5 } },
    { "eqQ3", false, { 0.6f, 2.5f } },
    { "eqMode3", true, { 0, 2 } },
    { "eqOn4", true, { 0, 1 } },
    { "eqFreq4", false, { 1300, 14000 } },
    { "eqGain4", false, { -2, 4.5f } },
    { "eqQ4", false, { 0.7f, 1.2f } },
    { "eqMode4", true, { 0, 2, 3 } },
    { "eqOn5", true, { 0, 1 } },
    { "eqFreq5", false, { 900, 13000 } },
    { "eqGain5", false, { -2.5f, 3 } },
    { "eqQ5", false, { 0.7f, 2 } },
    { "eqMode5", true, { 0, 3 } },
    { "eqOn6", true, { 0, 1 } },
    { "eqFreq6", false, { 4000, 10000 } },
    { "eqGain6", false, { -4, 4 } },
    { "eqQ6", true, { 0.7f } },
    { "eqMode6", true, { 0, 2 } },
    { "eqOn7", true, { 0, 1 } },
    { "eqFreq7", false, { 1800, 16000 } },
    { "eqGain7", true, { 0 } },
    { "eqQ7", true, { 0.7f, 0.8f } },
    { "eqMode7", true, { 3 } },};

// One preset's complete row, written out independently of the bank so that a changed value in the
// bank shows.
struct GivenRow
{
    // Looked up with indexOfName, so it must match the bank's spelling exactly.
    const char* name;
    // Values go by position alone, in kFactoryParamOrder: in "Sovereign Lead" the leading 0 and 4
    // are osc1Wave and osc2Wave, and 620, the tenth number of the second line, is value 21, the
    // cutoff.
    std::vector<float> values;
};

// Twelve values to a line, eleven full lines and a last one of five: 11 * 12 + 5 = 137, which has
// to equal kNumFactoryParams. The comparison is exact, and a value left out would shift every
// later one onto the wrong parameter.
const GivenRow kGivenRows[] = {
    { "Sovereign Lead", {
        0, 4, 0.5f, 0.42f, 0, 0, 0, 0, 0, 0.2f, 0.8f, 0.6f,
        1, -1, 0, 0.42f, 1, 0.1f, 0.012f, 1, 1, 620, 4.2f, 0.48f,
        0.4f, 0.004f, 0.7f, 0.8f, 0.22f, 0, -0.4f, -0.6f, 0.006f, 0.5f, 0.42f, 0.25f,
        0, -0.6f, -0.5f, 0.55f, 0.16f, 5.4f, 0.1f, 0, 1, 1, 0.5f, 0,
        0.42f, 0.85f, 1, 0.3f, 0.5f, 0.45f, 0.58f, 0.8f, 0, 1, 0, 1,
        0.49f, 1, 8, 0.36f, 300, 4200, 1, 150, 0.16f, 1, 0.45f, 0.4f,
        0.08f, 160, 0.24f, 1, 0.28f, 0.55f, -3, 0.22f, 1, 0.025f, 0.7f, 0.55f,
        280, 7500, 150, 0.16f, 1, -14, 3, 0.018f, 0.14f, 2, 0.8f, 1,
        0, 1, 38, 0, 0.7f, 4, 1, 300, -2.5f, 1.2f, 0, 0,
        500, 0, 0.7f, 0, 1, 1700, 2.5f, 0.9f, 0, 0, 2000, 0,
        0.7f, 0, 0, 4000, 0, 0.7f, 0, 1, 7000, 1.5f, 0.7f, 2,
        1, 15000, 0, 0.7f, 3 } },
    { "Hyperdrive Pop", {
        0, 1, 0.5f, 0.5f, 0, 1, 0, 0, 0, 0.25f, 0.8f, 0.45f,
        0, -1, 0, 0.3f, 5, 0.07f, 0.04f, 0, 1, 66, 4.5f, 0.14f,
        0, 0.001f, 0.18f, 0.55f, 0.04f, 0, -0.7f, -0.6f, 0.001f, 0.09f, 0, 0.05f,
        0, -0.8f, -0.5f, 0.4f, 0.08f, 6.8f, 0.3f, 1, 3, 3, 0.5f, 1,
        0.62f, 0.8f, 1, 0.35f, 0.15f, 0.2f, 0.95f, 1, 0, 0, 1, 1,
        0.117f, 1, 2, 0.35f, 500, 12000, 1, 180, 0.13f, 1, 1.8f, 0.5f,
        0.1f, 180, 0.35f, 1, 0.6f, 0.9f, -6, 0.4f, 1, 0.012f, 0.35f, 0.2f,
        450, 14000, 160, 0.1f, 1, -20, 6, 0.002f, 0.06f, 4, 1, 1,
        0, 1, 34, 0, 0.7f, 4, 1, 60, 2, 1, 0, 1,
        350, -3, 1, 0, 0, 1000, 0, 0.7f, 0, 0, 2000, 0,
        0.7f, 0, 1, 3000, 3, 0.8f, 0, 1, 9000, 4, 0.7f, 2,
        0, 16000, 0, 0.7f, 3 } },
    { "Detroit Acid", {
        0, 1, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0.42f, 0,
        0, -1, 1, 0, 1, 0.1f, 0, 1, 1, 160, 15.5f, 0.78f,
        0.25f, 0.002f, 0.35f, 0.5f, 0.035f, 0, -0.6f, -0.6f, 0.001f, 0.2f, 0, 0.08f,
        0, -0.5f, -0.5f, 0.65f, 0.12f, 0.135f, 0.5f, 1, 0, 2, 0.7f, 0,
        0.65f, 1, 0, 0.2f, 0.2f, 0.15f, 0.6f, 0.5f, 0, 1, 1, 1,
        0.346f, 1, 7, 0.4f, 320, 3600, 1, 160, 0.18f, 0, 0.5f, 0.25f,
        0.1f, 180, 0.12f, 1, 0.72f, 0.62f, -4, 0.45f, 1, 0.012f, 0.3f, 0.6f,
        350, 6000, 160, 0.06f, 1, -22, 4, 0.006f, 0.08f, 3, 0.8f, 1,
        0, 1, 38, 0, 0.7f, 4, 1, 130, -3, 0.7f, 1, 0,
        500, 0, 0.7f, 0, 1, 1400, 4.5f, 0.7f, 0, 0, 2000, 0,
        0.7f, 0, 0, 4000, 0, 0.7f, 0, 1, 7000, -2.5f, 0.7f, 2,
        1, 13000, 0, 0.7f, 3 } },};

// Trims compared exactly for the presets named here; the others only have to lie within the range.
// "Feral Acid" and "Silken Soft" hold the lowest and the highest trim, so changing either means
// changing the range ends in SharedValuesGivenRowsAndTrims as well.
const std::map<juce::String, float> kGivenTrims {
    { "INIT", 1.1878f },          { "Sovereign Lead", 0.67608297f }, { "Hyperdrive Pop", 0.83176374f },
    { "Detroit Acid", 0.691831f }, { "Feral Acid", 0.29853827f },    { "Silken Soft", 3.6843154f },
    { "Stadium Wide", 1.0f },     { "Riviera Tech", 1.0f },          { "Crown Roll", 1.0f },
    { "Velocity Hard", 1.0f },    { "Bunker Minimal", 1.0f },        { "Spectrum Drive", 1.0f },
    { "Slow Ember", 1.0f },       { "Leaden Murk", 1.0f },
};

// One run of neighbouring bank entries that share a category.
struct CategoryNames
{
    // Expected in the category field of each preset named in this run.
    const char* category;
    std::vector<const char*> names;
};

// The order of the runs and of the names inside them is the order of the bank, and so the program
// number a host sees. The runs hold 1 + 1 + 25 + 15 + 20 + 12 + 15 + 12 + 5 = 106 names.
// "Hyperdrive Pop" is the sixth of the run that starts at 74, hence index 79 in the tests below.
const CategoryNames kBankNames[] = {
    { "Bass", { "INIT" } },
    { "Signature", { "Sovereign Lead" } },
    { "Melodic House",
      { "Sunset Sub", "Afterglow Drift", "Twilight Bay", "Coliseum Drone", "Velvet Pluck", "Sunset Hold",
        "Highway Drive", "Nordic Push", "Onyx Dark", "Stellar Drift", "Stadium Wide", "Caravan Groove",
        "Coastal Warm", "Desert Mirage", "Velvet Lush", "Mind Drift", "Horizon Sunset", "Eastern Beat",
        "Riviera Tech", "Tidal Push", "Orchestral Drift", "Glass Euphoria", "Silken Soft", "Bay Reverb",
        "Coliseum Roll" } },
    { "Tech House",
      { "Hot Tech", "Tight Pocket", "Solar Bounce", "Crown Roll", "Blade Tech", "Dirt Funk", "West London",
        "Rebel Star", "Dub Roll", "Wild Dice", "Black Knight", "Harbour Tech", "Sub Jack", "Cellar Deep",
        "Mood Swing" } },
    { "Techno",
      { "Concrete Floor", "Code Bass", "Velocity Hard", "Chrome Raw", "Peak Hour", "Berlin Dark",
        "Bunker Minimal", "Engine Acid", "Steel Hard", "Twisted Acid", "Pivot Roll", "Iron Heavy",
        "Foundry Tech", "Aurora Melodic", "Stockholm Drive", "Cathedral Peak", "Hyperdrive", "Vanguard Prog",
        "Steppe Hypno", "Spectrum Drive" } },
    { "Industrial",
      { "Industrial Heavy", "Bridge Iron", "Scalpel Dub", "Hammer Brutal", "Forest Dark", "Vortex Deep",
        "Phase Lethal", "Sulphur EBM", "Headless Hard", "Iron Cage", "Static Noise", "Steel Shred" } },
    { "Experimental",
      { "Cornwall Drift", "Particle Grain", "Vintage Warm", "Midnight Rain", "Muffled Veil", "Hyperdrive Pop",
        "Fragment Glitch", "Holly Tone", "Lucid Circuit", "Fractured Haze", "Slow Ember", "Floating Pluck",
        "Leaden Murk", "Ritual Ash", "Liquid Bloom" } },
    { "Deep / Acid",
      { "Detroit Acid", "Chicago House", "NY Garage", "Basement Funk", "Tape Dust", "Soul Cellar", "Blue Motor",
        "Deep Reverie", "Sanctuary Deep", "Acid Seer", "Feral Acid", "Spartan Groove" } },
    { "Halo", { "Halo Roller", "Halo Deep Sub", "Halo Dark Filter", "Halo Pluck", "Halo Wide" } },
};

// The parameters a named preset leaves to the record's base values (oscMix, the arpeggiator) or to
// the parameter defaults.
const std::set<juce::String> kNotInBank { "oscMix",   "arpOn",    "arpPattern",     "arpRate",  "arpOctaves",
                                          "arpGate",  "arpSwing", "arpLatch",       "subPhaseReset",
                                          "filterBassComp", "eqLow", "eqMid",       "eqHigh",   "eqMidFreq",
                                          "clipOn",   "haloPitch", "lfoSync",       "lfoDiv" };

// Gives the first entry with exactly this name, so it relies on names being unique, which
// NamesCategoriesAndOrder checks for the factory bank.
int indexOfName (const std::vector<nolvpresets::Preset>& presets, const juce::String& name)
{
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name)
            return (int) i;
    // Callers must test for -1 before they cast to size_t, where it would become a huge index.
    return -1;
}

// Counts what the host hears while presets load.
class NotificationCounter final : public juce::AudioProcessorListener
{
public:
    // The map creates a missing entry at zero, so the first notification for an index counts as 1
    // and an index that was never notified has no entry at all.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++perIndex[index]; }
    // Pure virtual in the listener interface, so it has to be defined; changes of this kind are
    // not counted.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // The total alone cannot show that each parameter was notified once: one missed and another
    // notified twice give the same sum. The tests that need this also compare the size of
    // perIndex.
    int total() const
    {
        int n = 0;
        for (const auto& [i, c] : perIndex)
            n += c;
        return n;
    }

    // Public so that a test can clear it between two loads and look at the single counts.
    std::map<int, int> perIndex;
};

// GoogleTest builds a new fixture for each test, so every test starts with a processor of its own,
// and what one test selects or scrambles does not reach the next.
class PresetLoading : public ::testing::Test
{
protected:
    // Built with the default bank. Tests that need another bank or user files create a second
    // processor.
    nolvprocessor::NolvBassSynthAudioProcessor proc;

    // Throws for an unknown id, so a mistyped id ends the test with its name in the message
    // instead of a null dereference.
    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = proc.apvts().getParameter (id);
        if (p == nullptr)
            throw std::runtime_error (("no parameter " + id).toStdString());
        return *p;
    }

    // Gives the current value in the parameter's own units, as presets write them, and not in the
    // 0 to 1 form the host uses.
    float plain (const juce::String& id)
    {
        auto& p = param (id);
        return p.convertFrom0to1 (p.getValue());
    }

    // The default is held as 0 to 1 as well, so it takes the same conversion as plain() and the
    // two can be compared.
    float defaultOf (const juce::String& id)
    {
        auto& p = param (id);
        return p.convertFrom0to1 (p.getDefaultValue());
    }

    // Moves every parameter away from the value a preset would give it, so a load that skipped one
    // would show.
    void scrambleParameters()
    {
        // The two targets lie on opposite sides of the middle, so each value is asked to move by
        // at least about 0.33: 0.5 goes to 0.17, and 0.49 goes to 0.83.
        for (auto* p : proc.getParameters())
            p->setValueNotifyingHost (p->getValue() < 0.5f ? 0.83f : 0.17f);
        // Above the highest trim in the bank (3.6843154), so a trim that a load left untouched
        // cannot pass for the preset's own.
        proc.shared().presetTrim.store (5.0f);
    }

    // Keyed by id, so that two snapshots compare parameter by parameter with a plain ==.
    std::map<juce::String, float> snapshot()
    {
        std::map<juce::String, float> values;
        for (auto* p : proc.getParameters())
            if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
                values[r->getParameterID()] = r->convertFrom0to1 (r->getValue());
        return values;
    }

    // For values that went to 0 to 1 and back, which can cost the last digits. b is the expected
    // value, as it sets the tolerance.
    static bool near (float a, float b)
    {
        // Absolute up to a size of 1 and relative above it: 0.0001 for an expected 0.5, but 0.75
        // for an expected 7500.
        return std::abs (a - b) <= 1.0e-4f * std::max (1.0f, std::abs (b));
    }
};
} // namespace

//==============================================================================
TEST (PresetBank, NamesCategoriesAndOrder)
{
    // The table flattened to one name and category pair per bank entry, so that index i here is
    // index i in the bank.
    std::vector<std::pair<juce::String, juce::String>> expected;
    for (const auto& c : kBankNames)
        for (auto* n : c.names)
            expected.emplace_back (n, c.category);
    // Both size checks are ASSERTs because the loop below indexes expected with the bank's
    // positions.
    ASSERT_EQ ((int) expected.size(), kNumFactoryPresets);

    const auto bank = nolvpresets::makeFactoryPresets();
    // The count as a plain number on top of the constant, so adding or removing a preset has to be
    // confirmed here too.
    ASSERT_EQ ((int) bank.size(), 106);

    std::set<juce::String> seen;
    for (size_t i = 0; i < bank.size(); ++i)
    {
        const auto& p = bank[i];
        EXPECT_EQ (p.name, expected[i].first) << "entry " << i;
        EXPECT_EQ (p.category, expected[i].second) << p.name;
        EXPECT_FALSE (p.isUser) << p.name;
        EXPECT_EQ (p.file, juce::File()) << p.name;
        // insert() reports false for a name already in the set. A second preset of the same name
        // could not be reached by a lookup by name.
        EXPECT_TRUE (seen.insert (p.name).second) << "duplicate name " << p.name;

        // 4 to 16 ASCII letters and single inner blanks.
        const auto& n = p.name;
        EXPECT_TRUE (n.length() >= 4 && n.length() <= 16) << n;
        EXPECT_TRUE (n.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz ")) << n;
        // An outer blank would pass the letter check above; trim() would remove it, and the two
        // strings would differ.
        EXPECT_EQ (n.trim(), n) << n;
        EXPECT_FALSE (n.contains ("  ")) << n;
    }

    const auto& init = bank[0];
    EXPECT_EQ (init.name, "INIT");
    EXPECT_EQ (init.category, "Bass");
    // INIT is the bare record: base values and defaults with nothing on top. This is why loops
    // over overrides by position start at bank index 1.
    EXPECT_TRUE (init.overrides.empty());
    EXPECT_EQ (init.trim, 1.1878f);
}

TEST (PresetBank, EveryNamedPresetListsTheSameParametersInOrder)
{
    // Needed only for its parameter layout; no preset is loaded into it.
    nolvprocessor::NolvBassSynthAudioProcessor proc;
    std::set<juce::String> layoutIds;
    for (auto* p : proc.getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
            layoutIds.insert (r->getParameterID());
    // 137 parameters in the bank's order and 18 left out. A new parameter changes this number and
    // must go into one of the two lists.
    ASSERT_EQ (layoutIds.size(), 155u);

    // The order lists each parameter once, and together with the eighteen left out covers the layout.
    std::set<juce::String> orderIds;
    for (auto* id : kFactoryParamOrder)
    {
        EXPECT_TRUE (layoutIds.count (id)) << id;
        EXPECT_TRUE (orderIds.insert (id).second) << "twice: " << id;
        // The two lists must not overlap, or the sum below would count a parameter twice.
        EXPECT_FALSE (kNotInBank.count (id)) << id;
    }
    // With the present lists, 137 + 18 = 155.
    EXPECT_EQ (orderIds.size() + kNotInBank.size(), layoutIds.size());

    const auto bank = nolvpresets::makeFactoryPresets();
    for (size_t i = 1; i < bank.size(); ++i)
    {
        const auto& p = bank[i];
        // An ASSERT, since the next loop reads overrides up to kNumFactoryParams.
        ASSERT_EQ ((int) p.overrides.size(), kNumFactoryParams) << p.name;
        for (int k = 0; k < kNumFactoryParams; ++k)
            EXPECT_STREQ (nolvparams::idOf (p.overrides[(size_t) k].id), kFactoryParamOrder[k]) << p.name;
    }
}

// Walks parameter by parameter and not preset by preset, because a span is a statement about one
// column of the whole bank. The parameter's own range is the hard limit; the span is the tighter,
// exact one.
TEST (PresetBank, ValuesStayInTheirRangeAndTheBanksSpan)
{
    nolvprocessor::NolvBassSynthAudioProcessor proc;
    const auto bank = nolvpresets::makeFactoryPresets();

    for (int k = 0; k < kNumFactoryParams; ++k)
    {
        const auto& span = kSpans[k];
        // Stops at the first row out of step, as every later row would then be measured against
        // the wrong parameter.
        ASSERT_STREQ (span.id, kFactoryParamOrder[k]);
        auto* param = proc.apvts().getParameter (span.id);
        ASSERT_NE (param, nullptr) << span.id;
        const auto& range = param->getNormalisableRange();
        // Choices, switches and parameters with a step of 1 or more have to be given as whole
        // numbers.
        const bool integral = param->isDiscrete() || range.interval >= 1.0f;

        // Both start beyond any value in the bank, so the first preset replaces both.
        float lo = 1.0e9f, hi = -1.0e9f;
        std::set<float> used;
        for (size_t i = 1; i < bank.size(); ++i)
        {
            const float v = bank[i].overrides[(size_t) k].value;
            // Checked by itself because a NaN would leave no trace in lo and hi: std::min and
            // std::max keep their first argument when the comparison with the second is false.
            EXPECT_TRUE (std::isfinite (v)) << bank[i].name << " " << span.id;
            EXPECT_GE (v, range.start) << bank[i].name << " " << span.id;
            EXPECT_LE (v, range.end) << bank[i].name << " " << span.id;
            if (integral)
            {
                EXPECT_EQ (v, std::round (v)) << bank[i].name << " " << span.id;
            }
            lo = std::min (lo, v);
            hi = std::max (hi, v);
            used.insert (v);
        }

        if (span.isSet)
        {
            // Equality works both ways: a value no preset uses any more fails just as a new,
            // unlisted one does.
            EXPECT_EQ (used, std::set<float> (span.values.begin(), span.values.end())) << span.id;
        }
        else
        {
            // The ends must be reached and not merely respected: for the cutoff some preset has to
            // sit at exactly 48 and some preset at exactly 1200.
            EXPECT_EQ (lo, span.values[0]) << span.id;
            EXPECT_EQ (hi, span.values[1]) << span.id;
        }
    }
}

TEST (PresetBank, SharedValuesGivenRowsAndTrims)
{
    const auto bank = nolvpresets::makeFactoryPresets();

    // The same eleven parameters that have a one-value set in kSpans. Here a deviation is reported
    // with the name of the preset that has it.
    const std::map<juce::String, float> shared { { "coarse1", 0 }, { "detune1", 0 }, { "subOct", -1 },
                                                 { "compOn", 1 },  { "output", 1 },  { "pan", 0 },
                                                 { "eqOn0", 1 },   { "eqMode2", 0 }, { "eqQ6", 0.7f },
                                                 { "eqGain7", 0 }, { "eqMode7", 3 } };
    for (size_t i = 1; i < bank.size(); ++i)
        for (const auto& [id, v] : bank[i].overrides)
            if (auto it = shared.find (nolvparams::idOf (id)); it != shared.end())
            {
                EXPECT_EQ (v, it->second) << bank[i].name << " " << it->first;
            }

    for (const auto& row : kGivenRows)
    {
        const int i = indexOfName (bank, row.name);
        // Has to stop the test, as i is cast to size_t below.
        ASSERT_GE (i, 0) << row.name;
        ASSERT_EQ ((int) row.values.size(), kNumFactoryParams);
        for (int k = 0; k < kNumFactoryParams; ++k)
            EXPECT_EQ (bank[(size_t) i].overrides[(size_t) k].value, row.values[(size_t) k])
                << row.name << " " << kFactoryParamOrder[k];
    }

    // A start of 0 works for the highest because trims are positive factors; the lowest starts far
    // above any trim.
    float lo = 1.0e9f, hi = 0.0f;
    for (const auto& p : bank)
    {
        if (auto it = kGivenTrims.find (p.name); it != kGivenTrims.end())
        {
            EXPECT_EQ (p.trim, it->second) << p.name;
        }
        // The range is a statement about the named presets. INIT's 1.1878 lies between the two
        // ends.
        if (p.name != "INIT")
        {
            lo = std::min (lo, p.trim);
            hi = std::max (hi, p.trim);
        }
    }
    EXPECT_EQ (lo, 0.29853827f);
    EXPECT_EQ (hi, 3.6843154f);
}

TEST (PresetBank, NoTwoPresetsAreTheSame)
{
    const auto bank = nolvpresets::makeFactoryPresets();
    // b starts after a, so each pair is compared once and no preset with itself: 105 named presets
    // give 105 * 104 / 2 = 5460 pairs. INIT has no overrides to index and stays out.
    for (size_t a = 1; a < bank.size(); ++a)
        for (size_t b = a + 1; b < bank.size(); ++b)
        {
            // Counts positions and not sizes of difference: a cutoff of 620 against 621 counts as
            // much as 620 against 66.
            int differing = 0;
            for (int k = 0; k < kNumFactoryParams; ++k)
                differing += bank[a].overrides[(size_t) k].value != bank[b].overrides[(size_t) k].value ? 1 : 0;
            // Not merely distinct: each sound differs from every other in several settings.
            EXPECT_GE (differing, 8) << bank[a].name << " / " << bank[b].name;
        }
}

//==============================================================================
TEST_F (PresetLoading, TheFactoryBankIsTheProgramListAndTheUserFilesFollowIt)
{
    EXPECT_EQ (ProcessorProbe::factoryCount (proc), 106);
    EXPECT_EQ (ProcessorProbe::presets (proc)[1].name, "Sovereign Lead");
    // The last of 106 entries, so it also shows that nothing follows the factory bank out of
    // place.
    EXPECT_EQ (ProcessorProbe::presets (proc)[105].name, "Halo Wide");

    // A bank given at construction takes the built-in one's place; the user's files come after it
    // and are no programs.
    statetest::ScratchDataFolder scratch;
    // Saved before the small processor is built, because that processor is expected to have the
    // file in its list right after construction.
    statetest::saveUserPresets ({ "Mine" });
    const auto bank = nolvpresets::makeFactoryPresets();
    // Two entries are enough to tell the bank's size from the list's: two programs, but three
    // presets once "Mine" is added.
    nolvprocessor::NolvBassSynthAudioProcessor small ({ bank[0], bank[79] });
    EXPECT_EQ (ProcessorProbe::factoryCount (small), 2);
    EXPECT_EQ (small.getNumPrograms(), 2);
    EXPECT_EQ (small.getProgramName (1), "Hyperdrive Pop");
    // Index 2 exists in the preset list, as "Mine", yet it has no program name, because only the
    // given bank counts as programs.
    EXPECT_EQ (small.getProgramName (2), "");
    ASSERT_EQ (ProcessorProbe::presets (small).size(), 3u);
    EXPECT_EQ (ProcessorProbe::presets (small)[2].name, "Mine");
    EXPECT_TRUE (ProcessorProbe::presets (small)[2].isUser);
    EXPECT_EQ (ProcessorProbe::currentPreset (small).index(), 0) << "a new instance plays the bank's first entry";
}

TEST_F (PresetLoading, InitLoadsBaseValuesAndDefaults)
{
    // Without this, a processor that already stood at its defaults would pass even if the load did
    // nothing.
    scrambleParameters();
    proc.selectPreset (0);

    EXPECT_EQ (proc.shared().presetTrim.load(), 1.1878f);
    // INIT leaves both oscillator levels at full, and a load then shares them out by oscMix: at
    // 0.5 each gets 0.5. RecordRules shows the other case, where one level below full keeps both
    // as they are.
    EXPECT_FLOAT_EQ (plain ("level1"), 0.5f);
    EXPECT_FLOAT_EQ (plain ("level2"), 0.5f);

    // Base values where the record has them (the levels split by the mix), defaults elsewhere.
    const nolvpresets::Preset base;
    std::set<juce::String> baseIds;
    for (const auto& [typedId, v] : base.baseValues)
    {
        const juce::String id = nolvparams::idOf (typedId);
        baseIds.insert (id);
        // The levels are left out because what arrives is the split value and not the one in the
        // record; they were checked above.
        if (typedId != nolvparams::ParamId::level1 && typedId != nolvparams::ParamId::level2)
        {
            EXPECT_TRUE (near (plain (id), v)) << id << " " << plain (id) << " vs " << v;
        }
    }
    // A set, so an id listed twice among the base values would make it too small.
    EXPECT_EQ ((int) baseIds.size(), nolvpresets::Preset::numBaseValues);

    // Whatever the record does not mention must return to its default and not keep the scrambled
    // value.
    for (auto* p : proc.getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! baseIds.count (r->getParameterID()))
            {
                EXPECT_TRUE (near (plain (r->getParameterID()), defaultOf (r->getParameterID())))
                    << r->getParameterID();
            }
}

TEST_F (PresetLoading, NamedPresetLoadsItsRowAndTrim)
{
    // The lowest and the highest trim, the first named preset and the last entry of the bank.
    for (const juce::String name : { "Feral Acid", "Silken Soft", "Sovereign Lead", "Halo Wide" })
    {
        // Inside the loop, so that values left by the previous name cannot pass for loaded ones.
        scrambleParameters();
        const int i = indexOfName (ProcessorProbe::presets (proc), name);
        // Above 0 and not merely found: 0 is INIT, which has no row to compare.
        ASSERT_GT (i, 0) << name;
        proc.selectPreset (i);

        const auto& p = ProcessorProbe::presets (proc)[(size_t) i];
        // The trim is compared exactly, as it is stored as it stands, while the parameters below
        // need near() for their way through 0 to 1.
        EXPECT_EQ (proc.shared().presetTrim.load(), p.trim) << name;
        for (const auto& [typedId, v] : p.overrides)
        {
            const juce::String id = nolvparams::idOf (typedId);
            EXPECT_TRUE (near (plain (id), v)) << name << " " << id << " " << plain (id) << " vs " << v;
        }

        // The parameters the bank leaves out: the mix and the arpeggiator from the base values,
        // everything else at its default.
        EXPECT_FLOAT_EQ (plain ("oscMix"), 0.5f);
        EXPECT_EQ (plain ("arpOn"), 0.0f);
        EXPECT_EQ (plain ("arpRate"), 4.0f);
        for (const auto* id : { "subPhaseReset", "filterBassComp", "eqLow", "eqMidFreq", "clipOn", "haloPitch",
                                "lfoSync", "lfoDiv" })
            EXPECT_TRUE (near (plain (id), defaultOf (id))) << name << " " << id;

        // Values shared by all named presets, written out here so that the check does not depend
        // on the row read from the bank.
        EXPECT_EQ (plain ("compOn"), 1.0f);
        EXPECT_EQ (plain ("output"), 1.0f);
        EXPECT_EQ (plain ("pan"), 0.0f);
        EXPECT_EQ (plain ("subOct"), -1.0f);
        EXPECT_EQ (plain ("eqOn0"), 1.0f);
        EXPECT_EQ (plain ("eqMode7"), 3.0f);
    }

    EXPECT_EQ (ProcessorProbe::presets (proc)[(size_t) indexOfName (ProcessorProbe::presets (proc), "Feral Acid")].trim, 0.29853827f);
}

TEST_F (PresetLoading, OneHostNotificationPerParameterEveryTime)
{
    NotificationCounter counter;
    proc.addListener (&counter);

    const int numParams = (int) proc.getParameters().size();
    // 0 has no overrides and 79 has a full row; both must give the same number of notifications.
    for (int index : { 0, 79, 79 })   // also when nothing changes: the same preset twice
    {
        // Otherwise the counts of the previous load would add up and every later check would see 2
        // or 3.
        counter.perIndex.clear();
        proc.selectPreset (index);
        EXPECT_EQ (counter.total(), numParams) << "preset " << index;
        // Together with the total this rules out one parameter missed and another notified twice:
        // the total would still fit, but the map would be one entry short.
        EXPECT_EQ ((int) counter.perIndex.size(), numParams) << "preset " << index;
        for (const auto& [i, c] : counter.perIndex)
            EXPECT_EQ (c, 1) << "parameter " << i;
    }

    // The counter is a local and is destroyed before the fixture's processor, which must not be
    // left with a pointer to it.
    proc.removeListener (&counter);
}

TEST_F (PresetLoading, LoadingTwiceGivesTheSameSound)
{
    proc.selectPreset (42);
    const auto first = snapshot();
    const float trim = proc.shared().presetTrim.load();
    // Moves everything away between the loads, so that the second one has to write each value
    // again.
    scrambleParameters();
    proc.selectPreset (42);
    // Exact equality and not near(): the same numbers take the same path both times, so even
    // rounding must repeat.
    EXPECT_EQ (snapshot(), first);
    EXPECT_EQ (proc.shared().presetTrim.load(), trim);
}

TEST_F (PresetLoading, RecordRules)
{
    // Levels not both at full pass through; the later of two overrides wins; values beyond a
    // range stop at its end.
    using P = nolvparams::ParamId;
    nolvpresets::Preset p;
    p.name = "Custom";
    // Below full, so the split by oscMix does not apply: level1 arrives as 0.8 and level2 keeps
    // its base value of 1.
    p.setBase<P::level1> (0.8f);
    p.trim = 0.5f;
    // One case each for a repeated id (500, then 650), a value above its range (99 ends at 18) and
    // one below it (-4 ends at 0).
    p.overrides = { { P::cutoff, 500.0f }, { P::cutoff, 650.0f }, { P::resonance, 99.0f }, { P::delayFb, -4.0f } };
    nolvprocessor::NolvBassSynthAudioProcessor custom ({ nolvpresets::makeFactoryPresets().front(), p });

    NotificationCounter counter;
    custom.addListener (&counter);
    custom.selectPreset (1);
    custom.removeListener (&counter);

    // The repeated cutoff must not cause a second notification, so the duplicate has to be settled
    // before the host is told.
    EXPECT_EQ (counter.total(), (int) custom.getParameters().size());
    EXPECT_FLOAT_EQ (statetest::plain (custom, "level1"), 0.8f);
    EXPECT_FLOAT_EQ (statetest::plain (custom, "level2"), 1.0f);
    EXPECT_NEAR (statetest::plain (custom, "cutoff"), 650.0f, 0.05f);
    EXPECT_FLOAT_EQ (statetest::plain (custom, "resonance"), 18.0f);
    EXPECT_FLOAT_EQ (statetest::plain (custom, "delayFb"), 0.0f);
    EXPECT_EQ (custom.shared().presetTrim.load(), 0.5f);
}

// An index slipping out of the selection unnoticed (compared, passed on or used as a list index as
// if it were an int) is what index() is there to make visible.
static_assert (! std::is_convertible_v<nolvpresets::PresetSelection, int>, "the selection converts to int only through index()");

TEST_F (PresetLoading, SelectionAndHostPrograms)
{
    EXPECT_EQ (proc.getNumPrograms(), 106);
    EXPECT_EQ (proc.getProgramName (0), "INIT");
    EXPECT_EQ (proc.getProgramName (79), "Hyperdrive Pop");
    EXPECT_EQ (proc.getProgramName (-1), "");
    // One past the last valid index, 105.
    EXPECT_EQ (proc.getProgramName (106), "");

    statetest::restoreWithGonePreset (proc, "Gone");
    proc.selectPreset (3);
    EXPECT_EQ (ProcessorProbe::currentPreset (proc).index(), 3);
    EXPECT_EQ (proc.getCurrentProgram(), 3);
    // Choosing an existing preset must also clear the name kept for one that could not be found.
    EXPECT_TRUE (ProcessorProbe::currentPreset (proc).get().missingName.isEmpty());

    // A program number past the end stops at the last factory entry, and a negative one at 0. The
    // trim is checked as well, to show that the preset was really loaded and not just its number
    // stored.
    proc.setCurrentProgram (100000);
    EXPECT_EQ (proc.getCurrentProgram(), 105);
    EXPECT_EQ (proc.shared().presetTrim.load(), ProcessorProbe::presets (proc)[105].trim);
    proc.setCurrentProgram (-5);
    EXPECT_EQ (proc.getCurrentProgram(), 0);
    EXPECT_EQ (proc.shared().presetTrim.load(), 1.1878f);

    // Beyond the end of the list the last entry is taken; a user entry leaves the host's program
    // alone. The user preset keeps the trim of the preset it was saved from.
    statetest::ScratchDataFolder scratch;
    // Selected before saving, so that the user preset takes over the trim of "Halo Wide".
    proc.setCurrentProgram (105);
    ASSERT_TRUE (proc.saveUserPreset ("Extra"));
    const float extraTrim = ProcessorProbe::presets (proc)[105].trim;
    // If the two trims were equal, the last check could not tell a loaded trim from the one INIT
    // left behind.
    ASSERT_NE (extraTrim, 1.1878f);
    // Back to INIT, so that both the program number and the trim have a known value before the
    // user entry is selected.
    proc.setCurrentProgram (0);
    ASSERT_EQ (proc.shared().presetTrim.load(), 1.1878f);
    // Unlike setCurrentProgram, which stops at the factory entries, this stops at the end of the
    // whole list and so lands on the user preset.
    proc.selectPreset (1000);
    EXPECT_EQ (ProcessorProbe::presets (proc).back().name, "Extra");
    EXPECT_EQ (ProcessorProbe::currentPreset (proc).index(), (int) ProcessorProbe::presets (proc).size() - 1);
    // Still INIT's number from above, although the selection itself has moved to "Extra".
    EXPECT_EQ (proc.getCurrentProgram(), 0);
    EXPECT_EQ (proc.shared().presetTrim.load(), extraTrim);
}
