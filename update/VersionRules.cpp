// The pure text rules of the update check: semantic versions and their order, the version
// file's reply, the download link and the release-note text. No state, no I/O; any thread.
#include "update/UpdateChecker.h"
#include "update/TextClasses.h"
#include "platform/NumberText.h"
#include "platform/Utf8.h"

#include <cstring>
#include <vector>

namespace nolvupdate
{
namespace
{
constexpr const char* kIdentifierCharacters =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-";
constexpr const char* kDigitCharacters = "0123456789";
constexpr juce::juce_wchar kEllipsis = 0x2026;

bool isIdentifier (const juce::String& s)
{
    return s.isNotEmpty() && s.containsOnly (kIdentifierCharacters);
}

bool isDigits (const juce::String& s)
{
    return s.isNotEmpty() && s.containsOnly (kDigitCharacters);
}

// "0" or digits without a leading zero.
bool isNumber (const juce::String& s)
{
    return isDigits (s) && (s == "0" || s[0] != '0');
}

int sign (int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Two digit texts as numbers of any length: more digits is greater, else digit by digit.
int compareNumbers (const juce::String& a, const juce::String& b)
{
    if (a.length() != b.length())
        return a.length() < b.length() ? -1 : 1;
    return sign (a.compare (b));
}

int compareIdentifiers (const juce::String& a, const juce::String& b)
{
    const bool aNum = isDigits (a), bNum = isDigits (b);
    if (aNum && bNum)
        return compareNumbers (a, b);
    if (aNum != bNum)
        return aNum ? -1 : 1;   // numeric identifiers order before the others
    return sign (a.compare (b));   // by code point; identifiers are ASCII
}

juce::String fromCodePoints (std::vector<juce::juce_wchar> chars)
{
    chars.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<juce::CharPointer_UTF32::CharType*> (chars.data())));
}
} // namespace

juce::StringArray UpdateChecker::split (const juce::String& text)
{
    juce::StringArray parts;
    int from = 0;
    for (;;)
    {
        const int dot = text.indexOfChar (from, '.');
        if (dot < 0)
        {
            parts.add (text.substring (from));
            return parts;
        }
        parts.add (text.substring (from, dot));
        from = dot + 1;
    }
}

std::optional<UpdateChecker::SemVer> UpdateChecker::parseSemVer (const juce::String& text)
{
    if (text.isEmpty() || text.length() > kMaxVersionLength)
        return std::nullopt;

    auto rest = text;
    const int plus = rest.indexOfChar ('+');
    if (plus >= 0)
    {
        for (const auto& id : split (rest.substring (plus + 1)))
            if (! isIdentifier (id))
                return std::nullopt;
        rest = rest.substring (0, plus);
    }

    SemVer version;
    const int dash = rest.indexOfChar ('-');
    if (dash >= 0)
    {
        for (const auto& id : split (rest.substring (dash + 1)))
        {
            if (! isIdentifier (id) || (isDigits (id) && ! isNumber (id)))
                return std::nullopt;
            version.prerelease.add (id);
        }
        rest = rest.substring (0, dash);
    }

    const auto numbers = split (rest);
    if (numbers.size() != 3)
        return std::nullopt;
    for (const auto& n : numbers)
        if (! isNumber (n))
            return std::nullopt;

    version.major = numbers[0];
    version.minor = numbers[1];
    version.patch = numbers[2];
    return version;
}

std::optional<int> UpdateChecker::compareVersions (const juce::String& a, const juce::String& b)
{
    const auto va = parseSemVer (a), vb = parseSemVer (b);
    if (! va || ! vb)
        return std::nullopt;

    for (auto field : { &SemVer::major, &SemVer::minor, &SemVer::patch })
        if (const int c = compareNumbers ((*va).*field, (*vb).*field); c != 0)
            return c;

    const auto& pa = va->prerelease;
    const auto& pb = vb->prerelease;
    if (pa.isEmpty() || pb.isEmpty())
        return pa.isEmpty() == pb.isEmpty() ? 0 : (pa.isEmpty() ? 1 : -1);   // a release follows its pre-releases

    for (int i = 0; i < juce::jmin (pa.size(), pb.size()); ++i)
        if (const int c = compareIdentifiers (pa[i], pb[i]); c != 0)
            return c;

    return pa.size() == pb.size() ? 0 : (pa.size() < pb.size() ? -1 : 1);
}

bool UpdateChecker::isAllowedUrl (const juce::String& text)
{
    if (text.length() > kMaxLinkLength)
        return false;

    const auto prefix = siteUrlPrefix();
    if (! text.startsWith (prefix))
        return false;

    // Printable ASCII only, no backslash: nothing a browser or a shell could read differently.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (const auto c = *p; c < 0x21 || c > 0x7e || c == '\\')
            return false;

    if (text.length() == prefix.length())
        return true;
    // A longer host name that merely starts with the site's host is someone else's site.
    const auto next = text[prefix.length()];
    return next == '/' || next == '?' || next == '#';
}

