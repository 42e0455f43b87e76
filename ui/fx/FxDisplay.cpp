// The effect display's poll and its glass; the unit pictures are in FxDisplayScreens.cpp and
// FxDisplayTransfer.cpp.
#include "ui/fx/FxDisplay.h"

#include <cmath>
#include <cstring>

#include "ui/fx/FxDrawing.h"
#include "ui/toolkit/ParamAccess.h"
#include "ui/toolkit/PropertyNames.h"

namespace nolvui::fx
{
namespace
{
using P = nolvparams::ParamId;
using nolvfx::FxMeter;
using nolvfx::FxScreen;
using nolvfx::loadMeter;

// A held peak: a new reading above it replaces it, otherwise it decays; tiny values become 0.
float hold (float held, float reading, float decay)
{
    const auto v = reading > held ? reading : held * decay;
    return v < 0.0001f ? 0.0f : v;
}

juce::uint32 bitsOf (float v)
{
    juce::uint32 b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}
} // namespace

FxDisplay::FxDisplay (const nolvprocessor::EngineShared& s, juce::AudioProcessorValueTreeState& state, int unitIndex)
    : shared (s), apvts (state), unit (unitIndex)
{
    setOpaque (false);
    // Clicks go to the faceplate behind.
    setInterceptsMouseClicks (false, false);
    getProperties().set (props::fxScreen, unitIndex);
}

FxDisplay::~FxDisplay() = default;

float FxDisplay::param (P id) const { return nolvui::plainValueOf (apvts, id); }

bool FxDisplay::on() const { return param (nolvfx::descriptionOf (unit).onSwitch) > 0.5f; }

void FxDisplay::visibilityChanged()
{
    if (isVisible())
    {
        shownHash = 0;  // the first tick after showing repaints
        startTimer (33);
    }
    else
    {
        stopTimer();
    }
}

void FxDisplay::timerCallback() { poll(); }

void FxDisplay::poll()
{
    const auto& description = nolvfx::descriptionOf (unit);
    const auto& row = shared.fxMeters[(size_t) description.number];
    // levels[] holds the four shared slots in their order: peaks in and out, wet left and right.
    for (const auto slot : { FxMeter::peakIn, FxMeter::peakOut, FxMeter::wetLeft, FxMeter::wetRight })
        levels[(int) slot] = hold (levels[(int) slot], loadMeter (row, slot), 0.8f);

    if (description.screen == FxScreen::echoTaps)
    {
        delaySeconds = loadMeter (row, FxMeter::delayTime);
    }
    else if (description.screen == FxScreen::chorusVoices)
    {
        const auto phase = loadMeter (row, FxMeter::chorusPhase);
        const auto p = (phase >= 0.0f && phase < 1.0f) ? phase : 0.0f;  // NaN fails both tests
        if (lastChorusPhase >= 0.0f && lastChorusPhase > p)
            chorusCycle = (chorusCycle + 1) % 2;
        lastChorusPhase = p;
        chorusPhase = p;
        chorusSweep = ((float) chorusCycle + p) * 0.5f;
    }
    else if (description.screen == FxScreen::gainCurve)
    {
        gainReduction = hold (gainReduction, loadMeter (row, FxMeter::gainReductionDb), 0.86f);
    }

    // FNV-1a over the 32-bit patterns of the parameters a screen shows (the unit's on switch and
    // its row's controls): any change of a shown setting repaints.
    juce::uint32 h = (2166136261u ^ bitsOf (param (description.onSwitch))) * 16777619u;
    for (int k = 0; k < description.row.count; ++k)
        h = (h ^ bitsOf (param (description.row.columns[k].param))) * 16777619u;

    const bool chorusMoved = description.screen == FxScreen::chorusVoices && on() && chorusPhase != shown[5];
    const bool moved = h != shownHash || std::abs (levels[0] - shown[0]) > 0.003f
                       || std::abs (levels[1] - shown[1]) > 0.003f || std::abs (levels[2] - shown[2]) > 0.002f
                       || std::abs (levels[3] - shown[3]) > 0.002f || std::abs (gainReduction - shown[4]) > 0.05f
                       || std::abs (delaySeconds - shown[6]) > 0.0005f || chorusMoved;
    if (! moved)
        return;

    shownHash = h;
    for (int k = 0; k < 4; ++k)
        shown[k] = levels[k];
    shown[4] = gainReduction;
    shown[5] = chorusPhase;
    shown[6] = delaySeconds;
    ++repaintCount;
    repaint();
}

void FxDisplay::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const juce::Rectangle<float> A (3.0f, 3.0f, juce::jmax (W - 6.0f, 0.0f), juce::jmax (H - 6.0f, 0.0f));
    const juce::Rectangle<float> B (9.0f, 8.0f, juce::jmax (A.getWidth() - 12.0f, 0.0f), juce::jmax (A.getHeight() - 10.0f, 0.0f));

    crt.draw (g, A, 3.0f, juce::Colour (0xff080101), juce::Colour (0xff080101), {});

    g.setColour (kFxGrid.withAlpha ((juce::uint8) 0xe6));
    if (A.getWidth() > 4.0f)
        for (const float f : { 0.25f, 0.5f, 0.75f })
            g.fillRect (juce::Rectangle<float> (5.0f, std::trunc (3.0f + A.getHeight() * f), A.getWidth() + 1.0f - 5.0f, 1.0f));

    g.setColour (kFxTint.withAlpha ((juce::uint8) 0x59));
    g.drawRoundedRectangle (A, 3.0f, 1.0f);

    switch (nolvfx::descriptionOf (unit).screen)
    {
        case FxScreen::echoTaps: paintDelay (g, B); break;
        case FxScreen::chorusVoices: paintChorus (g, B); break;
        case FxScreen::shapingCurve: paintDistortion (g, B); break;
        case FxScreen::roomDecay: paintReverb (g, B); break;
        case FxScreen::gainCurve: paintCompressor (g, B); break;
    }
}
} // namespace nolvui::fx
