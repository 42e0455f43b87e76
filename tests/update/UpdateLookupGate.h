#pragma once
// A name resolver the update tests control: it answers only when the test opens its gate (a
// name server that stays silent until then), and records every host it was asked for.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "tests/update/UpdateTestSupport.h"
#include "update/NameLookup.h"

namespace updatetest
{
// One per process: the resolver is a plain function.
struct Gate
{
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int calls = 0;
    std::vector<std::string> hosts, answer;
    std::string answerOnlyFor;   // when set, every other host has no address
};

inline Gate& gate()
{
    static Gate g;
    return g;
}

inline std::vector<std::string> gatedResolver (const std::string& host)
{
    auto& g = gate();
    std::unique_lock<std::mutex> l (g.lock);
    ++g.calls;
    g.hosts.push_back (host);
    g.changed.notify_all();
    g.changed.wait (l, [&] { return g.open; });
    return g.answerOnlyFor.empty() || g.answerOnlyFor == host ? g.answer : std::vector<std::string>();
}

// Installs the gated resolver, closed, for one test; afterwards opens it and waits for the lookup
// to end, so no lookup of one test is still out in the next.
class GatedLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        closeGate();
        previous = nolvupdate::NameLookup::setResolver (&gatedResolver);
    }

    void TearDown() override
    {
        openGate ({});
        EXPECT_TRUE (pumpUntil ([] { return ! nolvupdate::NameLookup::isLookupOut(); }));
        nolvupdate::NameLookup::setResolver (previous);
    }

    // Every lookup out and to come answers `answer` (only for `onlyFor`, when that is given).
    static void openGate (std::vector<std::string> answer, std::string onlyFor = {})
    {
        const std::lock_guard<std::mutex> l (gate().lock);
        gate().answer = std::move (answer);
        gate().answerOnlyFor = std::move (onlyFor);
        gate().open = true;
        gate().changed.notify_all();
    }

    // Shut, with no calls seen: a table's next row starts where the test did.
    static void closeGate()
    {
        const std::lock_guard<std::mutex> l (gate().lock);
        gate().open = false;
        gate().calls = 0;
        gate().hosts.clear();
        gate().answer.clear();
        gate().answerOnlyFor.clear();
    }

    static int calls()
    {
        const std::lock_guard<std::mutex> l (gate().lock);
        return gate().calls;
    }

    static std::vector<std::string> hosts()
    {
        const std::lock_guard<std::mutex> l (gate().lock);
        return gate().hosts;
    }

private:
    nolvupdate::NameLookup::Resolver previous = nullptr;
};
} // namespace updatetest
