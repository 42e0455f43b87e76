#pragma once
#include <juce_core/juce_core.h>
#include <cstddef>
#include <memory>
#include <string>

// The one way outside XML (state blobs, preset files, pasted patches, settings files) reaches
// JUCE's parser.
//
// JUCE's parser is lenient and was not written for hostile input: it takes overlong UTF-8, loops
// forever on a processing instruction followed by text inside an element, recurses once per
// nesting level, expands entities from a document type, reads past the end on a cut-short
// character reference and keeps two attributes of one name. So the raw bytes are checked first,
// in one linear pass, against the plain XML the plug-in writes, and refused unless they are it.
namespace nolvplatform
{
// Limits no real state or preset comes near (one root, about 160 elements, 20 attributes on the
// root, a clip of a few kilobytes) and that keep every later step of reading cheap.
inline constexpr size_t kMaxDocumentBytes = 4 * 1024 * 1024;
inline constexpr int kMaxDepth = 32;
inline constexpr int kMaxElements = 4096;
inline constexpr int kMaxAttributesPerElement = 256;
inline constexpr int kMaxAttributes = 16384;
inline constexpr size_t kMaxValueBytes = 256 * 1024;   // one attribute value or run of text

// True when the bytes are a document the parser may see: strict UTF-8 (no zero byte), an
// optional XML declaration and processing instructions and comments before the root only, no
// document type, one root element with well-formed tags, matching end tags, quoted attribute
// values, no name given twice on one element, only the five named entities and character
// references to real characters, and everything within the limits above.
bool documentAcceptable (const char* text, size_t numBytes) noexcept;

// The steps documentAcceptable's pass over the markup takes on these bytes (one per byte looked
// at and per comparison of two names; the UTF-8 check before it is a plain loop over the bytes):
// a document twice as long takes at most about twice as many. Counted on request only, so
// deciding counts nothing.
size_t acceptanceSteps (const char* text, size_t numBytes) noexcept;

// Parses the bytes if documentAcceptable allows them; null otherwise. Text ends at the first zero
// byte (JUCE strings do).
std::unique_ptr<juce::XmlElement> parseXml (const char* text, size_t numBytes);

// Reads a file (the path byte for byte) and parses it as above, a UTF-8 byte-order mark allowed;
// null when it is missing, unreadable, larger than kMaxDocumentBytes or not acceptable XML.
std::unique_ptr<juce::XmlElement> readXmlFile (const std::string& nativePath);
} // namespace nolvplatform
