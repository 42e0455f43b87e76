// Keys while the clip is triggered by notes: the newest held key transposes the clip (relative to
// A1, note 33) and keeps its run going; keys let go under the sustain pedal count until the pedal
// comes up. Render thread; the key list is a fixed array.
#include "processor/engine/ClipPlayer.h"

namespace nolvengine
{
void ClipPlayer::keyDown (int note)
{
    int found = -1;
    for (int k = 0; k < triggerKeyCount; ++k)
        if (triggerKeys[(size_t) k] == note)
            found = k;

    const int removeAt = found >= 0 ? found : (triggerKeyCount >= 16 ? 0 : -1);
    if (removeAt >= 0)
    {
        for (int k = removeAt; k + 1 < triggerKeyCount; ++k)
        {
            triggerKeys[(size_t) k] = triggerKeys[(size_t) k + 1];
            triggerKeySustained[(size_t) k] = triggerKeySustained[(size_t) k + 1];
        }
        --triggerKeyCount;
    }

    triggerKeys[(size_t) triggerKeyCount] = note;
    triggerKeySustained[(size_t) triggerKeyCount] = 0;
    ++triggerKeyCount;
    clipRunTranspose = note - 33;
}

bool ClipPlayer::keyUp (int note, bool sustainDown)
{
    for (int k = 0; k < triggerKeyCount; ++k)
    {
        if (triggerKeys[(size_t) k] != note)
            continue;

        if (sustainDown)
        {
            triggerKeySustained[(size_t) k] = 1;
        }
        else
        {
            for (int j = k; j + 1 < triggerKeyCount; ++j)
            {
                triggerKeys[(size_t) j] = triggerKeys[(size_t) j + 1];
                triggerKeySustained[(size_t) j] = triggerKeySustained[(size_t) j + 1];
            }
            --triggerKeyCount;
            if (triggerKeyCount > 0)
                clipRunTranspose = triggerKeys[(size_t) (triggerKeyCount - 1)] - 33;
        }
        return true;
    }
    return false;
}

void ClipPlayer::dropSustainedKeys()
{
    int kept = 0;
    for (int k = 0; k < triggerKeyCount; ++k)
    {
        if (triggerKeySustained[(size_t) k] != 0)
            continue;
        triggerKeys[(size_t) kept] = triggerKeys[(size_t) k];
        triggerKeySustained[(size_t) kept] = 0;
        ++kept;
    }
    const bool changed = kept != triggerKeyCount;
    triggerKeyCount = kept;
    if (changed && kept > 0)
        clipRunTranspose = triggerKeys[(size_t) (kept - 1)] - 33;
}
} // namespace nolvengine
