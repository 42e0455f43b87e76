#pragma once
// A guard for tests that put a FIFO where a file is expected. Opening a FIFO for reading waits
// until someone opens it for writing, so a reader that opens it as a file would hang the test for
// good. The watch looks every 20 ms for a reader stuck on one of its FIFOs (a non-blocking open
// for writing succeeds only while a reader has it open) and lets it go by opening and closing
// the write end; the reader then sees an empty file and ends. A test checks released() == 0: the
// code under test never waited on the FIFO. No clock decides anything: a stuck reader is found
// whenever it is there.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fifotest
{
// Makes a FIFO at the path (anything there is removed first). True when it exists afterwards.
inline bool makeFifo (const std::string& path)
{
    ::unlink (path.c_str());
    return ::mkfifo (path.c_str(), 0644) == 0;
}

class FifoWatch
{
public:
    explicit FifoWatch (std::vector<std::string> fifoPaths) : paths (std::move (fifoPaths))
    {
        watcher = std::thread ([this] { watch(); });
    }

    ~FifoWatch()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            stopping = true;
        }
        wake.notify_all();
        watcher.join();
    }

    // How many times a reader was found waiting on one of the FIFOs and let go.
    int released() const { return releases.load(); }

private:
    void watch()
    {
        std::unique_lock<std::mutex> guarded (lock);
        while (! wake.wait_for (guarded, std::chrono::milliseconds (20), [this] { return stopping; }))
        {
            for (const auto& path : paths)
            {
                // Only a FIFO (whatever else may be put at the path is left alone).
                struct stat st {};
                if (::lstat (path.c_str(), &st) != 0 || ! S_ISFIFO (st.st_mode))
                    continue;
                const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                {
                    if (::fstat (fd, &st) == 0 && S_ISFIFO (st.st_mode))
                        ++releases;
                    ::close (fd);
                }
            }
        }
    }

    const std::vector<std::string> paths;
    std::atomic<int> releases { 0 };
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::thread watcher;
};
} // namespace fifotest
