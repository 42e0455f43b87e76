// The update check's text rules: semantic versions and their order, the version file's reply,
// the download link, the release-note text, the site prefix setting and the fixed limits.
#include <gtest/gtest.h>

#include "tests/update/UpdateTestSupport.h"
#include "update/UpdateChecker.h"

namespace
{
// These tests call the static text functions of UpdateChecker directly, with no server, message
// loop or settings file. Most of them walk a table of rows and add the row's text or label to each
// check, so one failing row is named and the rows after it still run. The site prefix is state
// shared by the whole process: the link rule and the version file's address follow it, and the
// tables expect the default. The one test that changes it holds a PrefixReset. The small helpers
// build the non-ASCII and the very long inputs.
juce::String utf8 (const char* s) { return juce::String (juce::CharPointer_UTF8 (s)); }
// The result has n characters only while s is a single character, as in the calls below; the
// length limits in the tables count on that.
juce::String repeat (const char* s, int n) { return juce::String::repeatedString (s, n); }

// Puts the default prefix back when the scope ends, also when a failed ASSERT leaves the test
// early. Without it a later test in the same process would check its links against the wrong site.
struct PrefixReset
{
    ~PrefixReset() { nolvupdate::UpdateChecker::setSiteUrlPrefix (nolvupdate::UpdateChecker::kSiteUrlPrefix); }
};
} // namespace

// The expected values are written out as numbers rather than taken from the constants, so a
// changed limit fails here until this table is changed too.
TEST (UpdateConstants, HoldTheValuesTheCheckIsBuiltOn)
{
    struct Row { const char* name; int64_t value, expected; };
    // The re-check period is one day: 24 * 60 * 60 * 1000 = 86400000 ms. A body of the largest
    // size, 16384 bytes, is exactly four read chunks of 4096.
    const Row rows[] = {
        { "fetch time-out ms", nolvupdate::UpdateChecker::kFetchTimeoutMs, 8000 },
        { "connection time-out ms", nolvupdate::UpdateChecker::kConnectTimeoutMs, 5000 },
        { "redirects followed", nolvupdate::UpdateChecker::kRedirectsFollowed, 0 },
        { "accepted status", nolvupdate::UpdateChecker::kAcceptedStatus, 200 },
        { "largest announced length", nolvupdate::UpdateChecker::kMaxAnnouncedBytes, 16384 },
        { "largest body", nolvupdate::UpdateChecker::kMaxBodyBytes, 16384 },
        { "read chunk", nolvupdate::UpdateChecker::kReadChunkBytes, 4096 },
        { "re-check period ms", nolvupdate::UpdateChecker::kRecheckPeriodMs, 86400000 },
        { "longest version", nolvupdate::UpdateChecker::kMaxVersionLength, 64 },
        { "longest link", nolvupdate::UpdateChecker::kMaxLinkLength, 512 },
        { "longest notes", nolvupdate::UpdateChecker::kMaxNotesLength, 280 },
        { "largest reply", nolvupdate::UpdateChecker::kMaxReplyBytes, 16384 },
        { "deepest reply", nolvupdate::UpdateChecker::kMaxReplyDepth, 8 },
    };
    for (const auto& r : rows)
        EXPECT_EQ (r.value, r.expected) << r.name;

    // A default tuning is the real one.
    const nolvupdate::UpdateChecker::Tuning t;
    EXPECT_EQ (t.fetchTimeoutMs, 8000);
    EXPECT_EQ (t.connectTimeoutMs, 5000);

    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ (nolvupdate::kProductVersion, JucePlugin_VersionString);
    // Holds only while the default prefix is set, so a test that changes the prefix must restore
    // it.
    EXPECT_EQ (nolvupdate::UpdateChecker::versionFileUrl(), "https://tolm.example/version.json");
}

// A text with n full stops gives n + 1 pieces, and empty pieces stay. That keeps "1..3" apart from
// "1.3", and an empty text gives one empty piece rather than none.
TEST (UpdateRules, SplitKeepsEveryPieceBetweenFullStops)
{
    struct Row { const char* text; juce::StringArray parts; };
    const Row rows[] = {
        { "1.2.3", { "1", "2", "3" } },
        { "1..3", { "1", "", "3" } },
        { "1.2.", { "1", "2", "" } },
        { "", { "" } },
        { ".", { "", "" } },
    };
    for (const auto& r : rows)
        EXPECT_EQ (nolvupdate::UpdateChecker::split (r.text), r.parts) << r.text;
}

