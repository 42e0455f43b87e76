#include "ui/toolkit/AheadWorker.h"

#include <system_error>

AheadWorker::AheadWorker (std::vector<Step> steps)
{
    try
    {
        thread = std::thread ([this, steps = std::move (steps)] {
            for (const auto& step : steps)
            {
                if (stopping.load())
                    break;
                step();
            }
            done = true;
        });
    }
    catch (const std::system_error&)
    {
        done = true;
    }
}

AheadWorker::~AheadWorker()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
}

void AheadWorker::waitUntilDone()
{
    if (thread.joinable() && ! done.load())
        thread.join();
}
