#pragma once
#include <juce_core/juce_core.h>
#include <cstdint>
#include <string>
#include <vector>

// Files as the file system spells them. A Linux file name is any bytes, not necessarily UTF-8;
// JUCE turns such a name into a damaged string (and overlong forms into one it mishandles), so
// folders the user fills are listed here, each file keeping its native path for opening and a
// readable name for showing.
namespace nolvplatform
{
struct DirectoryEntry
{
    std::string nativePath;     // the path to open, byte for byte
    juce::String name;          // the file name, with U+FFFD for bytes that are not UTF-8
    bool nameIsUtf8 = true;     // the name needed no replacement
    int64_t size = 0;
    int64_t modifiedNs = 0;     // last modification and status change, in ns since the epoch
    int64_t changedNs = 0;
    uint64_t inode = 0;
};

// The regular files directly in the folder (symbolic links followed), hidden ones included, in
// no particular order. Empty when the folder cannot be read.
std::vector<DirectoryEntry> listFiles (const juce::File& folder);

// What reading a file from outside came to.
enum class ReadResult
{
    ok,
    missing,          // nothing at the path (or a folder on the way is missing)
    notRegularFile,   // a folder, a FIFO, a device or a socket: refused without waiting on it
    tooLarge,         // more than the caller's bound
    empty,
    unreadable        // no permission, an I/O error
};

// The one way a file that comes from outside is read (settings, user presets, states handed to
// the tools). A FIFO or a device is never opened (opening a FIFO waits for a writer, a device may
// act on being opened, reading either may never end): what stands at the path is looked at first,
// then opened without blocking or taking a terminal, checked again through the open file, and
// read up to its size, at most maxBytes. Symbolic links are followed. A file that shrinks while
// read is taken as far as it went; one that grows is cut at the size it had when opened.
ReadResult readRegularFile (const std::string& nativePath, juce::MemoryBlock& out, size_t maxBytes);
ReadResult readRegularFile (const juce::File& file, juce::MemoryBlock& out, size_t maxBytes);

// A few words for a message ("is not a regular file").
juce::String describe (ReadResult);

// readRegularFile that only says whether it gave the content.
bool readFile (const std::string& nativePath, juce::MemoryBlock& out, size_t maxBytes);

// Removes a file (not a folder) by its native path. True when it is gone afterwards, also when it
// was not there to begin with; false when it is still there (or the path is a folder).
bool removeFile (const std::string& nativePath);
} // namespace nolvplatform
