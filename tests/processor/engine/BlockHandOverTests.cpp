// The engine hands the effect units' settings and the EQ bands' values over only in blocks whose
// values changed: a host that splits its blocks at automation points or plays in blocks of a few
// samples must not pay for the same settings again and again. Handing over the same values again
// changes nothing, so skipping it must leave every sample as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/DspProbes.h"
#include "tests/EqProbe.h"
#include "tests/EngineAccess.h"
#include "tests/TestSupport.h"

namespace
{
constexpr double kRate = 48000.0;

// Blocks of these lengths, in turn: single samples, odd lengths and a host's usual ones.
constexpr int kBlockSizes[] = { 1, 7, 16, 1, 33, 64, 3, 512, 1, 128 };

int blockSizeAt (int index) { return kBlockSizes[(size_t) index % std::size (kBlockSizes)]; }

// Renders `total` samples in the sizes above (or `sizeAt (blockIndex)`, at most 512) with note 36
// held from the start; before each block `beforeBlock (blockIndex, blockStart)` may move
// parameters as an editor would.
template <typename BeforeBlock, typename SizeAt = int (*) (int)>
void renderSplit (nolvtest::Host& h, int total, BeforeBlock&& beforeBlock, SizeAt sizeAt = blockSizeAt)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    int index = 0;
    for (int start = 0; start < total; ++index)
    {
        const int n = juce::jmin (sizeAt (index), total - start);
        buffer.setSize (2, n, false, false, true);
        midi.clear();
        if (start == 0)
            nolvtest::noteOn (midi, 0, 36, 100);
        beforeBlock (index, start);
        h.p().processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
        {
            h.left.push_back (buffer.getSample (0, i));
            h.right.push_back (buffer.getSample (1, i));
        }
        start += n;
    }
}

// Two renders' samples, bit for bit.
void expectSameSamples (const std::pair<std::vector<float>, std::vector<float>>& a,
                        const std::pair<std::vector<float>, std::vector<float>>& b)
{
    ASSERT_EQ (a.first.size(), b.first.size());
    EXPECT_GT (nolvtest::rms (b.first, 0, b.first.size()), 0.01);
    EXPECT_EQ (std::memcmp (a.first.data(), b.first.data(), b.first.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (a.second.data(), b.second.data(), b.second.size() * sizeof (float)), 0);
}

void everyUnitOn (nolvtest::Host& h)
{
    for (auto* id : { "delayOn", "chorusOn", "distOn", "reverbOn", "compOn" })
        h.set (id, 1.0f);
    h.set ("delayMix", 0.4f);
    h.set ("chorusMix", 0.5f);
    h.set ("distMix", 0.6f);
    h.set ("reverb", 0.5f);
    h.set ("compThr", -20.0f);
    for (int b = 0; b < 8; ++b)
    {
        h.set ("eqOn" + juce::String (b), 1.0f);
        h.set ("eqGain" + juce::String (b), b % 2 == 0 ? 3.0f : -2.0f);
    }
}
} // namespace

