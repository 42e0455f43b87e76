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

    // Slow drift of each copy around the note; the gain-weighted mean stays on pitch.
    const double blockSeconds = (double) voiceBlockLength / sampleRate;
    float cents[8] {};
    double weighted = 0.0, gainSum = 0.0;
    for (size_t k = 0; k < 8; ++k)
    {
        driftPhaseA[k] += (0.113 + 0.019 * (double) k) * blockSeconds;
        driftPhaseB[k] += (0.071 + 0.013 * (double) k) * blockSeconds;
        if (driftPhaseA[k] >= 1.0)
            driftPhaseA[k] -= 1.0;
        if (driftPhaseB[k] >= 1.0)
            driftPhaseB[k] -= 1.0;

        cents[k] = (float) (1.2 * (0.6 * (double) sin2Pi (driftPhaseA[k]) + (double) sin2Pi (driftPhaseB[k])) / 1.6
                            + 0.6 * kVoiceTol[k]);
        const double g = unisonGain[k].getCurrentValue();
        weighted += cents[k] * g;
        gainSum += g;
    }
    const float mean = gainSum > 1.0e-6 ? (float) (weighted / gainSum) : 0.0f;
    for (size_t k = 0; k < 8; ++k)
        unisonDrift[k].setTargetValue (fastExp2 ((cents[k] - mean) / 1200.0f));
}
