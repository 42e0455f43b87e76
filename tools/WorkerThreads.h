#pragma once
#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>
#include <vector>

namespace nolvrender
{
// Runs body on a few worker threads and waits for them with the message loop running. A
// processor built or freed off the message thread takes the framework's message lock first (so
// that the parameter state's timer cannot run while it is half made or half gone); a main thread
// blocked in join() could never grant it, and each processor would wait out the lock's patience.
template <typename Body>
void runOnWorkers (int threads, Body&& body)
{
    std::atomic<int> finished { 0 };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&]
        {
            body();
            ++finished;
        });
    auto* mm = juce::MessageManager::getInstance();
    while (finished.load() < threads)
        mm->runDispatchLoopUntil (20);
    for (auto& w : workers)
        w.join();
}
} // namespace nolvrender
