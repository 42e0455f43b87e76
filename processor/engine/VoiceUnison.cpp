// The unison copies per block: their gain and spread targets for the copy count, and the slow
// drift of each copy around the note. Render thread; nothing here allocates.
#include "processor/engine/Voice.h"

#include <cmath>

using namespace nolvdsp;

void Voice::unisonCopies (bool primed)
{
    const int c = unisonCount;
    const int n = juce::jmin (8, c);

    for (int k = 0; k < 8; ++k)
    {
        auto& gain = unisonGain[(size_t) k];
        auto& spread = unisonSpread[(size_t) k];
        const float gainTarget = k < c ? 1.0f : 0.0f;
        float spreadTarget = spread.getTargetValue();   // inactive copies keep theirs
        if (k < c)
            spreadTarget = c >= 2 ? 2.0f * ((float) k / (float) (n - 1) - 0.5f) : 0.0f;

        if (! primed)
        {
            gain.setCurrentAndTargetValue (gainTarget);
            spread.setCurrentAndTargetValue (spreadTarget);
        }
        else
        {
            gain.setTargetValue (gainTarget);
            spread.setTargetValue (spreadTarget);
        }
    }
}

void Voice::unisonDriftStep()
{
    const int c = unisonCount;
    const int n = juce::jmin (8, c);

    // Copies above the count keep sounding until they have faded out.
    unisonRenderCount = n;
    for (int k = 7; k >= c; --k)
    {
        if (unisonGain[(size_t) k].getCurrentValue() > 1.0e-5f)
        {
            unisonRenderCount = k + 1;
            break;
        }
    }

    // Slow drift of each copy around the note; the gain-weighted mean stays on pitch. Every block
    // moves the targets (a short block by a little), so the eight copies are worked out side by
    // side: each step over all copies, in loops the compiler runs in vector registers. The phases
    // start above one cycle and come down by one per block; once all are within a cycle the sine
    // needs no rounding to the nearest cycle (sin2PiOfCycle: the same values as sin2Pi there).
    const double blockSeconds = (double) voiceBlockLength / sampleRate;
    bool withinCycle = true;
    for (size_t k = 0; k < 8; ++k)
    {
        double a = driftPhaseA[k] + (0.113 + 0.019 * (double) k) * blockSeconds;
        double b = driftPhaseB[k] + (0.071 + 0.013 * (double) k) * blockSeconds;
        a = a >= 1.0 ? a - 1.0 : a;
        b = b >= 1.0 ? b - 1.0 : b;
        driftPhaseA[k] = a;
        driftPhaseB[k] = b;
        withinCycle = withinCycle && a < 1.0 && b < 1.0;
    }

    double sineA[8], sineB[8];
    if (withinCycle)
    {
        for (size_t k = 0; k < 8; ++k)
        {
            sineA[k] = (double) sin2PiOfCycle (driftPhaseA[k]);
            sineB[k] = (double) sin2PiOfCycle (driftPhaseB[k]);
        }
    }
    else
    {
        for (size_t k = 0; k < 8; ++k)
        {
            sineA[k] = (double) sin2Pi (driftPhaseA[k]);
            sineB[k] = (double) sin2Pi (driftPhaseB[k]);
        }
    }

    float cents[8];
    for (size_t k = 0; k < 8; ++k)
        cents[k] = (float) (1.2 * (0.6 * sineA[k] + sineB[k]) / 1.6 + 0.6 * kVoiceTol[k]);

    // The sums in the copies' order, as one chain each (their rounding depends on it).
    double weighted = 0.0, gainSum = 0.0;
    for (size_t k = 0; k < 8; ++k)
    {
        const double g = unisonGain[k].getCurrentValue();
        weighted += cents[k] * g;
        gainSum += g;
    }
    const float mean = gainSum > 1.0e-6 ? (float) (weighted / gainSum) : 0.0f;
    float ratio[8];
    for (size_t k = 0; k < 8; ++k)
        ratio[k] = fastExp2 ((cents[k] - mean) / 1200.0f);
    for (size_t k = 0; k < 8; ++k)
        unisonDrift[k].setTargetValue (ratio[k]);
}
