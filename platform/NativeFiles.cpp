/*
 * Lists, reads and deletes files through POSIX calls on byte paths, so a name that is not UTF-8
 * still reaches its file. The nativePath of a listed entry can go straight to readRegularFile,
 * readFile or removeFile. Reading by juce::File or through readFile ends in the std::string
 * overload, which alone checks type and size. Nothing is kept between calls, and failures come
 * back as values, with errno looked at right after the call that set it.
 */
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
    // The cast comes before the multiplication, so the product is 64-bit: 2 s and 5 ns give
    // 2000000005.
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
    // The root folder already ends in a slash and gets no second one.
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
        // stat follows links, so a link to a regular file is listed, while a dangling link or a
        // file deleted since readdir is skipped.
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

ReadResult readRegularFile (const std::string& nativePath, juce::MemoryBlock& out, size_t maxBytes)
{
    out.reset();
    // ENOTDIR counts as missing too: a parent in the path is a file, so nothing can exist below
    // it.
    auto whyNot = [] (int e) { return e == ENOENT || e == ENOTDIR ? ReadResult::missing : ReadResult::unreadable; };

    struct stat seen {};
    if (nativePath.empty())
        return ReadResult::missing;
    if (::stat (nativePath.c_str(), &seen) != 0)
        return whyNot (errno);
    if (! S_ISREG (seen.st_mode))
        return ReadResult::notRegularFile;   // never opened

    // Something else may have been put at the path since: never wait for it, never let a
    // terminal become ours, and look again at what was opened.
    const int fd = ::open (nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return whyNot (errno);

    auto result = ReadResult::ok;
    struct stat st {};
    if (::fstat (fd, &st) != 0)
        result = ReadResult::unreadable;
    else if (! S_ISREG (st.st_mode))
        result = ReadResult::notRegularFile;
    else if (st.st_size == 0)
        result = ReadResult::empty;
    else if ((uint64_t) st.st_size > maxBytes)
        result = ReadResult::tooLarge;
    else
    {
        const auto size = (size_t) st.st_size;
        out.setSize (size, false);
        auto* dest = static_cast<char*> (out.getData());
        size_t done = 0;
        // read may give fewer bytes than asked, so the loop goes on from done. A signal retries;
        // end of file stops with result still ok.
        while (done < size)
        {
            const auto got = ::read (fd, dest + done, size - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                result = ReadResult::unreadable;
            if (got <= 0)
                break;
            done += (size_t) got;
        }
        // Cuts off the part never filled: if a 100-byte file ends after 60, the block shrinks to
        // 60.
        out.setSize (done, false);
        if (result == ReadResult::ok && done == 0)
            result = ReadResult::empty;
    }
    ::close (fd);
    // After an error midway the bytes already read are dropped, so out holds data only when the
    // result is ok.
    if (result != ReadResult::ok)
        out.reset();
    return result;
}

ReadResult readRegularFile (const juce::File& file, juce::MemoryBlock& out, size_t maxBytes)
{
    return readRegularFile (file.getFullPathName().toStdString(), out, maxBytes);
}

juce::String describe (ReadResult r)
{
    switch (r)
    {
        case ReadResult::ok:             return "read";
        case ReadResult::missing:        return "does not exist";
        case ReadResult::notRegularFile: return "is not a regular file";
        case ReadResult::tooLarge:       return "is too large";
        case ReadResult::empty:          return "is empty";
        case ReadResult::unreadable:     return "cannot be read";
    }
    return {};
}

bool readFile (const std::string& nativePath, juce::MemoryBlock& out, size_t maxBytes)
{
    return readRegularFile (nativePath, out, maxBytes) == ReadResult::ok;
}

bool removeFile (const std::string& nativePath)
{
    if (nativePath.empty())
        return false;
    struct stat st {};
    // lstat looks at the link itself, so a link to a folder passes the folder check and is
    // unlinked, its target untouched.
    if (::lstat (nativePath.c_str(), &st) != 0)
        return errno == ENOENT;
    if (S_ISDIR (st.st_mode))
        return false;
    // ENOENT here means the file went away after lstat, which still counts as gone.
    return ::unlink (nativePath.c_str()) == 0 || errno == ENOENT;
}
} // namespace nolvplatform
