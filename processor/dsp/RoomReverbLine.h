#pragma once
// One comb or all-pass line of the room (RoomReverb.h): a ring of samples read and written at the
// same place, which moves on by a run of samples at a time. setSize allocates (setup thread);
// the rest runs on the render thread.
#include <algorithm>
#include <tuple>
#include <vector>

#include "processor/dsp/FxSilence.h"

namespace nolvdsp
{
class RoomReverbLine
{
public:
    void setSize (int n)
    {
        n = std::max (1, n);
        if (n != size)
        {
            buffer.assign ((size_t) n, 0.0f);
            size = n;
            index = 0;
        }
        clear();
    }

    void clear() noexcept { clearSignal (*this); }

    float* at() noexcept { return buffer.data() + index; }
    int room() const noexcept { return size - index; }
    void advance (int m) noexcept { index = index + m < size ? index + m : 0; }

    // n samples of +0 left out (FxSilence.h): its place moves on as runs of them would move it.
    void skip (int n) noexcept { index = ringPositionAfter (index, n, size); }

private:
    friend struct SignalAccess;

    std::vector<float> buffer;
    int size = 0, index = 0;

    template <typename Self>
    static auto signalState (Self& self) noexcept { return std::tie (self.buffer); }
};
} // namespace nolvdsp
