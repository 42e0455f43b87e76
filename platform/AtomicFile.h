#pragma once
#include <juce_core/juce_core.h>
#include <memory>
#include <string>

// Replacing a file so that a failure never costs the old one.
//
// The new content goes to a hidden temporary file beside the target; only when every byte was
// written, the file holds exactly what was written and it reached the disk is it renamed over
// the target. A full disk, a file-size limit or an I/O error leaves the target as it was and
// the temporary file removed. (A plain FileOutputStream does not notice a short write.)
//
// Only what a new file can stand in for is replaced, much as a shell's > would write it: a
// symbolic link is followed and its file replaced (the link stays), unless another user put it in
// a sticky world-writable folder (the kernel's protected-symlinks rule, held here for every link
// on the way, a folder's too, whether the kernel's is on or not), a replaced file keeps its
// permissions, owner and group. A folder, a device, a FIFO or a socket, a file with other names
// (hard links), a write-protected file, one whose owner a new file could not keep and, in a
// sticky world-writable folder, a file that belongs neither to the caller nor to the folder's
// owner (the kernel's protected-regular-files rule) are refused, and left as they were.
namespace nolvplatform
{
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter (const juce::File& target);
    ~AtomicFileWriter();   // removes the temporary file unless committed

    // False when the target is refused (see above) or no file can be made beside it; error()
    // says why.
    bool isOpen() const noexcept;

    // A stream onto the temporary file; it may be handed to an owner that deletes it (a WAV
    // writer does, after seeking back to finish its header). Every write is checked.
    std::unique_ptr<juce::OutputStream> createStream();

    // Everything written complete and on disk, then renamed over the target, which is looked at
    // again first. False (target untouched, temporary file gone) otherwise. Call after every
    // stream is finished with.
    bool commit();

    juce::String error() const;

    // The file the bytes go to, links followed (empty when refused).
    std::string destination() const;

    struct State;

private:
    std::shared_ptr<State> state;
    JUCE_DECLARE_NON_COPYABLE (AtomicFileWriter)
};

// The whole content at once.
bool replaceFileAtomically (const juce::File& target, const void* data, size_t numBytes);
} // namespace nolvplatform
