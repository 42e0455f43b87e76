// The effect units' descriptions against the engine's chain. The editor shows a unit's controls,
// screen and faceplate by its description; the engine plays the unit class its list holds at the
// same number. Both must mean the same unit: a description row out of order, or a control missing
// from it or listed under another unit, puts a knob on one faceplate that moves another unit.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <utility>

#include "processor/fx/FxUnits.h"
#include "processor/PluginProcessor.h"
#include "processor/dsp/FxChain.h"
#include "tests/EngineAccess.h"

namespace
{
using P = nolvparams::ParamId;
using Moved = std::array<bool, nolvfx::kNumFxUnits>;

// Which units' records differ between two sets of settings, a unit being the chain's list entry
// at its number.
template <size_t... I>
Moved recordsMoved (const nolvdsp::FxSettings& a, const nolvdsp::FxSettings& b, std::index_sequence<I...>)
{
    Moved moved {};
    ((moved[I] = std::memcmp (&(a.*std::tuple_element_t<I, nolvdsp::FxSlots>::settings),
                              &(b.*std::tuple_element_t<I, nolvdsp::FxSlots>::settings),
                              sizeof (a.*std::tuple_element_t<I, nolvdsp::FxSlots>::settings))
                  != 0),
     ...);
    return moved;
}

Moved recordsMoved (const nolvdsp::FxSettings& a, const nolvdsp::FxSettings& b)
{
    return recordsMoved (a, b, std::make_index_sequence<nolvfx::kNumFxUnits> {});
}
} // namespace

// Every parameter of the plug-in is moved to the other end of its range, with the delay's SYNC off
// and on (DIV counts only synchronised, TIME only free): a unit's record in the chain moves only
// for the controls its description lists, and each control it lists moves it.
TEST (FxUnitDescriptions, EachControlMovesItsOwnUnitInTheChainAndNoOther)
{
    constexpr int kBlock = 64;
    nolvprocessor::NolvBassSynthAudioProcessor proc;
    proc.prepareToPlay (48000.0, kBlock);
    auto& chain = NolvEngineAccess::fx (nolvtest::engine (proc));
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    const auto takenAfterABlock = [&]
    {
        buffer.clear();
        proc.processBlock (buffer, midi);
        return nolvdsp::FxChainProbe { chain }.taken();
    };
    const auto parameter = [&] (P id) { return proc.apvts().getParameter (nolvparams::idOf (id)); };

    std::array<std::set<int>, nolvfx::kNumFxUnits> movedBy;   // the parameters that moved each unit
    for (const float sync : { 0.0f, 1.0f })
    {
        parameter (P::delaySync)->setValueNotifyingHost (sync);
        const auto before = takenAfterABlock();
        for (int index = 0; index < nolvparams::kNumParameters; ++index)
        {
            const auto id = (P) index;
            auto* p = parameter (id);
            ASSERT_NE (p, nullptr) << nolvparams::idOf (id);
            const auto was = p->getValue();
            p->setValueNotifyingHost (was > 0.5f ? 0.0f : 1.0f);
            const auto moved = recordsMoved (before, takenAfterABlock());
            p->setValueNotifyingHost (was);
            const auto back = takenAfterABlock();
            ASSERT_EQ (std::memcmp (&before, &back, sizeof before), 0) << nolvparams::idOf (id);

            for (int unit = 0; unit < nolvfx::kNumFxUnits; ++unit)
            {
                if (! moved[(size_t) unit])
                    continue;
                movedBy[(size_t) unit].insert (index);
                EXPECT_EQ (nolvfx::unitWithControl (id), unit)
                    << nolvparams::idOf (id) << " moves the record of the chain's unit " << unit;
            }
        }
    }

    for (const auto& d : nolvfx::kFxUnits)
    {
        const auto& moved = movedBy[(size_t) d.number];
        EXPECT_EQ (moved.count ((int) d.onSwitch), 1u) << d.kind << ": " << nolvparams::idOf (d.onSwitch);
        for (int k = 0; k < d.row.count; ++k)
            EXPECT_EQ (moved.count ((int) d.row.columns[k].param), 1u) << d.kind << ": " << nolvparams::idOf (d.row.columns[k].param);
    }
}
