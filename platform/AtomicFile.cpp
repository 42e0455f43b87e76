#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nolvplatform
{
struct AtomicFileWriter::State
{
    int fd = -1;
    std::string tempPath, targetPath;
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
    if (target == juce::File() || target.isDirectory())
    {
        state->fail ("is a folder");
        return;
    }
    state->targetPath = target.getFullPathName().toStdString();

    // A short hidden name beside the target: the rename stays within one file system, and the
    // name fits the length limit even when the target's own name is as long as allowed.
    const auto folder = target.getParentDirectory().getFullPathName().toStdString();
    juce::Random random;
    for (int attempt = 0; attempt < 100 && state->fd < 0; ++attempt)
    {
        const auto candidate = folder + "/.nolv-saving-" + juce::String::toHexString (random.nextInt64()).toStdString() + ".tmp";
        // 0666 less the umask: the finished file gets the permissions a plain create gives.
        state->fd = ::open (candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (state->fd >= 0)
            state->tempPath = candidate;
        else if (errno != EEXIST)
            break;
    }
    if (state->fd < 0)
        state->fail ("cannot create a file in " + juce::String (folder) + ": " + errnoText (errno));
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

    if (::rename (state->tempPath.c_str(), state->targetPath.c_str()) != 0)
    {
        state->fail ("cannot replace the file: " + errnoText (errno));
        return false;
    }
    state->committed = true;

    // The rename itself reaches the disk with the folder.
    const auto folder = juce::File (state->targetPath).getParentDirectory().getFullPathName().toStdString();
    const int dirFd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
    {
        ::fsync (dirFd);
        ::close (dirFd);
    }
    return true;
}

juce::String AtomicFileWriter::error() const { return state->error; }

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