TEST (UpdateRules, ParseSemVerTakesOnlySemanticVersions)
{
    // prerelease is compared only for rows that should parse; the rows that should fail leave it
    // empty.
    struct Row { juce::String text; bool parses; juce::StringArray prerelease; };
    // The ban on leading zeros covers the three numbers and prerelease identifiers made of digits
    // only: "0" and "0a" pass, "01" does not. The first hyphen after the numbers starts the
    // prerelease and later ones belong to its identifiers, so "alpha-1.x-y" gives two. For the
    // length limit, "1.2.3-" is 6 characters, so 58 more make 64, the longest accepted, and 59
    // more make 65.
    const Row rows[] = {
        { "1.2.3", true, {} },
        { "0.0.0", true, {} },
        { "1.2.3-rc.1+build.5", true, { "rc", "1" } },
        { "1.2.3-0", true, { "0" } },
        { "1.2.3-0a", true, { "0a" } },
        { "1.0.0-alpha-1.x-y", true, { "alpha-1", "x-y" } },
        { "1.2.3+build-7.001", true, {} },   // build identifiers may have leading zeros
        { "123456789012345678901234567890.0.0", true, {} },
        { "1.2.3-" + repeat ("a", 58), true, { repeat ("a", 58) } },   // 64 code points
        { "1.2.3-" + repeat ("a", 59), false, {} },                    // 65
        { "", false, {} },
        { "01.2.3", false, {} },
        { "1.02.3", false, {} },
        { "1.2", false, {} },
        { "1.2.3.4", false, {} },
        { "1.2.3-", false, {} },
        { "1.2.3+", false, {} },
        { "1.2.3-01", false, {} },
        { "1.2.3-a..b", false, {} },
        { "1.2.3+a..b", false, {} },
        { "1.2.3-a_b", false, {} },
        { "v1.2.3", false, {} },
        { " 1.2.3", false, {} },
        { "1.2.3 ", false, {} },
        { "1..3", false, {} },
        { "1.2.-3", false, {} },
        { "-1.2.3", false, {} },
        { utf8 ("1.2.3-caf\xc3\xa9"), false, {} },
        { utf8 ("\xef\xbc\x91.2.3"), false, {} },   // a full-width digit one
    };
    for (const auto& r : rows)
    {
        const auto v = nolvupdate::UpdateChecker::parseSemVer (r.text);
        EXPECT_EQ (v.has_value(), r.parses) << r.text;
        // An empty optional must not be dereferenced. A text that parsed against expectation has
        // already been reported above, so its identifiers are not compared as well.
        if (v && r.parses)
        {
            EXPECT_EQ (v->prerelease, r.prerelease) << r.text;
        }
    }

    // The three numbers are kept as text, which is how the row with a 30-digit major version can
    // parse without overflowing an integer.
    const auto v = nolvupdate::UpdateChecker::parseSemVer ("10.20.30-rc.1+b");
    ASSERT_TRUE (v.has_value());
    EXPECT_EQ (v->major, "10");
    EXPECT_EQ (v->minor, "20");
    EXPECT_EQ (v->patch, "30");
}

// The result is -1, 0 or 1, or no value when either text is not a semantic version.
TEST (UpdateRules, CompareVersionsOrdersAsSemanticVersioningSays)
{
    // Each one orders before the next.
    const char* chain[] = { "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                            "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.1",
                            "1.9.0", "1.10.0", "2.0.0", "9999999999999999999.0.0", "10000000000000000000.0.0" };
    const int n = (int) std::size (chain);
    // Every pair is compared in both directions and each version with itself, so the order must be
    // antisymmetric and hold across the whole chain, not just between neighbours. "beta.2" before
    // "beta.11" fails if digits are compared as text, and the last two versions fail if a major
    // number is read into a signed 64-bit integer, which ends at 9223372036854775807.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            EXPECT_EQ (nolvupdate::UpdateChecker::compareVersions (chain[i], chain[j]), i < j ? -1 : (i > j ? 1 : 0))
                << chain[i] << " vs " << chain[j];

    // No value is a different result from 0: "x" against itself is not "equal", because neither
    // side is a version.
    struct Row { const char* a; const char* b; std::optional<int> result; };
    const Row rows[] = {
        { "1.0.0+a", "1.0.0+b", 0 },              // build metadata never takes part
        { "1.0.0-rc.1+x", "1.0.0-rc.1", 0 },
        { "1.0.0-1", "1.0.0-a", -1 },             // digits order before other identifiers
        { "1.0.0-a", "1.0.0-B", 1 },              // by code point: upper case first
        { "1.0.0-a.b", "1.0.0-a", 1 },            // more identifiers, all equal so far
        { "1.2", "1.2.0", std::nullopt },
        { "1.2.0", "1.2", std::nullopt },
        { "x", "x", std::nullopt },
    };
    for (const auto& r : rows)
        EXPECT_EQ (nolvupdate::UpdateChecker::compareVersions (r.a, r.b), r.result) << r.a << " vs " << r.b;
}

