/*
 * Counts what one thread does while a job runs. The process's allocation and mutex functions are
 * replaced by ones that note the call and pass it on, and a seccomp filter turns the thread's
 * system calls into SIGSYS, whose handler counts and then makes them. The notes go into
 * thread-local counters, which move only between the two switches of `counting` around the job in
 * the thread's loop. After the job the loop turns raw addresses into names and hands the counts to
 * the waiting run(). On other platforms the job simply runs and available() is false.
 */
#include "tests/host/RenderThreadWatch.h"

#if defined(__x86_64__) && defined(__GLIBC__)
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <dlfcn.h>
#include <execinfo.h>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace
{
// Constant-initialised thread locals: safe inside malloc and the signal handler.
thread_local bool counting = false;
thread_local int64_t allocations = 0, locks = 0, syscalls = 0;
// Holds the numbers of the first eight trapped calls; later ones are counted but not recorded.
thread_local std::array<long, 8> firstSyscalls {};
// Where the locks were taken from: each distinct return address, up to the table's size.
thread_local std::array<void*, 256> lockSites {};
thread_local size_t numLockSites = 0;

// The first allocation's call stack, for the failure message. The unwinder it takes is loaded and
// warmed before counting starts; while it walks, nothing it does itself is counted.
thread_local std::array<void*, 24> firstAllocationStack {};
thread_local int firstAllocationDepth = 0;

inline void noteAllocation() noexcept
{
    if (! counting)
        return;
    if (allocations++ == 0)
    {
        counting = false;
        firstAllocationDepth = backtrace (firstAllocationStack.data(), (int) firstAllocationStack.size());
        counting = true;
    }
}
inline void noteLock (void* site) noexcept
{
    if (! counting)
        return;
    ++locks;
    // A plain search of a fixed table, because a growing container would come back into the
    // replaced malloc. Once 256 distinct sites are held, a new one is still counted in `locks` but
    // its address is dropped.
    for (size_t i = 0; i < numLockSites; ++i)
        if (lockSites[i] == site)
            return;
    if (numLockSites < lockSites.size())
        lockSites[numLockSites++] = site;
}
} // namespace

