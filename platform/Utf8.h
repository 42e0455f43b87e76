#pragma once
#include <juce_core/juce_core.h>
#include <cstddef>

// Strict UTF-8 for text that comes from outside (files, state blobs, file names, the command
// line). JUCE's own check accepts overlong forms, and its String then miscounts those characters
// and can write past its buffer; so outside bytes are checked here before a juce::String is made
// of them.
namespace nolvplatform
{
// True when every byte belongs to a well-formed UTF-8 sequence: no overlong forms, no
// surrogates (U+D800..U+DFFF), nothing above U+10FFFF, no stray continuation bytes, no sequence
// cut short. Zero bytes are allowed (callers decide where text ends).
bool isStrictUtf8 (const char* bytes, size_t numBytes) noexcept;

// The text of the bytes, with each ill-formed part replaced by U+FFFD (one replacement per
// maximal ill-formed subpart, as Unicode recommends); zero bytes are dropped. Always safe to
// hand to JUCE.
juce::String textFromUtf8Lossy (const char* bytes, size_t numBytes);
} // namespace nolvplatform