TEST (UpdateRules, IsAllowedUrlTakesOnlyTheSitesOwnPrintableLinks)
{
    // 20 characters long, so with the slash after it 21 are used up; that is the 21 subtracted in
    // the two length rows, where 491 more characters reach 512 and 492 reach 513.
    const juce::String site = "https://tolm.example";
    struct Row { juce::String url; bool allowed; };
    const Row rows[] = {
        { site, true },
        { site + "/", true },
        { site + "?v=1", true },
        { site + "#faq", true },
        { site + "/download/nolv-bass?v=1.2.0&os=linux", true },
        { site + "/$(id)", true },                       // harmless characters to a shell-free opener
        { site + "/`id`", true },
        { site + "/" + repeat ("a", 512 - 21), true },   // 512 code points
        { site + "/" + repeat ("a", 513 - 21), false },  // 513
        { site + "x", false },
        { site + ".evil.example/", false },
        { site + ":8443/", false },
        { "http://tolm.example/", false },
        { "HTTPS://tolm.example/", false },
        { "https://TOLM.example/", false },
        { " " + site + "/", false },
        { site + "/a b", false },
        { site + "/a\\b", false },
        { site + "/a\tb", false },
        { site + "/a\x7f" "b", false },
        { site + utf8 ("/caf\xc3\xa9"), false },
        { site + utf8 ("/\xe2\x80\xae"), false },
        { "", false },
        { "https://elsewhere.example/download", false },
    };
    for (const auto& r : rows)
        EXPECT_EQ (nolvupdate::UpdateChecker::isAllowedUrl (r.url), r.allowed) << r.url;
}

TEST (UpdateRules, TheSitePrefixSettingTakesHttpsOrThisMachineOnly)
{
    // Declared before the first change of the prefix, so it restores the default however the test
    // ends.
    PrefixReset reset;
    struct Row { const char* prefix; bool accepted; };
    const Row rows[] = {
        { "https://tolm.example", true },
        { "https://downloads.tolm.example:8443", true },
        { "http://127.0.0.1:8080", true },
        { "http://localhost", true },
        { "http://localhost:1", true },
        { "http://tolm.example", false },
        { "http://127.0.0.2:8080", false },
        { "http://127.0.0.1.evil.example", false },
        { "http://localhost@evil.example", false },
        { "http://127.0.0.1:99999", false },
        { "http://127.0.0.1:", false },
        { "https://tolm.example/", false },
        { "https://tolm.example/path", false },
        { "https://", false },
        { "https://a b", false },
        { "https://.example", false },
        { "ftp://tolm.example", false },
        { "", false },
    };
    for (const auto& r : rows)
    {
        // Each row starts from a known prefix that no row uses. Otherwise a refused prefix could
        // not be told from one left behind by the row before.
        nolvupdate::UpdateChecker::setSiteUrlPrefix ("https://start.example");
        EXPECT_EQ (nolvupdate::UpdateChecker::setSiteUrlPrefix (r.prefix), r.accepted) << r.prefix;
        // A refused prefix must leave the earlier setting untouched, not clear it or fall back to
        // the default.
        EXPECT_EQ (nolvupdate::UpdateChecker::siteUrlPrefix(), r.accepted ? juce::String (r.prefix) : "https://start.example") << r.prefix;
    }

    // The link rule follows the setting.
    ASSERT_TRUE (nolvupdate::UpdateChecker::setSiteUrlPrefix ("http://127.0.0.1:8080"));
    EXPECT_EQ (nolvupdate::UpdateChecker::versionFileUrl(), "http://127.0.0.1:8080/version.json");
    EXPECT_TRUE (nolvupdate::UpdateChecker::isAllowedUrl ("http://127.0.0.1:8080/download"));
    // This text begins with the entire prefix, yet port 80800 is not port 8080: the character
    // after the prefix is a "0", which none of the permitted continuations allows.
    EXPECT_FALSE (nolvupdate::UpdateChecker::isAllowedUrl ("http://127.0.0.1:80800/download"));
    EXPECT_FALSE (nolvupdate::UpdateChecker::isAllowedUrl ("https://tolm.example/download"));
}