TEST (BlockHandOver, SettingsAreHandedOverOnlyWhenTheyChange)
{
    nolvtest::Host h (kRate, 512);
    everyUnitOn (h);
    h.prepare();
    const auto& counts = NolvEngineAccess::handOvers (nolvtest::engine (h.p()));

    struct Step
    {
        const char* what;
        const char* id;        // nullptr: nothing moves
        float value;
        int fxAfter, eqAfter;  // hand-overs counted by the end of the step
        int recordsAfter;      // block records read from the parameters by then
        double bpm = 120.0;    // the host's tempo through the step
    };
    const Step steps[] = {
        { "first blocks after prepare", nullptr, 0.0f, 1, 1, 1 },
        { "nothing moves", nullptr, 0.0f, 1, 1, 1 },
        { "distortion drive", "distDrive", 0.9f, 2, 1, 2 },
        { "reverb size", "reverbSize", 0.2f, 3, 1, 3 },
        { "compressor attack", "compAtk", 0.05f, 4, 1, 4 },
        { "EQ band gain", "eqGain3", 6.0f, 4, 2, 5 },
        { "EQ band mode", "eqMode5", 5.0f, 4, 3, 6 },
        { "a voice parameter only", "cutoff", 1500.0f, 4, 3, 7 },
        { "nothing moves again", nullptr, 0.0f, 4, 3, 7 },
        { "the delay synced to the tempo", "delaySync", 1.0f, 5, 3, 8 },
        { "another tempo: the delay's time", nullptr, 0.0f, 6, 3, 8, 90.0 },
        { "the same value set again: read, nothing handed over", "cutoff", 1500.0f, 6, 3, 9, 90.0 },
    };
    const auto fxBefore = counts.fx, eqBefore = counts.eq, recordsBefore = counts.records;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        if (step.id != nullptr)
            h.set (step.id, step.value);
        h.playHead.bpm = step.bpm;
        // Forty blocks of one to 512 samples: a change is taken in the first of them, once.
        renderSplit (h, 2000, [] (int, int) {});
        EXPECT_EQ (counts.fx - fxBefore, (uint64_t) step.fxAfter);
        EXPECT_EQ (counts.eq - eqBefore, (uint64_t) step.eqAfter);
        EXPECT_EQ (counts.records - recordsBefore, (uint64_t) step.recordsAfter);
    }

    // A new preparation starts over: the first block reads the record and hands both over again.
    h.prepare();
    renderSplit (h, 200, [] (int, int) {});
    EXPECT_EQ (counts.fx - fxBefore, 7u);
    EXPECT_EQ (counts.eq - eqBefore, 4u);
    EXPECT_EQ (counts.records - recordsBefore, 10u);
}

TEST (BlockHandOver, SkippingTheSameSettingsLeavesEverySampleAsItWas)
{
    // The same render twice: once as the engine runs, once with every block handing everything
    // over and reading the record again (as before the skipping). Parameters move between blocks
    // of every length, including an EQ mode change during a running crossfade, units switched
    // off and on, and the voice's and halo's smoothed settings moved while others still ramp
    // (the stages take their resting values again only when the record was read).
    auto renderWith = [] (bool handOverEveryBlock)
    {
        nolvtest::Host h (kRate, 512);
        everyUnitOn (h);
        h.prepare();
        renderSplit (h, 24000, [&] (int index, int)
        {
            switch (index)
            {
                case 30: h.set ("distDrive", 0.9f); h.set ("eqGain2", 7.0f); break;
                case 31: h.set ("eqMode2", 1.0f); break;
                case 33: h.set ("eqMode2", 3.0f); break;   // waits behind the running crossfade
                case 60: h.set ("reverbSize", 0.3f); h.set ("reverbDamp", 0.2f); break;
                case 61: h.set ("compAtk", 0.002f); h.set ("compRel", 0.4f); break;
                case 90: h.set ("delayOn", 0.0f); h.set ("eqOn4", 0.0f); break;
                case 95: h.set ("delayOn", 1.0f); h.set ("chorusRate", 3.0f); break;
                case 120: h.set ("distTone", 0.1f); h.set ("delayTime", 0.05f); break;
                case 150: h.set ("reverb", 0.0f); h.set ("eqFreq6", 300.0f); break;
                case 160: h.set ("haloOn", 1.0f); h.set ("haloAmount", 0.6f); break;
                case 163: h.set ("level1", 0.3f); h.set ("lfoDepth", 0.4f); break;
                case 180: h.set ("detune1", 0.5f); h.set ("fSustain", 0.2f); h.set ("haloTone", 0.3f); break;
                case 181: h.set ("modwheelDest", 2.0f); break;
                case 200: h.set ("osc1Wave", 1.0f); h.set ("attack", 0.05f); h.set ("fDecay", 0.2f); break;
                case 201: h.set ("osc1Wave", 2.0f); h.set ("subWave", 1.0f); break;   // waits behind the fade
                case 235: h.set ("unisonDetune", 0.5f); h.set ("subOn", 1.0f); h.set ("haloPitch", 7.0f); break;
                case 245: h.set ("octave", 1.0f); h.set ("lfoShape", 2.0f); h.set ("lfoDest", 1.0f); break;
                case 260: h.set ("pan", -0.4f); h.set ("haloModLfo", 1.0f); break;
                default: break;
            }
            if (handOverEveryBlock)
                NolvEngineAccess::forgetHandedOver (nolvtest::engine (h.p()));
        });
        return std::make_pair (h.left, h.right);
    };

    expectSameSamples (renderWith (false), renderWith (true));
}