// glibc's own entry points, reached under their internal names.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" int nolv_real_mutex_lock (pthread_mutex_t*);
extern "C" int nolv_real_mutex_trylock (pthread_mutex_t*);
// Binds both names to glibc's internal symbols, so that the replacements below reach the real lock
// and not themselves.
__asm__ (".symver nolv_real_mutex_lock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__ (".symver nolv_real_mutex_trylock, __pthread_mutex_trylock@GLIBC_2.2.5");

extern "C" void* malloc (size_t n)
{
    noteAllocation();
    return __libc_malloc (n);
}
extern "C" void* calloc (size_t count, size_t n)
{
    noteAllocation();
    return __libc_calloc (count, n);
}
extern "C" void* realloc (void* p, size_t n)
{
    noteAllocation();
    return __libc_realloc (p, n);
}
extern "C" void* memalign (size_t alignment, size_t n)
{
    noteAllocation();
    return __libc_memalign (alignment, n);
}
extern "C" void* aligned_alloc (size_t alignment, size_t n)
{
    noteAllocation();
    return __libc_memalign (alignment, n);
}
extern "C" int posix_memalign (void** out, size_t alignment, size_t n)
{
    noteAllocation();
    // Failure is told by the return value alone, and *out is then left as it was.
    void* p = __libc_memalign (alignment, n);
    if (p == nullptr)
        return 12;   // ENOMEM
    *out = p;
    return 0;
}
extern "C" int pthread_mutex_lock (pthread_mutex_t* m)
{
    // Taken here and not in noteLock, so that it is the address in the code that called
    // pthread_mutex_lock.
    noteLock (__builtin_return_address (0));
    return nolv_real_mutex_lock (m);
}
extern "C" int pthread_mutex_trylock (pthread_mutex_t* m)
{
    // An attempt counts whether or not it gets the mutex.
    noteLock (__builtin_return_address (0));
    return nolv_real_mutex_trylock (m);
}

// The one place a system call may be made from on the watched thread: the filter lets through
// calls whose return address is nolv_watch_syscall_return and traps every other.
__asm__ (R"(
    .text
    .globl nolv_watch_syscall
    .type nolv_watch_syscall, @function
nolv_watch_syscall:
    movq %rdi, %rax
    movq %rsi, %rdi
    movq %rdx, %rsi
    movq %rcx, %rdx
    movq %r8, %r10
    movq %r9, %r8
    movq 8(%rsp), %r9
    syscall
    .globl nolv_watch_syscall_return
nolv_watch_syscall_return:
    ret
    .size nolv_watch_syscall, .-nolv_watch_syscall
)");
// The number comes first, so each argument sits one register later than the kernel expects and the
// assembly shifts them down; the seventh C argument, f, is read from the stack.
extern "C" long nolv_watch_syscall (long nr, long a, long b, long c, long d, long e, long f);
extern "C" char nolv_watch_syscall_return[];

namespace
{
// Runs on the thread that made the call. It repeats the call with the registers saved at the trap
// and puts the raw result, negative error codes included, in the saved RAX, so the interrupted
// code goes on as if the kernel had answered directly.
void onTrappedSyscall (int, siginfo_t* info, void* context)
{
    auto* regs = static_cast<ucontext_t*> (context)->uc_mcontext.gregs;
    const long nr = info->si_syscall;
    if (counting)
    {
        if (syscalls < (int64_t) firstSyscalls.size())
            firstSyscalls[(size_t) syscalls] = nr;
        ++syscalls;
    }
    regs[REG_RAX] = nolv_watch_syscall (nr, regs[REG_RDI], regs[REG_RSI], regs[REG_RDX], regs[REG_R10], regs[REG_R8],
                                        regs[REG_R9]);
}

// BPF loads 32 bits at a time, so the return address is compared in two halves, the low one first
// as x86-64 stores it. A wrong low half skips three instructions and a wrong high half skips one,
// both landing on the trap. rt_sigreturn must pass, or leaving the handler would trap again.
bool installFilterOnThisThread()
{
    const auto ip = reinterpret_cast<uint64_t> (nolv_watch_syscall_return);
    constexpr uint32_t ipLow = offsetof (seccomp_data, instruction_pointer);
    sock_filter filter[] = {
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, __NR_rt_sigreturn, 0, 1),   // the handler's own return
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, ipLow),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, (uint32_t) ip, 0, 3),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, ipLow + 4),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, (uint32_t) (ip >> 32), 0, 1),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_TRAP),
    };
    sock_fprog program { (unsigned short) (sizeof (filter) / sizeof (filter[0])), filter };
    // Without this the kernel refuses a filter from an unprivileged thread.
    if (prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    return syscall (SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

bool installHandler()
{
    // A signal handler belongs to the whole process, so it is installed once and later watched
    // threads reuse the result.
    static const bool installed = []
    {
        struct sigaction action {};
        action.sa_sigaction = onTrappedSyscall;
        action.sa_flags = SA_SIGINFO;
        sigemptyset (&action.sa_mask);
        return sigaction (SIGSYS, &action, nullptr) == 0;
    }();
    return installed;
}
} // namespace

namespace renderwatch
{
namespace
{
// Where an address lies: "library+0x1234" (or "?"), the library's full path, and the function's
// name where the library exports it.
struct Site
{
    std::string name, file, function;
};

// Subtracting the load base makes the offset the same wherever the library is loaded: base
// 0x7f0000000000 and address 0x7f0000001234 give "+0x1234".
Site siteOf (void* address)
{
    Dl_info info {};
    if (dladdr (address, &info) == 0 || info.dli_fname == nullptr)
        return { "?", {}, {} };
    const std::string file (info.dli_fname);
    char offset[32];
    snprintf (offset, sizeof offset, "+0x%lx", (unsigned long) ((const char*) address - (const char*) info.dli_fbase));
    return { file.substr (file.rfind ('/') + 1) + offset, file, info.dli_sname != nullptr ? info.dli_sname : "" };
}
} // namespace

// The mutex guards job, done, quit and result. `job` points at the caller's own function, which
// stays alive because run() blocks until done.
struct WatchedThread::Impl
{
    std::mutex mutex;
    std::condition_variable wake;
    const std::function<void()>* job = nullptr;
    bool done = false, quit = false, filtered = false;
    Counts result;
    std::thread thread;

    void loop()
    {
        {
            void* warm[4];
            backtrace (warm, 4);   // loads the unwinder now, not inside a counted malloc
        }
        // The handler must be in place before the filter, whose first trap would otherwise end the
        // process. If either step fails, jobs still run and syscalls is reported as -1.
        filtered = installHandler() && installFilterOnThisThread();
        std::unique_lock<std::mutex> lock (mutex);
        for (;;)
        {
            wake.wait (lock, [this] { return job != nullptr || quit; });
            if (quit)
                return;
            lock.unlock();

            allocations = locks = syscalls = 0;
            numLockSites = 0;
            firstAllocationDepth = 0;
            counting = true;
            (*job)();
            // Switched off before the results are built, since the strings and sets below
            // allocate.
            counting = false;

            Counts c;
            c.allocations = allocations;
            c.locks = locks;
            c.syscalls = filtered ? syscalls : -1;
            for (int64_t i = 0; i < syscalls && i < (int64_t) firstSyscalls.size(); ++i)
                c.syscallNumbers += (i > 0 ? " " : "") + std::to_string (firstSyscalls[(size_t) i]);

            // Starts at 1 because frame 0 is the counting code itself.
            for (int i = 1; i < firstAllocationDepth; ++i)
            {
                const auto site = siteOf (firstAllocationStack[(size_t) i]);
                c.firstAllocationStack += (i > 1 ? "\n  " : "  ") + site.name + (site.function.empty() ? "" : " " + site.function);
            }

            for (size_t i = 0; i < numLockSites; ++i)
            {
                const auto site = siteOf (lockSites[i]);
                c.lockSites.insert (site.name);
                if (! site.file.empty())
                    c.lockSiteFiles[site.name] = site.file;
            }

            lock.lock();
            result = c;
            // Cleared so that the loop waits for a new job and does not run this one twice.
            job = nullptr;
            done = true;
            wake.notify_all();
        }
    }
};

WatchedThread::WatchedThread() : impl (std::make_unique<Impl>())
{
    impl->thread = std::thread ([this] { impl->loop(); });
}

WatchedThread::~WatchedThread()
{
    {
        std::lock_guard<std::mutex> lock (impl->mutex);
        impl->quit = true;
    }
    impl->wake.notify_all();
    impl->thread.join();
}

// For one caller at a time, as job, done and result are single slots. The thread can take the job
// only once the wait below releases the mutex.
Counts WatchedThread::run (const std::function<void()>& job)
{
    std::unique_lock<std::mutex> lock (impl->mutex);
    impl->done = false;
    impl->job = &job;
    impl->wake.notify_all();
    impl->wake.wait (lock, [this] { return impl->done; });
    return impl->result;
}

bool available()
{
    WatchedThread probe;
    // getppid makes exactly one system call, so 1 proves that trapping and counting work; a
    // refused filter gives -1.
    return probe.run ([] { (void) getppid(); }).syscalls == 1;
}
} // namespace renderwatch

#else
namespace renderwatch
{
struct WatchedThread::Impl {};
WatchedThread::WatchedThread() = default;
WatchedThread::~WatchedThread() = default;
// Runs on the calling thread and returns zeros, which look like a quiet job, so ask available()
// first.
Counts WatchedThread::run (const std::function<void()>& job) { job(); return {}; }
bool available() { return false; }
} // namespace renderwatch
#endif