juce::String UpdateChecker::cleanNotes (const juce::String& text)
{
    std::vector<juce::juce_wchar> kept;
    bool separatorPending = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (isControl (c) || isBidiControl (c) || isWhiteSpace (c))
        {
            separatorPending = ! kept.empty();
            continue;
        }
        if (separatorPending)
            kept.push_back (' ');
        separatorPending = false;
        kept.push_back (c);
    }

    if ((int) kept.size() > kMaxNotesLength)
    {
        kept.resize ((size_t) kMaxNotesLength - 1);
        while (! kept.empty() && isWhiteSpace (kept.back()))
            kept.pop_back();
        kept.push_back (kEllipsis);
    }
    return fromCodePoints (std::move (kept));
}

std::optional<juce::String> UpdateChecker::textOfBody (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || numBytes > (size_t) kMaxReplyBytes)
        return std::nullopt;
    const auto* bytes = static_cast<const char*> (data);
    // A zero byte would end the text early (JUCE strings stop there) and hide what follows it.
    if (std::memchr (bytes, 0, numBytes) != nullptr)
        return std::nullopt;
    // A byte-order mark is not part of the text.
    if (numBytes >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        numBytes -= 3;
    }
    // Each malformed sequence becomes U+FFFD and the reply is kept: the text is only shown, and
    // a replacement in the version or the link fails their own rules.
    return nolvplatform::textFromUtf8Lossy (bytes, numBytes);
}

namespace
{
// A number outside strings, as the framework's JSON reader would meet it: its leading digits are
// gathered in 64 bits and its exponent in an int, which overflow on a long number. The reply's
// fields are all strings, so a number that either could overflow, or that is beyond a double, is
// no reply of ours: at most 18 leading digits, an exponent of at most 4 digits (every double's
// needs 3), and a number the overflow-free reader reads whole.
bool isSafeNumber (const juce::String& token)
{
    int leadingDigits = 0;
    for (auto p = token.getCharPointer() + (token.startsWithChar ('-') ? 1 : 0); *p >= '0' && *p <= '9'; ++p)
        ++leadingDigits;
    const auto exponent = token.fromFirstOccurrenceOf ("e", false, true).trimCharactersAtStart ("+-");
    double value = 0.0;
    return leadingDigits <= 18 && exponent.length() <= 4 && nolvplatform::readWholeNumber (token, value);
}

// The reply's shape before JSON sees it: one object, nested at most kMaxReplyDepth levels
// (the parser recurses once per level), with nothing but white space around it, and no number
// outside strings that the parser cannot take safely (isSafeNumber). Gives the object's range in
// code points (its opening brace to its closing bracket), or nothing.
std::optional<juce::Range<int>> replyObjectRange (const juce::String& body)
{
    bool started = false, inString = false, escapePending = false, closed = false;
    int depth = 0, index = -1, begin = 0, end = 0;
    juce::String number;   // the number being read outside strings, if any
    for (auto p = body.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        ++index;
        const bool numberChar = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
        if (! inString && started && ! closed && (number.isNotEmpty() ? numberChar : (c == '-' || (c >= '0' && c <= '9'))))
        {
            if (number.length() >= 64)
                return std::nullopt;
            number += c;
            continue;
        }
        if (number.isNotEmpty() && ! isSafeNumber (number))
            return std::nullopt;
        number.clear();
        if (! started)
        {
            if (isWhiteSpace (c))
                continue;
            if (c != '{')
                return std::nullopt;
            started = true;
            depth = 1;
            begin = index;
        }
        else if (closed)
        {
            if (! isWhiteSpace (c))
                return std::nullopt;
        }
        else if (inString)
        {
            if (escapePending)
                escapePending = false;
            else if (c == '\\')
                escapePending = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '{' || c == '[')
        {
            if (depth >= UpdateChecker::kMaxReplyDepth)
                return std::nullopt;
            ++depth;
        }
        else if (c == '}' || c == ']')
        {
            if (--depth == 0)
            {
                closed = true;
                end = index + 1;
            }
        }
    }
    return closed ? std::optional<juce::Range<int>> ({ begin, end }) : std::nullopt;
}
} // namespace

std::optional<UpdateChecker::Info> UpdateChecker::validateReply (const juce::String& body)
{
    const auto bytes = body.getNumBytesAsUTF8();
    if (bytes == 0 || bytes > (size_t) kMaxReplyBytes)
        return std::nullopt;
    const auto object = replyObjectRange (body);
    if (! object)
        return std::nullopt;

    // Only the object goes to the parser: the blanks around it were judged by the fixed table
    // above, not by the parser's locale-dependent idea of white space.
    const auto json = juce::JSON::parse (body.substring (object->getStart(), object->getEnd()));
    auto* fields = json.getDynamicObject();
    if (fields == nullptr)
        return std::nullopt;

    const auto latest = fields->getProperty ("latest");
    const auto url = fields->getProperty ("url");
    if (! latest.isString() || ! url.isString())
        return std::nullopt;

    const auto notes = fields->getProperty ("notes");
    Info result { latest.toString(), url.toString(), notes.isString() ? cleanNotes (notes.toString()) : juce::String() };

    if (! parseSemVer (result.latest) || ! isAllowedUrl (result.url))
        return std::nullopt;
    return result;
}
} // namespace nolvupdate