TEST (BlockHandOver, RestingEqKeepsItsPlanAndPublishedGraphUntilSomethingMoves)
{
    // A resting EQ works out which bands run and their coefficients once, and publishes the
    // editor's graph once, however many blocks follow; a ramp (every sample changes the
    // coefficients) publishes in each of its blocks and makes one new plan when it ends.
    nolvtest::Host h (kRate, 512);
    everyUnitOn (h);
    h.prepare();
    auto& engine = nolvtest::engine (h.p());
    renderSplit (h, 2000, [] (int, int) {});
    const auto plans = NolvEngineAccess::eq (engine).planCount();
    const auto shown = NolvEngineAccess::handOvers (engine).eqShown;
    EXPECT_GE (plans, 1u);
    EXPECT_GE (shown, 1u);

    renderSplit (h, 6000, [] (int, int) {});   // about 120 blocks of one to 512 samples
    EXPECT_EQ (NolvEngineAccess::eq (engine).planCount(), plans);
    EXPECT_EQ (NolvEngineAccess::handOvers (engine).eqShown, shown);

    // A 50 ms gain ramp (2400 samples) over blocks of one to 512 samples, then rest again.
    h.set ("eqGain3", 6.0f);
    renderSplit (h, 6000, [] (int, int) {});
    EXPECT_EQ (NolvEngineAccess::eq (engine).planCount(), plans + 1);
    EXPECT_GT (NolvEngineAccess::handOvers (engine).eqShown, shown + 10);
    const auto shownAfterRamp = NolvEngineAccess::handOvers (engine).eqShown;
    renderSplit (h, 6000, [] (int, int) {});
    EXPECT_EQ (NolvEngineAccess::eq (engine).planCount(), plans + 1);
    EXPECT_EQ (NolvEngineAccess::handOvers (engine).eqShown, shownAfterRamp);

    // The graph shows what the bands hold.
    const auto& shared = h.p().shared();
    for (size_t b = 0; b < 8; ++b)
    {
        const auto c = shared.eqBands[b].load();
        const auto held = nolvdsp::Eq8Probe { NolvEngineAccess::eq (engine) }.band (b).left.coefficients();
        EXPECT_EQ (c[0], held.b0) << "band " << b;
        EXPECT_EQ (c[3], held.a1) << "band " << b;
    }
}

TEST (BlockHandOver, RestingEffectValuesAreWrittenOnlyWhileSomethingMoves)
{
    // The effect units read their smoothed settings chunk by chunk: a resting smoother's values
    // are written once and kept, a ramp writes them in each of its chunks, and resting again
    // keeps them once more. Blocks of one sample take no array at all.
    nolvtest::Host h (kRate, 512);
    everyUnitOn (h);
    h.prepare();
    auto& fx = NolvEngineAccess::fx (nolvtest::engine (h.p()));
    renderSplit (h, 2000, [] (int, int) {});
    const auto settled = fx.valueFills();
    EXPECT_GE (settled, 1u);

    renderSplit (h, 6000, [] (int, int) {});   // about 120 blocks of one to 512 samples
    EXPECT_EQ (fx.valueFills(), settled);

    // A 20 ms ramp of the delay's mix (960 samples), then rest again.
    h.set ("delayMix", 0.8f);
    renderSplit (h, 6000, [] (int, int) {});
    const auto afterRamp = fx.valueFills();
    EXPECT_GT (afterRamp, settled + 5);
    renderSplit (h, 6000, [] (int, int) {});
    EXPECT_EQ (fx.valueFills(), afterRamp);
}

