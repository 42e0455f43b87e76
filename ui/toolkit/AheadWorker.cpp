/*
 * Runs a list of steps on one thread; the destructor sets the flag the loop reads before each
 * step, then joins, so the captured this outlives the loop.
 */
#include "ui/toolkit/AheadWorker.h"

#include "platform/ThreadStart.h"

namespace nolvui
{
AheadWorker::AheadWorker (std::vector<Step> steps)
{
    thread = nolvplatform::startThread ([this, steps = std::move (steps)] {
        for (const auto& step : steps)
        {
            if (stopping.load())
                break;
            step();
        }
    });
}

AheadWorker::~AheadWorker()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
}

void AheadWorker::waitUntilDone()
{
    if (thread.joinable())
        thread.join();
}
} // namespace nolvui
