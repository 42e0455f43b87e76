#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace nolvplatform
{
struct AtomicFileWriter::State
{
    int fd = -1;
    std::string tempPath, targetPath;   // targetPath: after symbolic links
    bool failed = false;
    bool committed = false;
    int64_t highWater = 0;      // the end of what was written: the size the file must have
    juce::String error;

    void fail (const juce::String& why)
    {
        if (! failed)
            error = why;
        failed = true;
    }
};

namespace
{
juce::String errnoText (int e) { return juce::String (std::strerror (e)); }

constexpr int kMaxLinks = 40;   // as many symbolic links as the kernel follows in one path

std::string folderOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string ("/") : path.substr (0, slash);
}

// Whether what is at the path (owned by owner) may be a stranger's in a shared folder: one sticky
// and writable by all, as /tmp is, where anyone may put a link or a file under any free name. The
// kernel trusts only what belongs to the caller or to the folder's owner there (its protected
// symlinks and protected regular files rules); anything else may have been put there to catch
// the caller's write. A folder that cannot be looked at gives errno and counts as shared.
bool strangersInSharedFolder (const std::string& path, uid_t owner, int& lookError)
{
    struct stat folder {};
    lookError = 0;
    if (::stat (folderOf (path).c_str(), &folder) != 0)
    {
        lookError = errno;
        return true;
    }
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared && owner != ::geteuid() && owner != folder.st_uid;
}

// The protected-symlinks rule, applied here because this writer follows links itself and the
// kernel never sees them: following a stranger's link would let them choose which file the
// caller replaces or creates.
bool mayFollow (const std::string& linkPath, const struct stat& link, juce::String& error)
{
    int lookError = 0;
    if (! strangersInSharedFolder (linkPath, link.st_uid, lookError))
        return true;
    if (lookError != 0)
        error = "cannot look at the folder of the symbolic link " + juce::String (linkPath) + " (" + errnoText (lookError) + ")";
    else
        error = "is a symbolic link another user put in a shared folder (" + juce::String (linkPath)
              + "); it was not followed and nothing was written";
    return false;
}

// Adds the names of a path to the names still to walk, so that its first is walked next (the
// next name is the last of the list). Empty names and "." are left out.
void walkNext (const std::string& path, std::vector<std::string>& toWalk)
{
    std::vector<std::string> names;
    for (size_t from = 0; from <= path.size();)
    {
        const auto slash = std::min (path.find ('/', from), path.size());
        if (const auto name = path.substr (from, slash - from); ! name.empty() && name != ".")
            names.push_back (name);
        from = slash + 1;
    }
    toWalk.insert (toWalk.end(), names.rbegin(), names.rend());
}

std::string pathOf (const std::vector<std::string>& names)
{
    std::string path;
    for (const auto& name : names)
        path += "/" + name;
    return path.empty() ? std::string ("/") : path;
}

// The name the bytes go to: every symbolic link on the way is followed, a folder's as well as
// the last name's, so a link stays a link and its file gets the new content, as a shell's >
// writes through it, and the path that comes out holds no link for the kernel to follow. Each
// link is held to the shared-folder rule (mayFollow) wherever it stands: the kernel's own rule
// is off on some systems, and it would never see the last name's link. ".." goes up from where
// the walk is, as the kernel's does. A link to nothing, or a name that does not exist yet, names
// the file to be made (in a folder that is missing the file cannot be made, which says so).
// Empty, with the reason, when the links cannot be followed.
std::string followLinks (const std::string& given, juce::String& error)
{
    std::vector<std::string> walked, toWalk;   // walked: folders and files, none of them a link
    walkNext (given, toWalk);
    if (given.empty() || given[0] != '/')
    {
        char cwd[4096] {};
        if (::getcwd (cwd, sizeof (cwd)) == nullptr)
        {
            error = "cannot tell the current folder (" + errnoText (errno) + ")";
            return {};
        }
        walkNext (cwd, toWalk);
    }
    for (int links = 0; ! toWalk.empty();)
    {
        const auto name = toWalk.back();
        toWalk.pop_back();
        if (name == "..")
        {
            if (! walked.empty())
                walked.pop_back();
            continue;
        }
        walked.push_back (name);
        const auto path = pathOf (walked);
        struct stat st {};
        if (::lstat (path.c_str(), &st) != 0)
        {
            if (errno != ENOENT)
            {
                error = errnoText (errno);
                return {};
            }
            walked.insert (walked.end(), toWalk.rbegin(), toWalk.rend());
            return pathOf (walked);
        }
        if (! S_ISLNK (st.st_mode))
            continue;
        if (++links > kMaxLinks)
        {
            error = "too many levels of symbolic links";
            return {};
        }
        if (! mayFollow (path, st, error))
            return {};

        std::vector<char> buffer ((size_t) juce::jmax<off_t> (st.st_size, 255) + 1);
        const auto n = ::readlink (path.c_str(), buffer.data(), buffer.size());
        if (n <= 0 || (size_t) n >= buffer.size())
        {
            error = "cannot follow the symbolic link " + juce::String (path);
            return {};
        }
        const std::string link (buffer.data(), (size_t) n);
        walked.pop_back();
        if (link[0] == '/')
            walked.clear();
        walkNext (link, toWalk);
    }
    return pathOf (walked);
}

// Why the thing at the path may not be replaced by a new file; empty when it may (a new file, or
// a regular file the user could write and that has no other name). A device, a FIFO or a socket
// is not ours to turn into a file; a file with other names (hard links) would be parted from
// them, and writing it in place instead would lose what the replacing is for (a crash or a full
// disk halfway must never leave a damaged file); a write-protected file is refused as a shell
// refuses it (for the super-user nothing is write-protected, as for the shell). A stranger's file
// in a shared folder is refused by the protected-regular-files rule, which the kernel applies to
// opening it but never to the rename that replaces it: the new file keeps the old one's owner, so
// replacing it would hand what is written to whoever put it there.
juce::String refusal (const std::string& path, struct stat& st, bool& exists)
{
    exists = ::lstat (path.c_str(), &st) == 0;
    if (! exists)
        return errno == ENOENT ? juce::String() : "cannot be looked at (" + errnoText (errno) + ")";
    if (S_ISDIR (st.st_mode))
        return "is a folder";
    if (S_ISLNK (st.st_mode))
        return "was replaced by a symbolic link";
    if (! S_ISREG (st.st_mode))
        return "is not a regular file (a device, a FIFO or a socket); it was not replaced";
    int lookError = 0;
    if (strangersInSharedFolder (path, st.st_uid, lookError))
        return lookError != 0 ? "is in a folder that cannot be looked at (" + errnoText (lookError) + "); it was not replaced"
                              : juce::String ("is another user's file in a shared folder (sticky and writable by all); "
                                              "what is written would be theirs, so it was not replaced");
    if (st.st_nlink > 1)
        return "has other names (hard links), which a new file would be parted from; it was not replaced";
    if (::faccessat (AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return "is write-protected (" + errnoText (errno) + "); it was not replaced";
    return {};
}

// Writes at an explicit position, so seeking back (a WAV header) needs no shared file offset.
class CheckedStream final : public juce::OutputStream
{
public:
    explicit CheckedStream (std::shared_ptr<AtomicFileWriter::State> s) : state (std::move (s)) {}

    bool write (const void* data, size_t numBytes) override
    {
        if (state->failed || state->fd < 0)
            return false;
        const auto* p = static_cast<const char*> (data);
        size_t done = 0;
        while (done < numBytes)
        {
            const auto n = ::pwrite (state->fd, p + done, numBytes - done, (off_t) (position + (int64_t) done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                state->fail (n < 0 ? errnoText (errno) : juce::String ("nothing written"));
                return false;
            }
            done += (size_t) n;
        }
        position += (int64_t) numBytes;
        state->highWater = juce::jmax (state->highWater, position);
        return true;
    }

    void flush() override {}
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        if (newPosition < 0)
            return false;
        position = newPosition;
        return true;
    }

private:
    std::shared_ptr<AtomicFileWriter::State> state;
    int64_t position = 0;
};
} // namespace

AtomicFileWriter::AtomicFileWriter (const juce::File& target) : state (std::make_shared<State>())
{
    if (target == juce::File())
    {
        state->fail ("is a folder");
        return;
    }
    juce::String why;
    state->targetPath = followLinks (target.getFullPathName().toStdString(), why);
    if (state->targetPath.empty())
    {
        state->fail (why);
        return;
    }
    struct stat existing {};
    bool exists = false;
    why = refusal (state->targetPath, existing, exists);
    if (why.isNotEmpty())
    {
        const bool throughLinks = state->targetPath != target.getFullPathName().toStdString();
        state->fail (throughLinks ? "its links lead to " + juce::String (state->targetPath) + ", which " + why : why);
        return;
    }

    // A short hidden name beside the target: the rename stays within one file system, and the
    // name fits the length limit even when the target's own name is as long as allowed.
    const auto folder = folderOf (state->targetPath);
    juce::Random random;
    for (int attempt = 0; attempt < 100 && state->fd < 0; ++attempt)
    {
        const auto candidate = folder + "/.nolv-saving-" + juce::String::toHexString (random.nextInt64()).toStdString() + ".tmp";
        // 0666 less the umask: a new file gets the permissions a plain create gives.
        state->fd = ::open (candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (state->fd >= 0)
            state->tempPath = candidate;
        else if (errno != EEXIST)
            break;
    }
    if (state->fd < 0)
    {
        state->fail ("cannot create a file in " + juce::String (folder) + ": " + errnoText (errno));
        return;
    }

    // A file that is replaced keeps its owner, group and permissions. When the owner or group
    // cannot be kept (only the super-user gives a file away), the file is not replaced: it would
    // silently become the writer's.
    if (exists)
    {
        struct stat made {};
        if (::fstat (state->fd, &made) != 0)
            state->fail ("cannot look at the new file: " + errnoText (errno));
        else if ((made.st_uid != existing.st_uid || made.st_gid != existing.st_gid)
                 && ::fchown (state->fd, existing.st_uid, existing.st_gid) != 0)
            state->fail ("belongs to another user or group, which a new file would not keep; it was not replaced");
        else if (::fchmod (state->fd, existing.st_mode & 0777) != 0)
            state->fail ("cannot give the new file the permissions of the old: " + errnoText (errno));
    }
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (state->fd >= 0)
        ::close (state->fd);
    if (! state->committed && ! state->tempPath.empty())
        ::unlink (state->tempPath.c_str());
}

bool AtomicFileWriter::isOpen() const noexcept { return state->fd >= 0 && ! state->failed; }

std::unique_ptr<juce::OutputStream> AtomicFileWriter::createStream()
{
    return std::make_unique<CheckedStream> (state);
}

bool AtomicFileWriter::commit()
{
    if (state->fd < 0 || state->failed)
        return false;

    struct stat st {};
    if (::fsync (state->fd) != 0)
        state->fail ("cannot flush to disk: " + errnoText (errno));
    else if (::fstat (state->fd, &st) != 0 || (int64_t) st.st_size != state->highWater)
        state->fail ("the written file is not complete");
    const int closed = ::close (state->fd);
    state->fd = -1;
    if (! state->failed && closed != 0)
        state->fail ("cannot close: " + errnoText (errno));
    if (state->failed)
        return false;

    // Whatever was put at the target meanwhile is held to the same rules.
    struct stat now {};
    bool exists = false;
    if (const auto why = refusal (state->targetPath, now, exists); why.isNotEmpty())
    {
        state->fail (why);
        return false;
    }
    if (::rename (state->tempPath.c_str(), state->targetPath.c_str()) != 0)
    {
        state->fail ("cannot replace the file: " + errnoText (errno));
        return false;
    }
    state->committed = true;

    // The rename itself reaches the disk with the folder.
    const auto folder = folderOf (state->targetPath);
    const int dirFd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
    {
        ::fsync (dirFd);
        ::close (dirFd);
    }
    return true;
}

juce::String AtomicFileWriter::error() const { return state->error; }

std::string AtomicFileWriter::destination() const { return state->failed ? std::string() : state->targetPath; }

bool replaceFileAtomically (const juce::File& target, const void* data, size_t numBytes)
{
    AtomicFileWriter writer (target);
    if (! writer.isOpen())
        return false;
    if (numBytes > 0 && ! writer.createStream()->write (data, numBytes))
        return false;
    return writer.commit();
}
} // namespace nolvplatform