TEST (BlockHandOver, KeepingRestingEffectValuesLeavesEverySampleAsItWas)
{
    // The same render twice: once as the engine runs, once with the units' kept values forgotten
    // before every block (so that every chunk writes its values, as before the keeping; no block
    // here is longer than one chunk). Settings ramp, switch and rest in blocks of every length up
    // to a chunk, single samples included; one ramp runs in single samples only (which take no
    // array), so the array still holds the value from before it when the next chunk comes.
    constexpr int sizes[] = { 1, 7, 16, 1, 33, 64, 3, 64, 1, 40, 2 };
    auto sizeAt = [&sizes] (int index)
    {
        return index >= 400 && index < 1500 ? 1 : sizes[(size_t) index % std::size (sizes)];
    };
    auto renderWith = [&sizeAt] (bool forgetEveryBlock)
    {
        nolvtest::Host h (kRate, 512);
        everyUnitOn (h);
        h.prepare();
        renderSplit (h, 36000, [&] (int index, int)
        {
            switch (index)
            {
                case 40: h.set ("distDrive", 0.9f); h.set ("delayMix", 0.7f); break;
                case 90: h.set ("reverbLowCut", 300.0f); h.set ("compMakeup", 4.0f); break;
                case 150: h.set ("delayOn", 0.0f); h.set ("chorusDepth", 0.9f); break;
                case 200: h.set ("delayOn", 1.0f); h.set ("reverbPreDelay", 0.02f); break;
                case 300: h.set ("compRatio", 9.0f); h.set ("distOut", -6.0f); break;
                case 400: h.set ("delayMix", 0.2f); h.set ("reverbLowCut", 120.0f); break;
                default: break;
            }
            if (forgetEveryBlock)
                NolvEngineAccess::fx (nolvtest::engine (h.p())).forgetKeptValues();
        }, sizeAt);
        return std::make_pair (h.left, h.right);
    };

    expectSameSamples (renderWith (false), renderWith (true));
}

