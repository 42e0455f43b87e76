// The render thread must not allocate in steady state. This file replaces the program's global
// allocation functions with counting versions; counting is switched on per thread, only around the
// calls under test (nolvtest::allocationsDuring).
#include "tests/TestSupport.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
thread_local bool countingOnThisThread = false;   // constant-initialised: safe inside malloc
std::atomic<int64_t> allocationCount { 0 }, allocatedBytes { 0 };

inline void noteAllocation (size_t bytes) noexcept
{
    if (countingOnThisThread)
    {
        allocationCount.fetch_add (1, std::memory_order_relaxed);
        allocatedBytes.fetch_add ((int64_t) bytes, std::memory_order_relaxed);
    }
}
} // namespace

#if defined(__GLIBC__)
// glibc lets a program interpose malloc and friends; the originals stay reachable under these names.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void __libc_free (void*);

extern "C" void* malloc (size_t n)
{
    noteAllocation (n);
    return __libc_malloc (n);
}

extern "C" void* calloc (size_t count, size_t n)
{
    noteAllocation (count * n);
    return __libc_calloc (count, n);
}

extern "C" void* realloc (void* p, size_t n)
{
    noteAllocation (n);
    return __libc_realloc (p, n);
}

extern "C" void free (void* p)
{
    __libc_free (p);
}
#endif