// Each run of blanks, control characters and direction marks becomes one space, the ends are
// trimmed, and text still longer than 280 characters is cut and closed with an ellipsis.
TEST (UpdateRules, CleanNotesMakesOneLineOfShowableText)
{
    struct Row { juce::String in, out; };
    // The ellipsis counts towards the limit: 300 letters become 279 plus the ellipsis, 280 in all.
    // With 278 letters, a space and six more, the first 279 characters end in the space, which is
    // dropped, so the result has 279. The last row is 380 characters long but exactly 280 once
    // trimmed and is not cut, so the length is measured after the cleaning.
    const Row rows[] = {
        { "  a\n\tb  ", "a b" },
        { utf8 ("left \xe2\x80\xae" "right"), "left right" },         // right-to-left override
        { utf8 ("a\xd8\x9c" "b"), "a b" },                             // Arabic letter mark U+061C
        { utf8 ("a\xe2\x80\x8e\xe2\x80\x8f" "b"), "a b" },            // LRM, RLM
        { utf8 ("a\xe2\x81\xa6" "b\xe2\x81\xa9"), "a b" },            // isolates
        { utf8 ("a\xc2\xa0\xe2\x80\x83\xe3\x80\x80" "b"), "a b" },     // no-break, em and ideographic spaces
        { utf8 ("a\xe2\x80\xa8" "b\xe2\x80\xa9" "c"), "a b c" },       // line and paragraph separators
        { utf8 ("\xc2\x85" "x\xc2\x9f"), "x" },                        // C1 controls
        { utf8 ("a\x7f" "b"), "a b" },
        { utf8 ("a\xe2\x80\x8b" "b"), utf8 ("a\xe2\x80\x8b" "b") },   // zero-width space is no blank
        { utf8 ("a\xef\xbf\xbd" "b"), utf8 ("a\xef\xbf\xbd" "b") },   // U+FFFD stays
        { "", "" },
        { " \r\n\t ", "" },
        { repeat ("a", 300), repeat ("a", 279) + utf8 ("\xe2\x80\xa6") },
        { repeat ("a", 278) + " bbbbbb", repeat ("a", 278) + utf8 ("\xe2\x80\xa6") },
        { repeat ("a", 280), repeat ("a", 280) },
        { repeat ("a", 281), repeat ("a", 279) + utf8 ("\xe2\x80\xa6") },
        { repeat (" ", 50) + repeat ("a", 280) + repeat (" ", 50), repeat ("a", 280) },
    };
    for (const auto& r : rows)
    {
        const auto cleaned = nolvupdate::UpdateChecker::cleanNotes (r.in);
        EXPECT_EQ (cleaned, r.out) << r.in;
        // length() counts code points, so the ellipsis is one character here although it takes
        // three bytes in UTF-8.
        EXPECT_LE (cleaned.length(), 280);
        // Cleaning must be stable: a text that was cut already fits the limit and must not be cut
        // again.
        EXPECT_EQ (nolvupdate::UpdateChecker::cleanNotes (cleaned), cleaned) << "cleaning twice changed " << r.in;
    }
}