TEST (BlockHandOver, SkippingTheCopiesUnchangedTargetsLeavesEverySampleAsItWas)
{
    // The same render twice: once as the engine runs, once with every copy's gain, spread and
    // drift targets set in every block (as before the unchanged ones were skipped and silent
    // copies left out of the drift). The copy count falls and rises so that
    // copies fall silent and come back after one to three single-sample blocks, after many, and
    // in blocks of every length. Besides the samples, the drift ramps of the copies rendered are
    // compared after every block: a drift step is a few millionths of a cent, below a float's
    // last bit for most of a ramp, so a ramp restarted one sample late sounds the same for a long
    // while.
    struct Render
    {
        std::pair<std::vector<float>, std::vector<float>> samples;
        std::vector<float> ramps;   // current, target, step and countdown of each copy rendered
    };
    auto renderWith = [] (bool everyCopyEveryBlock, int total, auto&& sizeAt, auto&& copiesAt)
    {
        nolvtest::Host h (kRate, 512);
        h.set ("unisonVoices", 8.0f);
        h.set ("unisonDetune", 0.7f);
        h.prepare();
        Render r;
        auto probe = nolvtest::voiceProbeOf (h.p());
        renderSplit (h, total, [&] (int index, int)
        {
            for (int k = 0; index > 0 && k < probe.unisonRenderCount(); ++k)
            {
                const auto& d = probe.unisonDrift()[(size_t) k];
                const nolvdsp::SmootherProbe ramp { d };
                r.ramps.insert (r.ramps.end(), { d.getCurrentValue(), d.getTargetValue(), ramp.step(), (float) ramp.countdown() });
            }
            if (const int copies = copiesAt (index); copies > 0)
                h.set ("unisonVoices", (float) copies);
            if (everyCopyEveryBlock)
                nolvtest::voiceOf (h.p()).everyCopyNextBlock();
        }, sizeAt);
        r.samples = std::make_pair (h.left, h.right);
        return r;
    };
    auto expectSame = [] (const Render& a, const Render& b)
    {
        expectSameSamples (a.samples, b.samples);
        ASSERT_EQ (a.ramps.size(), b.ramps.size());
        EXPECT_EQ (std::memcmp (a.ramps.data(), b.ramps.data(), a.ramps.size() * sizeof (float)), 0);
    };

    {
        SCOPED_TRACE ("a phrase of falls and rises");
        auto sizeAt = [] (int index) { return index < 4000 ? 1 : blockSizeAt (index); };
        auto copiesAt = [] (int index)
        {
            switch (index)
            {
                case 100: return 2;     // six copies fade out over 720 samples
                case 823: return 8;     // back after three silent blocks
                case 1500: return 3;
                case 2300: return 8;    // back after about 80
                case 3000: return 1;
                case 3721: return 5;    // back after one
                case 4100: return 6;
                case 4200: return 2;
                case 4400: return 8;
                default: return 0;
            }
        };
        expectSame (renderWith (false, 40000, sizeAt, copiesAt), renderWith (true, 40000, sizeAt, copiesAt));
    }

    // One copy of eight falling silent moves the others' mean by about a float's last bit, so its
    // own target may rest through the blocks it is silent, its ramp left where the fade ended:
    // falls at many moments, each back after one to three blocks.
    for (int trial = 0; trial < 24; ++trial)
    {
        SCOPED_TRACE ("the last copy out and back, trial " + std::to_string (trial));
        const int fall = 200 + 37 * trial, rise = fall + 720 + 1 + trial % 3;
        auto sizeAt = [] (int) { return 1; };
        auto copiesAt = [fall, rise] (int index) { return index == fall ? 7 : (index == rise ? 8 : 0); };
        expectSame (renderWith (false, 3000, sizeAt, copiesAt), renderWith (true, 3000, sizeAt, copiesAt));
    }
}

