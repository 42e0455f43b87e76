#include "platform/NativeFiles.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nolvplatform
{
namespace
{
int64_t nanoseconds (const struct timespec& ts) noexcept
{
    return (int64_t) ts.tv_sec * 1000000000 + (int64_t) ts.tv_nsec;
}
} // namespace

std::vector<DirectoryEntry> listFiles (const juce::File& folder)
{
    std::vector<DirectoryEntry> found;
    std::string folderPath = folder.getFullPathName().toStdString();
    if (folderPath.empty())
        return found;

    DIR* dir = ::opendir (folderPath.c_str());
    if (dir == nullptr)
        return found;
    if (folderPath.back() != '/')
        folderPath += '/';

    while (const dirent* e = ::readdir (dir))
    {
        const std::string name (e->d_name);
        if (name == "." || name == "..")
            continue;

        DirectoryEntry entry;
        entry.nativePath = folderPath + name;
        struct stat st {};
        if (::stat (entry.nativePath.c_str(), &st) != 0 || ! S_ISREG (st.st_mode))
            continue;

        entry.nameIsUtf8 = isStrictUtf8 (name.data(), name.size());
        entry.name = entry.nameIsUtf8 ? juce::String::fromUTF8 (name.data(), (int) name.size())
                                      : textFromUtf8Lossy (name.data(), name.size());
        entry.size = (int64_t) st.st_size;
        entry.modifiedNs = nanoseconds (st.st_mtim);
        entry.changedNs = nanoseconds (st.st_ctim);
        entry.inode = (uint64_t) st.st_ino;
        found.push_back (std::move (entry));
    }
    ::closedir (dir);
    return found;
}

bool readFile (const std::string& nativePath, juce::MemoryBlock& out, size_t maxBytes)
{
    const int fd = ::open (nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;

    bool ok = false;
    struct stat st {};
    if (::fstat (fd, &st) == 0 && S_ISREG (st.st_mode) && st.st_size > 0 && (uint64_t) st.st_size <= maxBytes)
    {
        const auto size = (size_t) st.st_size;
        out.setSize (size, false);
        auto* dest = static_cast<char*> (out.getData());
        size_t done = 0;
        while (done < size)
        {
            const auto got = ::read (fd, dest + done, size - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += (size_t) got;
        }
        // A file that shrank while being read is taken as far as it went; one that grew is cut at
        // the size it had when opened.
        out.setSize (done, false);
        ok = done > 0;
    }
    ::close (fd);
    return ok;
}

bool removeFile (const std::string& nativePath)
{
    if (nativePath.empty())
        return false;
    struct stat st {};
    if (::lstat (nativePath.c_str(), &st) != 0)
        return errno == ENOENT;
    if (S_ISDIR (st.st_mode))
        return false;
    return ::unlink (nativePath.c_str()) == 0 || errno == ENOENT;
}
} // namespace nolvplatform
