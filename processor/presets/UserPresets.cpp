#include "processor/presets/UserPresets.h"
#include "platform/PlatformPaths.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <limits>

namespace nolvuserpresets
{
namespace
{
// Longest file name stem in bytes: with the 11-byte extension it stays below the 255-byte name
// limit of common file systems.
constexpr int kMaxStemBytes = 240;

// Our own files nest two levels (root and PARAM); anything much deeper is not ours and could
// exhaust the stack of the recursive parser.
constexpr int kMaxNesting = 32;

bool isControl (juce::juce_wchar c) noexcept
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

juce::String removeControlCharacters (const juce::String& s)
{
    juce::String out;
    out.preallocateBytes (s.getNumBytesAsUTF8());
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (! isControl (c))
            out += c;
    }
    return out;
}

// Cuts whole characters off the end until the UTF-8 form fits.
juce::String limitUtf8Bytes (juce::String s, int maxBytes)
{
    while ((int) s.getNumBytesAsUTF8() > maxBytes)
        s = s.dropLastCharacters (1);
    return s;
}

// Rough scan over the raw text for element depth and for tag and attribute names that cannot
// start a name (which the parser would take). It follows quotes inside tags and skips comments,
// CDATA and processing instructions, so ordinary text cannot fool it; it only has to bound the
// depth and keep such names away from the parser, not validate.
bool structureAcceptable (const char* text, size_t n)
{
    int depth = 0;
    size_t i = 0;

    auto skipPast = [&] (const char* terminator)
    {
        const size_t len = std::strlen (terminator);
        while (i + len <= n && std::memcmp (text + i, terminator, len) != 0)
            ++i;
        i = juce::jmin (n, i + len);
    };

    while (i < n)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }

        ++i;
        if (i >= n)
            break;

        if (text[i] == '/')
        {
            // Never below zero: stray closing tags must not buy room for deeper nesting later.
            depth = juce::jmax (0, depth - 1);
            skipPast (">");
        }
        else if (text[i] == '?')
        {
            skipPast ("?>");
        }
        else if (text[i] == '!')
        {
            if (i + 2 < n && text[i + 1] == '-' && text[i + 2] == '-')
                skipPast ("-->");
            else if (i + 7 < n && std::memcmp (text + i, "![CDATA[", 8) == 0)
                skipPast ("]]>");
            else
                skipPast (">");
        }
        else
        {
            char quote = 0;
            char last = 0;
            bool tokenStart = true;   // right after '<', white space or a quoted value
            for (; i < n; ++i)
            {
                const char c = text[i];
                const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n';
                if (quote != 0)
                {
                    if (c == quote)
                    {
                        quote = 0;
                        last = c;            // a '/' inside the value does not close the tag
                        tokenStart = true;   // the next name may follow the value directly
                        continue;
                    }
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    break;
                }
                else if (tokenStart && ((c >= '0' && c <= '9') || c == '-' || c == '.'))
                {
                    // Not a legal start of a tag or attribute name: not well-formed XML.
                    return false;
                }
                tokenStart = quote == 0 && space;
                if (! space)
                    last = c;
            }
            ++i;
            if (last != '/' && ++depth > kMaxNesting)
                return false;
        }
    }
    return true;
}

bool containsDoctype (const char* text, size_t n)
{
    static constexpr char kDoctype[] = "<!DOCTYPE";
    constexpr size_t len = sizeof (kDoctype) - 1;
    for (size_t i = 0; i + len <= n; ++i)
    {
        size_t k = 0;
        while (k < len && std::toupper ((unsigned char) text[i + k]) == kDoctype[k])
            ++k;
        if (k == len)
            return true;
    }
    return false;
}
void stripTextElements (juce::XmlElement& xml)
{
    xml.deleteAllTextElements();
    for (auto* child : xml.getChildIterator())
        stripTextElements (*child);
}
// Two attributes of one name make a document that is not well-formed XML. JUCE's parser keeps both;
// a restore would read the first and the next save write the last, so one state would play one way
// when loaded and another after a save and reload.
bool hasDuplicateAttributes (const juce::XmlElement& e)
{
    for (int i = 0; i < e.getNumAttributes(); ++i)
        for (int j = i + 1; j < e.getNumAttributes(); ++j)
            if (e.getAttributeName (i) == e.getAttributeName (j))
                return true;
    for (auto* child : e.getChildIterator())
        if (hasDuplicateAttributes (*child))
            return true;
    return false;
}
} // namespace