namespace
{
void* allocateOrThrow (size_t n)
{
    noteAllocation (n);
    if (n == 0)
        n = 1;
    for (;;)
    {
#if defined(__GLIBC__)
        if (void* p = __libc_malloc (n))
            return p;
#else
        if (void* p = std::malloc (n))
            return p;
#endif
        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void release (void* p) noexcept
{
#if defined(__GLIBC__)
    __libc_free (p);
#else
    std::free (p);
#endif
}

void* allocateAligned (size_t n, std::align_val_t al)
{
    noteAllocation (n);
    const size_t alignment = std::max ((size_t) al, sizeof (void*));
    void* p = nullptr;
    if (posix_memalign (&p, alignment, n == 0 ? 1 : n) != 0)
        throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new (size_t n) { return allocateOrThrow (n); }
void* operator new[] (size_t n) { return allocateOrThrow (n); }
void* operator new (size_t n, const std::nothrow_t&) noexcept
{
    try { return allocateOrThrow (n); } catch (...) { return nullptr; }
}
void* operator new[] (size_t n, const std::nothrow_t&) noexcept
{
    try { return allocateOrThrow (n); } catch (...) { return nullptr; }
}
void* operator new (size_t n, std::align_val_t al) { return allocateAligned (n, al); }
void* operator new[] (size_t n, std::align_val_t al) { return allocateAligned (n, al); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, size_t) noexcept { release (p); }
void operator delete[] (void* p, size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { std::free (p); }

int64_t nolvtest::allocationsDuring (const std::function<void()>& fn)
{
    const int64_t before = allocationCount.load();
    countingOnThisThread = true;
    fn();
    countingOnThisThread = false;
    return allocationCount.load() - before;
}

int64_t nolvtest::bytesAllocatedDuring (const std::function<void()>& fn)
{
    const int64_t before = allocatedBytes.load();
    countingOnThisThread = true;
    fn();
    countingOnThisThread = false;
    return allocatedBytes.load() - before;
}

//==============================================================================
namespace
{
using nolvtest::Host;

// A busy phrase for the render thread: notes with glide and retriggers, bends, the wheel, the
// pedal, a learned controller, keyboard and audition notes, LFO sync against a playing host.
void busyPhrase (Host& h, int64_t& allocations)
{
    h.blockCall = [&allocations, &h] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        allocations += nolvtest::allocationsDuring ([&] { h.p().processBlock (buffer, midi); });
    };

    juce::MidiBuffer m;
    const int q = h.samples (0.125);
    int t = 0;
    for (int bar = 0; bar < 2; ++bar)
    {
        for (int step = 0; step < 8; ++step, t += q)
        {
            const int note = 33 + (step * 5) % 17;
            nolvtest::noteOn (m, t, note, 40 + step * 10);
            if (step % 3 != 2)
                nolvtest::noteOff (m, t + q * 3 / 4, note);
            nolvtest::pitchWheel (m, t + 100, 8192 + step * 900);
            nolvtest::controller (m, t + 200, 1, step * 15);
            nolvtest::controller (m, t + 300, 74, step * 16);   // learned below
            nolvtest::controller (m, t + 310, 20, 64);          // not learned
        }
        nolvtest::controller (m, t - 10, 64, 127);
        nolvtest::controller (m, t - 5, 64, 0);
    }
    nolvtest::controller (m, t, 123, 0);
    nolvtest::controller (m, t + 10, 121, 0);
    nolvtest::controller (m, t + 20, 120, 0);

    h.render (t + q, m, [&h] (int blockStart)
    {
        // The editor side keeps queueing keyboard and audition notes meanwhile (not counted:
        // this runs on the "message thread" part of the loop, outside processBlock).
        if ((blockStart / h.blockSize) % 7 == 3)
        {
            h.p().pushUiNote (45, 100, true, false);
            h.p().pushUiNote (45, 0, false, false);
            h.p().pushUiNote (52, 114, true, true);
        }
    });
}
} // namespace

TEST (RenderAllocation, BusyPhraseAllocatesNothingInProcessBlock)
{
    Host h;
    h.set ("glide", 0.3f);
    h.set ("unisonVoices", 8.0f);
    h.set ("lfoDepth", 0.5f);
    h.set ("lfoSync", 1.0f);
    h.set ("lfoShape", 4.0f);
    h.set ("modwheelDest", 3.0f);
    h.set ("noise", 0.2f);
    // Every stage busy: halo, all five effect units, the synced delay.
    h.set ("haloAmount", 0.6f);
    h.set ("haloModFilter", 1.0f);
    h.set ("delayMix", 0.3f);
    h.set ("delaySync", 1.0f);
    h.set ("chorusMix", 0.3f);
    h.set ("distMix", 0.5f);
    h.set ("compThr", -20.0f);
    h.playHead.playing = true;
    h.playHead.ppq = 3.7;

    const int learnIndex = h.p().midiLearn().learnIndexOf ("cutoff");
    h.p().midiLearn().arm (learnIndex);

    // Warm-up block: binds the controller and lets first-block work happen.
    juce::MidiBuffer warm;
    nolvtest::controller (warm, 0, 74, 10);
    h.render (h.blockSize, warm);
    ASSERT_EQ (h.p().midiLearn().boundTo (74), learnIndex);

    // Blocks of changing size too, as some hosts send.
    int64_t allocations = 0;
    busyPhrase (h, allocations);
    h.blockSize = 97;
    busyPhrase (h, allocations);

    // The clip playing along with the host, with parameter changes between blocks.
    h.set ("clipOn", 1.0f);
    h.set ("cutoff", 2500.0f);
    h.set ("osc1Wave", 4.0f);
    h.set ("lfoShape", 1.0f);
    busyPhrase (h, allocations);

    EXPECT_EQ (allocations, 0);
}

namespace
{
// Stands in for a plug-in format wrapper: one flag per parameter, as the VST3 and LV2 wrappers
// keep, set from whichever thread announces.
class WrapperStandIn final : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (index >= 0 && index < (int) heard.size())
            heard[(size_t) index].store (true, std::memory_order_relaxed);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int count() const
    {
        int n = 0;
        for (const auto& h : heard)
            n += h.load (std::memory_order_relaxed) ? 1 : 0;
        return n;
    }
    void clear()
    {
        for (auto& h : heard)
            h.store (false, std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<bool>, 256> heard {};
};
} // namespace

// After a state restore or a preset load the next block tells the host every value; that block
// allocates nothing either, and the blocks after it announce nothing more.
TEST (RenderAllocation, AnnouncingEveryValueAfterARestoreOrPresetAllocatesNothing)
{
    Host h;
    WrapperStandIn wrapper;
    h.p().addListener (&wrapper);
    h.render (h.blockSize);
    juce::MemoryBlock state;
    h.p().getStateInformation (state);
    h.set ("cutoff", 900.0f);

    int64_t allocations = 0;
    h.blockCall = [&allocations, &h] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        allocations += nolvtest::allocationsDuring ([&] { h.p().processBlock (buffer, midi); });
    };

    const struct
    {
        const char* what;
        std::function<void()> action;
    } moments[] = {
        { "state restore", [&] { h.p().setStateInformation (state.getData(), (int) state.getSize()); } },
        { "factory preset", [&] { h.p().selectPreset (3); } },
    };
    const int numParameters = h.p().getParameters().size();
    for (const auto& m : moments)
    {
        SCOPED_TRACE (m.what);
        m.action();
        wrapper.clear();
        allocations = 0;
        h.render (h.blockSize);
        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (wrapper.count(), numParameters);

        wrapper.clear();
        h.render (h.blockSize * 2);
        EXPECT_EQ (wrapper.count(), 0);
    }
    h.blockCall = {};
    h.p().removeListener (&wrapper);
}

// The announce waits for no parameter. The message thread holds a parameter's listener lock for
// as long as its listeners take (the VST3 wrapper calls into the host there, when a control on
// screen moves it); the announce goes to the wrappers without taking that lock. Here a listener
// on Cutoff holds its lock until released, and the render thread must finish its announcing block
// meanwhile (before, it waited for the release).
TEST (RenderAllocation, AnnouncingEveryValueWaitsForNoParameterLock)
{
    struct SlowListener final : juce::AudioProcessorParameter::Listener
    {
        std::atomic<bool> hold { false }, holding { false }, release { false };
        void parameterValueChanged (int, float) override
        {
            if (! hold)
                return;
            holding = true;
            while (! release)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        void parameterGestureChanged (int, bool) override {}
    };

    Host h;
    WrapperStandIn wrapper;
    h.p().addListener (&wrapper);
    h.render (h.blockSize);
    h.p().selectPreset (3);   // the next block announces every value

    auto* cutoff = h.p().apvts().getParameter ("cutoff");
    SlowListener slow;
    cutoff->addListener (&slow);
    slow.hold = true;
    std::thread screen ([&] { cutoff->setValueNotifyingHost (0.3f); });   // a control dragged on screen
    while (! slow.holding)
        std::this_thread::yield();

    wrapper.clear();
    std::atomic<bool> rendered { false };
    std::thread render ([&] { h.render (h.blockSize); rendered = true; });
    for (int waited = 0; waited < 10000 && ! rendered; ++waited)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    EXPECT_TRUE (rendered.load()) << "the render thread waited for the parameter's lock";
    slow.release = true;
    render.join();
    screen.join();
    EXPECT_EQ (wrapper.count(), h.p().getParameters().size());

    cutoff->removeListener (&slow);
    h.p().removeListener (&wrapper);
}

TEST (RenderAllocation, CounterSeesNewAndMallocGrowth)
{
    // The counter must see both routes, or a zero above would prove nothing.
    EXPECT_GE (nolvtest::allocationsDuring ([] { auto p = std::make_unique<int> (1); (void) p; }), 1);
    juce::Array<int> grown;
    EXPECT_GE (nolvtest::allocationsDuring ([&] { for (int i = 0; i < 100; ++i) grown.add (i); }), 1);
    juce::MidiBuffer midi;
    EXPECT_GE (nolvtest::allocationsDuring ([&] { nolvtest::noteOn (midi, 0, 60); }), 1);
    // Bytes as asked for, whichever route.
    EXPECT_GE (nolvtest::bytesAllocatedDuring ([] { (void) juce::String::repeatedString ("x", 1000); }), 1000);
    EXPECT_GE (nolvtest::bytesAllocatedDuring ([] { juce::MemoryBlock block (3000); }), 3000);
}
