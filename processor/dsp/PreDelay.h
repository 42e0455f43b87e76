#pragma once
// The reverb unit's pre-delay of the wet signal. Render thread, except prepare.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "processor/dsp/FxCommon.h"
#include "processor/dsp/FxSilence.h"

namespace nolvdsp
{
// Pre-delay of the wet signal. A moving delay is not read continuously (that would bend the
// pitch of the tail); it hops between settings with 20 ms equal-power crossfades, and changes
// that arrive during a crossfade collapse into one pending value.
class PreDelay
{
public:
    void prepare (double sampleRate)
    {
        rate = (float) sampleRate;
        length = (int) (0.3 * sampleRate) + 4;
        left.assign ((size_t) length, 0.0f);
        right.assign ((size_t) length, 0.0f);
        writePos = 0;
        prevDelay = curDelay = 0.0f;
        pendingDelay = -1.0f;
        fade = 1.0f;
        fadeStep = 1.0f / std::max (1.0f, 0.02f * rate);
    }

    // Silence: the lines hold +0; the write position, the delays and a running crossfade carry on.
    void clear() noexcept { clearSignal (*this); }

    // The delay in samples process () takes for a setting in seconds.
    float delayFor (float seconds) const noexcept
    {
        const float t = std::min (seconds * rate, (float) (length - 3));
        return t < 0.0f ? 0.0f : t;
    }

    // Resting silent (FxSilence.h): no crossfade running or to come at this setting.
    bool restsAt (float seconds) const noexcept
    {
        return length > 0 && fade >= 1.0f && pendingDelay < 0.0f && delayFor (seconds) == curDelay;
    }

    void skip (int n) noexcept { writePos = ringPositionAfter (writePos, n, length); }

    // process () for n samples at once where it would only write them into the lines: no delay
    // and none to come, no crossfade running. False (nothing done) otherwise.
    template <typename Len>
    bool passThrough (const float* seconds, const float* l, const float* r, Len len) noexcept
    {
        const int n = len;
        if (length <= 0 || curDelay != 0.0f || fade < 1.0f)
            return false;
        // The delay process () takes, min (s rate, length - 3) held at 0 or more, is 0
        // exactly when s rate is at most 0 (a NaN stays NaN).
        float scaled[kChunk];
        for (int start = 0; start < n; start += kChunk)
        {
            const int m = std::min (kChunk, n - start);
            for (int i = 0; i < m; ++i)
                scaled[i] = seconds[start + i] * rate;
            if (anyBeyond<Beyond::notAtMost> (scaled, m, 0.0f))
                return false;
        }
        for (int done = 0; done < n;)
        {
            const int run = std::min (n - done, length - writePos);
            if (run == 1)
            {
                // (std::copy is a library call, which costs more than one sample's work.)
                left[(size_t) writePos] = l[done];
                right[(size_t) writePos] = r[done];
            }
            else
            {
                std::copy (l + done, l + done + run, left.begin() + writePos);
                std::copy (r + done, r + done + run, right.begin() + writePos);
            }
            done += run;
            writePos = writePos + run < length ? writePos + run : 0;
        }
        return true;
    }

    void process (float seconds, float& wL, float& wR) noexcept
    {
        if (length <= 0)
            return;

        left[(size_t) writePos] = wL;
        right[(size_t) writePos] = wR;

        const float t = delayFor (seconds);

        if (t != curDelay)
        {
            if (fade < 1.0f)
            {
                pendingDelay = t;
            }
            else
            {
                prevDelay = curDelay;
                curDelay = t;
                pendingDelay = -1.0f;
                fade = 0.0f;
            }
        }

        if (curDelay > 0.0f || fade < 1.0f)
        {
            float nL, nR;
            read (curDelay, nL, nR);
            if (fade < 1.0f)
            {
                float oL, oR;
                read (prevDelay, oL, oR);
                const float angle = fade * 1.5707963267948966f;
                const float s = std::sin (angle), c = std::cos (angle);
                wL = oL * c + nL * s;
                wR = oR * c + nR * s;
                fade = std::min (1.0f, fade + fadeStep);
                if (fade >= 1.0f && pendingDelay >= 0.0f)
                {
                    prevDelay = curDelay;
                    curDelay = pendingDelay;
                    pendingDelay = -1.0f;
                    fade = 0.0f;
                }
            }
            else
            {
                wL = nL;
                wR = nR;
            }
        }

        // writePos stays in 0..length-1: the wrap needs no division.
        writePos = writePos + 1 < length ? writePos + 1 : 0;
    }

private:
    friend struct SignalAccess;
    template <typename Self>
    static auto signalState (Self& self) noexcept { return std::tie (self.left, self.right); }

    friend struct PreDelayProbe;   // tests read the delay it settled on and its crossfade

    std::vector<float> left, right;
    int length = 0;
    int writePos = 0;
    float rate = 44100.0f;
    float prevDelay = 0.0f;
    float curDelay = 0.0f;
    float pendingDelay = -1.0f;
    float fade = 1.0f;
    float fadeStep = 1.0f;

    void read (float delay, float& l, float& r) const noexcept
    {
        double p = (double) writePos - (double) delay;
        while (p < 0.0)
            p += length;
        int i0 = (int) p;
        i0 = i0 < 0 ? 0 : (i0 > length - 1 ? length - 1 : i0);
        const float f = (float) (p - i0);
        const int i1 = i0 + 1 < length ? i0 + 1 : 0;
        l = left[(size_t) i0] + f * (left[(size_t) i1] - left[(size_t) i0]);
        r = right[(size_t) i0] + f * (right[(size_t) i1] - right[(size_t) i0]);
    }
};
} // namespace nolvdsp
