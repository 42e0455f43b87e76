#include "platform/SafeXml.h"
#include "platform/NativeFiles.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace nolvplatform
{
namespace
{
bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// ASCII names only: the plug-in writes no others, and these are exactly the characters JUCE's
// parser reads as a name, so both see the same names.
bool isNameStart (char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool isNameChar (char c) noexcept
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

int digitValue (char c, bool hex) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// What the scanner tallies as it goes: nothing when it only decides, the steps when a test asks.
struct NoTally
{
    void operator+= (size_t) noexcept {}
};

struct StepTally
{
    size_t steps = 0;
    void operator+= (size_t k) noexcept { steps += k; }
};

// One forward pass over the bytes; every loop advances, so the time is linear in the length
// (plus sorting each element's attribute names). The tally counts a step per byte looked at and
// per comparison of two names: the work the pass does, which a test holds to linear growth.
template <typename Tally>
class Scanner
{
public:
    Scanner (const char* text, size_t numBytes) : t (text), n (numBytes) {}

    Tally tally;

    bool document()
    {
        // Before the root: white space, comments and processing instructions (the declaration
        // among them). The parser's rollback loop only meets instructions inside an element.
        if (! skipMisc (true))
            return false;
        if (! at ('<') || i + 1 >= n || ! isNameStart (t[i + 1]))
            return false;

        bool empty = false;
        std::string_view rootName;
        if (! startTag (rootName, empty))
            return false;
        if (! empty && ! content (rootName))
            return false;

        // After the root: white space and comments only.
        return skipMisc (false) && i == n;
    }

private:
    const char* t;
    size_t n;
    size_t i = 0;
    int elements = 0, attributes = 0;
    std::array<std::string_view, kMaxDepth> openNames {};
    std::array<std::string_view, kMaxAttributesPerElement> attributeNames {};

    bool at (char c) const noexcept { return i < n && t[i] == c; }

    bool startsWith (std::string_view s) noexcept
    {
        tally += s.size();
        return n - i >= s.size() && std::memcmp (t + i, s.data(), s.size()) == 0;
    }

    void skipSpace() noexcept
    {
        const size_t start = i;
        while (i < n && isSpace (t[i]))
            ++i;
        tally += i - start + 1;
    }

    // Moves past the next `terminator`; false when there is none.
    bool skipPast (std::string_view terminator) noexcept
    {
        const std::string_view rest (t + i, n - i);
        const auto found = rest.find (terminator);
        if (found == std::string_view::npos)
        {
            tally += rest.size();
            return false;
        }
        tally += found + terminator.size();
        i += found + terminator.size();
        return true;
    }

    bool skipMisc (bool instructionsAllowed) noexcept
    {
        for (;;)
        {
            skipSpace();
            if (startsWith ("<!--"))
            {
                i += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (instructionsAllowed && startsWith ("<?"))
            {
                i += 2;
                if (! skipPast ("?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    bool name (std::string_view& out) noexcept
    {
        if (i >= n || ! isNameStart (t[i]))
            return false;
        const size_t start = i;
        while (i < n && isNameChar (t[i]))
            ++i;
        tally += i - start + 1;
        out = std::string_view (t + start, i - start);
        return true;
    }

    // At '&': the five named entities (as written, lower case) or a character reference to a
    // character a string can hold. Anything else could make the parser swallow text up to the
    // next ';' anywhere, read past the end, or put a zero or a surrogate into a string.
    bool entity() noexcept
    {
        ++i;
        for (std::string_view e : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (e))
            {
                i += e.size();
                return true;
            }
        }
        if (! at ('#'))
            return false;
        ++i;
        const bool hex = at ('x');
        if (hex)
            ++i;
        unsigned long value = 0;
        int digits = 0;
        for (; i < n && t[i] != ';'; ++i)
        {
            tally += 1;
            const int d = digitValue (t[i], hex);
            if (d < 0 || ++digits > (hex ? 6 : 7))
                return false;
            value = value * (hex ? 16u : 10u) + (unsigned long) d;
        }
        if (! at (';') || digits == 0)
            return false;
        ++i;
        return value >= 1 && value <= 0x10ffff && ! (value >= 0xd800 && value <= 0xdfff);
    }

    // Characters up to `stop` (a quote, or '<' for text between tags): entities checked, no raw '<'
    // inside a value, at most kMaxValueBytes.
    bool characters (char stop) noexcept
    {
        const size_t start = i;
        while (i < n && t[i] != stop)
        {
            tally += 1;
            if (t[i] == '<')
                return false;
            if (t[i] != '&')
                ++i;
            else if (! entity())
                return false;
            if (i - start > kMaxValueBytes)
                return false;
        }
        return true;
    }

    bool quotedValue() noexcept
    {
        const char quote = t[i++];
        if (! characters (quote) || ! at (quote))
            return false;
        ++i;
        return true;
    }

    // At '<' followed by a name start.
    bool startTag (std::string_view& tagName, bool& empty) noexcept
    {
        ++i;
        name (tagName);
        if (++elements > kMaxElements)
            return false;

        int count = 0;
        for (;;)
        {
            skipSpace();
            if (at ('>'))
            {
                ++i;
                empty = false;
                break;
            }
            if (startsWith ("/>"))
            {
                i += 2;
                empty = true;
                break;
            }
            std::string_view attribute;
            if (! name (attribute))
                return false;
            skipSpace();
            if (! at ('='))
                return false;
            ++i;
            skipSpace();
            if (! at ('"') && ! at ('\''))
                return false;
            if (! quotedValue())
                return false;
            if (count == kMaxAttributesPerElement || ++attributes > kMaxAttributes)
                return false;
            attributeNames[(size_t) count++] = attribute;
        }

        // A name given twice is not well-formed, and the parser would keep both: a restore reads
        // the first and the next save writes the last.
        auto* first = attributeNames.data();
        auto less = [this] (std::string_view a, std::string_view b) { tally += 1; return a < b; };
        auto same = [this] (std::string_view a, std::string_view b) { tally += 1; return a == b; };
        std::sort (first, first + count, less);
        return std::adjacent_find (first, first + count, same) == first + count;
    }

    bool content (std::string_view rootName) noexcept
    {
        int depth = 1;
        openNames[0] = rootName;

        while (depth > 0)
        {
            tally += 1;
            if (i >= n)
                return false;

            if (t[i] != '<')
            {
                if (! characters ('<'))
                    return false;
                continue;
            }

            if (startsWith ("</"))
            {
                i += 2;
                std::string_view closing;
                if (! name (closing) || closing != openNames[(size_t) depth - 1])
                    return false;
                skipSpace();
                if (! at ('>'))
                    return false;
                ++i;
                --depth;
            }
            else if (startsWith ("<!--"))
            {
                i += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                i += 9;
                const size_t start = i;
                if (! skipPast ("]]>") || i - start > kMaxValueBytes)
                    return false;
            }
            else if (i + 1 < n && isNameStart (t[i + 1]))
            {
                bool empty = false;
                std::string_view child;
                if (! startTag (child, empty))
                    return false;
                if (! empty)
                {
                    if (depth == kMaxDepth)
                        return false;
                    openNames[(size_t) depth++] = child;
                }
            }
            else
            {
                // A processing instruction (the parser loops forever on one followed by text),
                // a document type or other declaration, or a stray '<'.
                return false;
            }
        }
        return true;
    }
};
} // namespace

bool documentAcceptable (const char* text, size_t numBytes) noexcept
{
    if (text == nullptr || numBytes == 0 || numBytes > kMaxDocumentBytes)
        return false;
    if (std::memchr (text, 0, numBytes) != nullptr || ! isStrictUtf8 (text, numBytes))
        return false;
    return Scanner<NoTally> (text, numBytes).document();
}

size_t acceptanceSteps (const char* text, size_t numBytes) noexcept
{
    if (text == nullptr || numBytes == 0 || numBytes > kMaxDocumentBytes)
        return 0;
    Scanner<StepTally> scanner (text, numBytes);
    (void) scanner.document();
    return scanner.tally.steps;
}

std::unique_ptr<juce::XmlElement> parseXml (const char* text, size_t numBytes)
{
    if (text == nullptr)
        return {};
    numBytes = ::strnlen (text, numBytes);
    if (! documentAcceptable (text, numBytes))
        return {};
    return juce::parseXML (juce::String::fromUTF8 (text, (int) numBytes));
}

std::unique_ptr<juce::XmlElement> readXmlFile (const std::string& nativePath)
{
    juce::MemoryBlock data;
    if (! readFile (nativePath, data, kMaxDocumentBytes + 3))
        return {};

    auto* bytes = static_cast<const char*> (data.getData());
    size_t n = data.getSize();

    // A UTF-8 byte-order mark is harmless; other encodings are not what we write.
    if (n >= 3 && (unsigned char) bytes[0] == 0xef && (unsigned char) bytes[1] == 0xbb && (unsigned char) bytes[2] == 0xbf)
    {
        bytes += 3;
        n -= 3;
    }
    return parseXml (bytes, n);
}
} // namespace nolvplatform
