#pragma once
#include <juce_core/juce_core.h>
#include <memory>

// Replacing a file so that a failure never costs the old one.
//
// The new content goes to a hidden temporary file beside the target; only when every byte was
// written, the file holds exactly what was written and it reached the disk is it renamed over
// the target. A full disk, a file-size limit or an I/O error leaves the target as it was and
// the temporary file removed. (A plain FileOutputStream does not notice a short write.)
namespace nolvplatform
{
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter (const juce::File& target);
    ~AtomicFileWriter();   // removes the temporary file unless committed

    // False when the target is a folder or no file can be made beside it; error() says why.
    bool isOpen() const noexcept;

    // A stream onto the temporary file; it may be handed to an owner that deletes it (a WAV
    // writer does, after seeking back to finish its header). Every write is checked.
    std::unique_ptr<juce::OutputStream> createStream();

    // Everything written complete and on disk, then renamed over the target. False (target
    // untouched, temporary file gone) otherwise. Call after every stream is finished with.
    bool commit();

    juce::String error() const;

    struct State;

private:
    std::shared_ptr<State> state;
    JUCE_DECLARE_NON_COPYABLE (AtomicFileWriter)
};

// The whole content at once.
bool replaceFileAtomically (const juce::File& target, const void* data, size_t numBytes);
} // namespace nolvplatform