TEST (UpdateRules, ReplyValidationTakesOneWellShapedObject)
{
    // In a raw string the \n stays a backslash and an "n", so it is a JSON escape; the JSON reader
    // turns it into a line break, which the note cleaning then folds into a space.
    const juce::String good = R"({"latest":"1.2.0","url":"https://tolm.example/download","notes":" New\n presets "})";
    // Has no braces, so that a row can add a key, or leave the object unclosed.
    const juce::String fields = R"("latest":"1.2.0","url":"https://tolm.example/download")";
    // The enclosing object is a level too: nested (7) has seven arrays and is eight levels deep,
    // the deepest accepted.
    auto nested = [&] (int arrays) { return "{" + fields + ",\"x\":" + repeat ("[", arrays) + "1" + repeat ("]", arrays) + "}"; };
    // Pads with blanks after the object, which are valid there, so size is the only thing that can
    // fail the row. The target must not be smaller than the object itself.
    const auto padTo = [&] (int bytes) { const auto s = "{" + fields + "}"; return s + repeat (" ", bytes - (int) s.getNumBytesAsUTF8()); };

    struct Row { const char* what; juce::String body; bool valid; };
    // Depth and number checks must skip string contents, escaped quotes included, or notes full of
    // brackets or digits would be refused. The integer row has 20 digits, above the signed 64-bit
    // limit, and the exponent 4294967295 is above the int limit of 2147483647; both are refused
    // even though they sit in a key that is otherwise ignored.
    const Row rows[] = {
        { "plain", good, true },
        { "blanks and line breaks around", " \r\n\t " + good + "\n \n", true },
        { "Unicode blanks around", utf8 ("\xc2\xa0") + good + utf8 ("\xe3\x80\x80"), true },
        { "no notes", "{" + fields + "}", true },
        { "notes a number", "{" + fields + ",\"notes\":5}", true },
        { "notes an array", "{" + fields + ",\"notes\":[\"a\"]}", true },
        { "other keys ignored", "{" + fields + ",\"extra\":{\"a\":[1,2]}}", true },
        { "brackets inside strings", "{" + fields + ",\"notes\":\"[[[[[[[[[[{{{{\"}", true },
        { "escaped quote inside a string", "{" + fields + ",\"notes\":\"a\\\"[[[[[[[[[[\"}", true },
        { "eight levels", nested (7), true },
        { "nine levels", nested (8), false },
        { "16384 bytes", padTo (16384), true },
        { "16385 bytes", padTo (16385), false },
        { "empty", "", false },
        { "blanks only", "  \n", false },
        { "top-level array", "[" + good + "]", false },
        { "two objects", good + good, false },
        { "text after the object", good + " x", false },
        { "unclosed", "{" + fields, false },
        { "kinds not matching", "{" + fields + "]", false },
        { "text before the object", "x" + good, false },
        { "byte-order mark inside the text", utf8 ("\xef\xbb\xbf") + good, false },
        { "latest a number", R"({"latest":1.2,"url":"https://tolm.example/download"})", false },
        { "latest an array", R"({"latest":["1.2.0"],"url":"https://tolm.example/download"})", false },
        { "latest an object", R"({"latest":{"v":"1.2.0"},"url":"https://tolm.example/download"})", false },
        { "latest missing", R"({"url":"https://tolm.example/download"})", false },
        { "url missing", R"({"latest":"1.2.0"})", false },
        { "url a number", R"({"latest":"1.2.0","url":7})", false },
        { "latest not a version", R"({"latest":"v1.2.0","url":"https://tolm.example/download"})", false },
        { "url elsewhere", R"({"latest":"1.2.0","url":"https://elsewhere.example/download"})", false },
        { "url with a blank", R"({"latest":"1.2.0","url":"https://tolm.example/a b"})", false },
        { "not JSON inside", R"({"latest":"1.2.0","url":"https://tolm.example/download",nonsense})", false },
        // Numbers the framework's JSON reader overflows on (a 64-bit integer, an int exponent).
        { "a number of 18 digits", "{" + fields + ",\"extra\":-123456789012345678.5e-17}", true },
        { "digits in a string", "{" + fields + ",\"notes\":\"99999999999999999999999\"}", true },
        { "an integer beyond 64 bits", "{" + fields + ",\"extra\":99999999999999999999}", false },
        { "an exponent beyond an int", "{" + fields + ",\"extra\":3e-4294967295}", false },
    };
    for (const auto& r : rows)
        EXPECT_EQ (nolvupdate::UpdateChecker::validateReply (r.body).has_value(), r.valid) << r.what;

    // The table checks only whether a reply is accepted; this checks what is taken from it, with
    // the notes already cleaned.
    const auto info = nolvupdate::UpdateChecker::validateReply (good);
    ASSERT_TRUE (info.has_value());
    EXPECT_EQ (info->latest, "1.2.0");
    EXPECT_EQ (info->url, "https://tolm.example/download");
    EXPECT_EQ (info->notes, "New presets");
    // Dereferenced without a check of its own: the same body is the "no notes" row above. Missing
    // notes give an empty text, not a refusal.
    EXPECT_EQ (nolvupdate::UpdateChecker::validateReply ("{" + fields + "}")->notes, "");
}

// Takes raw bytes through both steps, textOfBody and then validateReply, to show which of the two
// refuses a body.
TEST (UpdateRules, MalformedUtf8BecomesReplacementCharactersAndTheReplyIsKept)
{
    // Left without its closing brace so that a row can append notes, including broken bytes,
    // before closing the object.
    const std::string head = R"({"latest":"1.2.0","url":"https://tolm.example/d")";
    const std::string good = head + "}";
    const juce::String fffd (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));
    struct Row
    {
        const char* what;
        std::string bytes;
        // text is whether textOfBody returns anything, valid whether validateReply then accepts
        // it; without text, valid has to be false.
        bool text, valid;
        juce::String notes;   // when valid
    };
    // The number of replacements follows the ill-formed parts, not the characters meant: the two
    // overlong bytes give two, the three surrogate bytes give three, and the two bytes of a
    // sequence cut short give one. The zero-byte rows give std::string explicit lengths, since
    // building it from a plain literal would stop at the first zero.
    const Row rows[] = {
        { "plain", good, true, true, "" },
        { "UTF-8 byte-order mark (dropped)", "\xef\xbb\xbf" + good, true, true, "" },
        { "empty", "", false, false, "" },
        // One replacement per maximal ill-formed part (a Latin-1 byte, an overlong form, a
        // surrogate, a sequence cut short); the reply stands when only its notes carry them.
        { "Latin-1 byte in the notes", head + R"(,"notes":"caf)" + "\xe9" + R"("})", true, true, "caf" + fffd },
        { "overlong slash in the notes", head + R"(,"notes":"a)" + "\xc0\xaf" + R"(b"})", true, true, "a" + fffd + fffd + "b" },
        { "surrogate in the notes", head + R"(,"notes":")" + "\xed\xa0\x80" + R"(x"})", true, true, fffd + fffd + fffd + "x" },
        { "cut short in the notes", head + R"(,"notes":"x)" + "\xe2\x80" + R"("})", true, true, "x" + fffd },
        // Elsewhere the replaced text fails the reply's own rules.
        { "stray byte after the object", good + "\xe9", true, false, "" },
        { "Latin-1 byte in the link", R"({"latest":"1.2.0","url":"https://tolm.example/caf)" "\xe9" R"("})", true, false, "" },
        { "Latin-1 byte in the version", R"({"latest":"1.2.0)" "\xe9" R"(","url":"https://tolm.example/d"})", true, false, "" },
        { "Latin-1 byte before the object", "\xe9" + good, true, false, "" },
        // A zero byte would end a string early and hide what follows it.
        { "zero byte", good + std::string (1, '\0') + " x", false, false, "" },
        { "UTF-16 with its mark", std::string ("\xff\xfe{\0}\0", 6), false, false, "" },
        { "16384 bytes", good + std::string (16384 - good.size(), ' '), true, true, "" },
        { "16385 bytes", good + std::string (16385 - good.size(), ' '), false, false, "" },
    };
    for (const auto& r : rows)
    {
        // Passes the size along with the pointer, so bytes after an embedded zero are seen as
        // well.
        const auto text = nolvupdate::UpdateChecker::textOfBody (r.bytes.data(), r.bytes.size());
        EXPECT_EQ (text.has_value(), r.text) << r.what;
        if (! text)
            continue;
        // A leading byte-order mark is accepted here because textOfBody has dropped it;
        // validateReply alone refuses one, as the test above shows.
        const auto info = nolvupdate::UpdateChecker::validateReply (*text);
        EXPECT_EQ (info.has_value(), r.valid) << r.what;
        if (info && r.valid)
        {
            EXPECT_EQ (info->notes, r.notes) << r.what;
        }
    }
}
