#pragma once
// Counts the times the sound was replaced as a whole or another preset was marked current: a
// restore, a selection (a host's program change among them), a pasted patch, a recalled A/B slot,
// a save's or a deletion's mark. Raised under messageStateLock, in the same hold as the change it
// stands for.
//
// Whoever takes something of the state and uses it later notes the count first and compares it
// when it comes back: when it moved, someone else (a host thread, mostly) decided what sounds
// meanwhile, and what was taken is out of date. The preset operations that work on files outside
// the lock compare it under the lock; so does a clip edit session, so that a drag stores nothing
// over a restore. The editor's parameter drags read it without the lock (an atomic): a drag that
// began before the count moved writes no more values.
#include <atomic>
#include <cstdint>

namespace nolvprocessor
{
class StateGeneration
{
public:
    std::uint64_t now() const noexcept { return count.load (std::memory_order_acquire); }
    std::uint64_t raise() noexcept { return count.fetch_add (1, std::memory_order_acq_rel) + 1; }

private:
    std::atomic<std::uint64_t> count { 0 };
};
} // namespace nolvprocessor