juce::File folder()
{
    // The Linux data folder has no "Application Support" level; the older folder layout the
    // macOS build migrates from does not exist here.
    return nolvplatform::applicationDataDirectory()
        .getChildFile ("Tolm")
        .getChildFile ("Nolv Bass")
        .getChildFile ("Presets");
}

juce::String fileNameFor (const juce::String& presetName)
{
    auto stem = juce::File::createLegalFileName (presetName.trim());
    stem = removeControlCharacters (stem).trim();
    stem = limitUtf8Bytes (stem, kMaxStemBytes).trimEnd();
    if (stem.isEmpty())
        return {};
    return stem + kExtension;
}

juce::Array<juce::File> listFiles (const juce::File& presetFolder)
{
    juce::Array<juce::File> found;
    if (! presetFolder.isDirectory())
        return found;

    for (const auto& entry : juce::RangedDirectoryIterator (presetFolder, false, "*", juce::File::findFiles))
    {
        const auto& f = entry.getFile();
        if (f.getFileName().endsWithIgnoreCase (kExtension))
            found.add (f);
    }

    std::sort (found.begin(), found.end(), [] (const juce::File& a, const juce::File& b)
    {
        const int byCase = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
        if (byCase != 0)
            return byCase < 0;
        // Names equal but for letter case: a fixed order keeps the listing reproducible.
        return a.getFullPathName().compare (b.getFullPathName()) < 0;
    });
    return found;
}

juce::String listedName (const juce::File& presetFile)
{
    if (auto xml = readXmlFile (presetFile))
        if (xml->hasAttribute ("presetName"))
            return xml->getStringAttribute ("presetName");
    return presetFile.getFileNameWithoutExtension();
}

juce::ValueTree stateTreeFromXml (juce::XmlElement& xml)
{
    if (! xml.getTagName().equalsIgnoreCase (kStateType))
        return {};
    xml.setTagName (kStateType);
    stripTextElements (xml);   // a value tree has no place for them
    auto tree = juce::ValueTree::fromXml (xml);
    if (! tree.isValid())
        return {};

    // NaN or infinity would pass through the range conversion into the parameter and on to
    // the render thread; without a value the parameter takes its default.
    static const juce::Identifier value ("value");
    for (auto child : tree)
        if (child.hasProperty (value) && ! std::isfinite ((float) (double) child.getProperty (value)))
            child.removeProperty (value, nullptr);
    return tree;
}

std::unique_ptr<juce::XmlElement> parseXmlText (const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max())
        return {};

    // JUCE strings end at a zero byte; what follows one is not part of the text.
    numBytes = ::strnlen (utf8, numBytes);
    if (numBytes == 0)
        return {};

    if (! juce::CharPointer_UTF8::isValidString (utf8, (int) numBytes))
        return {};
    if (containsDoctype (utf8, numBytes) || ! structureAcceptable (utf8, numBytes))
        return {};

    auto xml = juce::parseXML (juce::String::fromUTF8 (utf8, (int) numBytes));
    if (xml != nullptr && hasDuplicateAttributes (*xml))
        return {};
    return xml;
}

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    const auto size = file.getSize();
    if (size <= 0 || size > kMaxFileBytes)
        return {};

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.getSize() == 0)
        return {};

    auto* bytes = static_cast<const char*> (data.getData());
    size_t n = data.getSize();

    // A UTF-8 byte-order mark is harmless; other encodings are not what we write.
    if (n >= 3 && (unsigned char) bytes[0] == 0xef && (unsigned char) bytes[1] == 0xbb && (unsigned char) bytes[2] == 0xbf)
    {
        bytes += 3;
        n -= 3;
    }
    return parseXmlText (bytes, n);
}
} // namespace nolvuserpresets
