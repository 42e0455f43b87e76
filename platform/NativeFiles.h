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

// Reads a whole regular file. False when it cannot be opened or read, is not a regular file, is
// empty or is larger than maxBytes.
bool readFile (const std::string& nativePath, juce::MemoryBlock& out, size_t maxBytes);

// Removes a file (not a folder) by its native path. True when it is gone afterwards, also when it
// was not there to begin with; false when it is still there (or the path is a folder).
bool removeFile (const std::string& nativePath);
} // namespace nolvplatform
