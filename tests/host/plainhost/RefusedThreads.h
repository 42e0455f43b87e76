#pragma once
// Thread starts refused in the whole process, as at a thread limit (RLIMIT_NPROC, a cgroup's
// pids.max): while refusal is on, pthread_create fails with EAGAIN for everyone, the plug-in and
// its framework included. The program defines pthread_create itself and exports it, so a loaded
// plug-in's calls reach it first; the real one is the next definition in the lookup order (the
// C library's, or a sanitizer's wrapper of it).
namespace plainhost
{
// Any thread.
void refuseThreadStarts (bool refuse) noexcept;
} // namespace plainhost