TEST (BlockHandOver, SwitchedOffUnitsAreFedInRunsAndSoundAsIfFedEveryBlock)
{
    // A unit switched off (its on amount resting at 0) or mixed fully dry passes its input as it
    // is, but is still fed, so that switching it on brings in a settled unit. In small blocks it
    // is fed in runs of many blocks' samples instead of once per block.
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, float>> settings;
        unsigned unitsRunEveryBlock;
    };
    const Case cases[] = {
        { "every unit off", { { "delayOn", 0.0f }, { "chorusOn", 0.0f }, { "distOn", 0.0f }, { "reverbOn", 0.0f }, { "compOn", 0.0f } }, 0 },
        { "INIT: delay, chorus and distortion on but mixed dry", {}, 2 },
        { "the compressor mixed dry as well", { { "compMix", 0.0f } }, 1 },
        { "every unit mixed in", { { "delayMix", 0.3f }, { "chorusMix", 0.3f }, { "distMix", 0.3f } }, 5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        nolvtest::Host h (kRate, 512);
        for (const auto& [id, value] : c.settings)
            h.set (id, value);
        h.prepare();
        const nolvdsp::FxChainProbe fx { NolvEngineAccess::fx (nolvtest::engine (h.p())) };
        renderSplit (h, 1024, [] (int, int) {}, [] (int) { return 1; });
        const auto before = fx.unitRuns();
        renderSplit (h, 2048, [] (int, int) {}, [] (int) { return 1; });
        const unsigned held = (unsigned) nolvfx::kNumFxUnits - c.unitsRunEveryBlock;
        EXPECT_LE (fx.unitRuns() - before, c.unitsRunEveryBlock * 2048u + held * (2048u / 64u));
        EXPECT_GE (fx.unitRuns() - before, c.unitsRunEveryBlock * 2048u + held * 2u);
    }

    // The same render twice in the same blocks: once as the engine runs, once with every unit run
    // in every block. Units rest switched off while their settings move and the host's tempo
    // moves the synchronised delay; they are switched on, fade out and rest off again, in the
    // chain's order moved; they rest switched on but mixed fully dry, and are mixed in again; in
    // blocks of one sample, of odd lengths and as long as a hold.
    auto renderWith = [] (bool holding, int (*sizeAt) (int))
    {
        nolvtest::Host h (kRate, 512);
        everyUnitOn (h);
        for (auto* id : { "delayOn", "chorusOn", "distOn", "reverbOn", "compOn" })
            h.set (id, 0.0f);
        h.set ("delaySync", 1.0f);
        h.prepare();
        nolvdsp::FxChainProbe { NolvEngineAccess::fx (nolvtest::engine (h.p())) }.holdInput (holding);
        // The moves, each made before the first block that starts at or after its sample.
        constexpr int movesAt[] = { 3000, 5000, 8000, 11000, 15000, 19000, 24000, 30000, 38000, 42000, 45000, 51000, 56000, 62000 };
        int done = 0;
        renderSplit (h, 72000, [&] (int, int start)
        {
            for (; done < (int) std::size (movesAt) && movesAt[done] <= start; ++done)
            {
                switch (done)
                {
                    case 0: h.set ("delayFb", 0.8f); h.set ("reverbSize", 0.95f); h.set ("distDrive", 1.0f); break;
                    case 1: h.set ("chorusRate", 4.0f); h.set ("compThr", -35.0f); h.playHead.bpm = 97.0; break;
                    case 2: h.set ("reverbOn", 1.0f); h.set ("distOn", 1.0f); break;
                    case 3: h.set ("delayOn", 1.0f); h.set ("chorusOn", 1.0f); h.set ("compOn", 1.0f); break;
                    case 4: h.p().swapFxOrder (0, 3); h.playHead.bpm = 133.0; break;
                    case 5: h.set ("reverbOn", 0.0f); h.set ("delayOn", 0.0f); break;
                    case 6: h.set ("distOn", 0.0f); h.set ("chorusOn", 0.0f); h.set ("reverbDamp", 0.1f); break;
                    case 7: h.set ("reverbOn", 1.0f); h.set ("distOn", 1.0f); break;
                    case 8: h.set ("compOn", 0.0f); h.set ("delayOn", 1.0f); break;
                    // On, and mixed fully dry: resting there, fading to it and from it.
                    case 9: h.set ("delayMix", 0.0f); h.set ("chorusOn", 1.0f); h.set ("chorusMix", 0.0f); break;
                    case 10: h.set ("distMix", 0.0f); h.set ("compOn", 1.0f); h.set ("compMix", 0.0f); break;
                    case 11: h.set ("delayFb", 0.3f); h.set ("chorusDepth", 0.9f); h.set ("distTone", 0.2f); break;
                    case 12: h.set ("delayMix", 0.5f); h.set ("distMix", 0.7f); break;
                    case 13: h.set ("chorusMix", 0.6f); h.set ("compMix", 1.0f); h.set ("distMix", 0.0f); break;
                    default: break;
                }
            }
        }, sizeAt);
        return std::make_pair (h.left, h.right);
    };

    static constexpr int mixed[] = { 1, 7, 16, 1, 33, 64, 3, 100, 1, 128, 158, 512 };
    const std::pair<const char*, int (*) (int)> patterns[] = {
        { "single samples", [] (int) { return 1; } },
        { "mixed sizes", [] (int index) { return mixed[(size_t) index % std::size (mixed)]; } },
        { "odd sizes around a hold", [] (int index) { return 1 + (index * 37) % 140; } },
    };
    for (const auto& [what, sizeAt] : patterns)
    {
        SCOPED_TRACE (what);
        expectSameSamples (renderWith (true, sizeAt), renderWith (false, sizeAt));
    }
}
