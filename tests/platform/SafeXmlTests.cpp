// The reader shared by state blobs, preset files and pasted patches keeps away from JUCE's parser
// what it cannot take safely, however the text hides it, and what it accepts reads the same.
#include <gtest/gtest.h>

#include "platform/SafeXml.h"
#include "presets/UserPresets.h"
#include "tests/TestSupport.h"

#include <string>

namespace
{
bool parses (const std::string& text)
{
    return nolvpresets::parseXmlText (text.data(), text.size()) != nullptr;
}

std::string repeat (const std::string& s, int n)
{
    std::string out;
    out.reserve (s.size() * (size_t) n);
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::string attributes (int n, const char* value = "1")
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += " a" + std::to_string (i) + "=\"" + value + "\"";
    return out;
}
} // namespace

TEST (SafeXml, RefusesWhatTheParserCannotTakeSafely)
{
    const std::string deep = repeat ("<a>", 2000) + repeat ("</a>", 2000);

    const struct { const char* what; std::string text; bool accepted; } cases[] = {
        // What the plug-in writes, and harmless variations of it.
        { "plain state", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <NolvBassSynth a=\"1\"><PARAM id=\"x\" value=\"2\"/></NolvBassSynth>", true },
        { "comment and CDATA", "<R><!-- <a><a><a> --><![CDATA[<b><b>]]><P v='&lt;'/></R>", true },
        { "twenty levels", repeat ("<a>", 20) + repeat ("</a>", 20), true },
        { "instructions and comments before the root", "<?xml version=\"1.0\"?><?app x?><!-- c --><R/>", true },
        { "named and numeric entities", "<R v=\"&amp;&lt;&gt;&quot;&apos;&#228;&#x1F3B8;&#10;\">t &amp; u</R>", true },
        { "non-ASCII text and values", "<R v=\"B\xc3\xa4ss\">\xe2\x82\xac</R>", true },
        { "attribute right after a value", "<R a=\"1\"b='2'/>", true },
        { "white space and comments after the root", "<R/>\n<!-- end -->\n", true },
        // Nesting that would exhaust the parser's stack.
        { "deep nesting", "<R>" + deep + "</R>", false },
        { "nesting hidden by slashes in values", "<R>" + repeat ("<a b=\"/\">", 2000) + "</R>", false },
        { "nesting after stray closing tags", "<R>" + repeat ("</x>", 3000) + repeat ("<a>", 2000) + "</R>", false },
        // Instructions inside the root: the parser rolls back and re-reads them forever.
        { "instruction then text inside the root", "<NolvBassSynth><?x?>b</NolvBassSynth>", false },
        { "instruction between children", "<R><P/><?x?><P/></R>", false },
        { "instruction inside a tag", "<R <?x?> a=\"1\"/>", false },
        // Entities.
        { "document type", "<!DOCTYPE R [<!ENTITY a \"&b;&b;\"><!ENTITY b \"x\">]><R v=\"&a;\"/>", false },
        { "document type in lower case", "<!doctype R><R/>", false },
        { "unknown entity", "<R v=\"&x;\"/>", false },
        { "bare ampersand swallowing up to a later semicolon", "<R a=\"&\" b=\"1;\"/>", false },
        { "entity in upper case", "<R v=\"&AMP;\"/>", false },
        { "reference to character zero", "<R v=\"&#0;\"/>", false },
        { "reference to a surrogate", "<R v=\"&#xD800;\"/>", false },
        { "reference above U+10FFFF", "<R v=\"&#1114112;\"/>", false },
        { "reference cut short at the end", "<R>&#x", false },
        { "reference with a non-digit", "<R v=\"&#6a;\"/>", false },
        // Text that is not strict UTF-8.
        { "invalid UTF-8", "<R v=\"\xc3\x28\"/>", false },
        { "overlong UTF-8 in a value", "<R v=\"\xf0\x8d\x96\x89\"/>", false },
        { "surrogate in text", "<R>\xed\xa0\x80</R>", false },
        // Markup that is not well-formed.
        { "name starting with a digit", "<R 1v=\"2\"/>", false },
        { "tag starting with a dot", "<.R/>", false },
        { "two attributes of one name", "<R a=\"1\" a=\"2\"/>", false },
        { "duplicate on a child", "<R><P id=\"a\" value=\"1\" id=\"b\"/></R>", false },
        { "unquoted value", "<R a=1/>", false },
        { "raw < in a value", "<R a=\"<\"/>", false },
        { "end tag of another name", "<R><P></Q></R>", false },
        { "unclosed root", "<R><P/>", false },
        { "unterminated comment", "<R><!-- </R>", false },
        { "unterminated CDATA", "<R><![CDATA[ </R>", false },
        { "second root", "<R/><S/>", false },
        { "text after the root", "<R/>tail", false },
        { "non-ASCII name", "<R \xc3\xa4=\"1\"/>", false },
        { "space after <", "< R/>", false },
        { "empty", "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parses (c.text), c.accepted) << c.what;

    // A zero byte ends the text, as it does for every JUCE string.
    const std::string withZero = std::string ("<R v=\"1\"/>") + '\0' + "garbage";
    auto xml = nolvpresets::parseXmlText (withZero.data(), withZero.size());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("v"), 1);
}

TEST (SafeXml, LimitsSitFarAboveRealStatesAndHoldExactly)
{
    const std::string bigValue (nolvplatform::kMaxValueBytes, 'x');
    const struct { const char* what; std::string text; bool accepted; } cases[] = {
        { "attributes per element at the limit", "<R" + attributes (nolvplatform::kMaxAttributesPerElement) + "/>", true },
        { "one attribute more", "<R" + attributes (nolvplatform::kMaxAttributesPerElement + 1) + "/>", false },
        { "a thousand attributes (cubic before)", "<R" + attributes (1000) + "/>", false },
        { "elements at the limit", "<R>" + repeat ("<P/>", nolvplatform::kMaxElements - 1) + "</R>", true },
        { "one element more", "<R>" + repeat ("<P/>", nolvplatform::kMaxElements) + "</R>", false },
        { "total attributes past the limit", "<R>" + repeat ("<P" + attributes (5) + "/>", nolvplatform::kMaxAttributes / 5 + 1) + "</R>", false },
        { "value at the limit", "<R v=\"" + bigValue + "\"/>", true },
        { "value one byte longer", "<R v=\"" + bigValue + "x\"/>", false },
        { "text one byte longer", "<R>" + bigValue + "x</R>", false },
        { "levels at the limit", repeat ("<a>", nolvplatform::kMaxDepth) + repeat ("</a>", nolvplatform::kMaxDepth), true },
        { "one level more", repeat ("<a>", nolvplatform::kMaxDepth + 1) + repeat ("</a>", nolvplatform::kMaxDepth + 1), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parses (c.text), c.accepted) << c.what;

    // Over the size limit nothing is looked at.
    const std::string huge = "<R>" + std::string (nolvplatform::kMaxDocumentBytes, ' ') + "</R>";
    EXPECT_FALSE (parses (huge));
}

// Documents built to make a careless reader slow, each at half the size limit and at the limit:
// the work must grow no faster than the document. The careful pass counts its own steps (every
// byte it looks at, every comparison of two names); what it lets through to the framework's
// parser is weighed by the bytes that parse allocates, since the parser's strings grow by copying
// what they hold: a parse that copies or re-reads what it has read grows faster there.
TEST (SafeXml, LargeHostileDocumentsAreReadInLinearTime)
{
    const std::string value = repeat ("&amp;x", 180);   // a value the parser builds up in steps
    const struct { const char* what; std::string head, unit, tail; } families[] = {
        { "entities in text", "<R>", "&amp;", "</R>" },
        { "unterminated comment", "<R><!--", "-", "" },
        { "comments", "<R>", "<!-- -->", "</R>" },
        { "unterminated CDATA", "<R>", "<![CDATA[", "" },
        { "CDATA sections", "<R>", "<![CDATA[x]]>", "</R>" },
        { "character references in a value", "<R v=\"", "&#x10FFFF;", "\"/>" },
        { "elements up to the limit", "<R>", "<P a=\"1\" b=\"2\"/>", "</R>" },
        { "elements with long values", "<R>", "<P v=\"" + value + "\"/>", "</R>" },
        { "elements with entities in text", "<R>", "<P>" + repeat ("&lt;&gt;", 400) + "</P>", "</R>" },
        { "unterminated instruction", "<?", "?", "" },
        { "stray end tags", "<R>", "</", "" },
        { "attributes", "<R", " a=\"1\"", "/>" },
        { "nesting", "<R>", "<a>", "" },
    };
    for (const auto& f : families)
    {
        struct Cost { std::string document; size_t steps = 0; int64_t parseBytes = 0; bool accepted = false; };
        Cost half, full;
        for (auto* c : { &half, &full })
        {
            const size_t size = (c == &half ? nolvplatform::kMaxDocumentBytes / 2 : nolvplatform::kMaxDocumentBytes) - 64;
            c->document = f.head + repeat (f.unit, (int) ((size - f.head.size() - f.tail.size()) / f.unit.size())) + f.tail;
            c->steps = nolvplatform::acceptanceSteps (c->document.data(), c->document.size());
#if NOLV_COUNTS_ALLOCATIONS
            c->parseBytes = nolvtest::bytesAllocatedDuring ([c] { c->accepted = parses (c->document); });
#else
            c->accepted = parses (c->document);
#endif
            // A document the pass accepts was looked at whole: the count covers the pass.
            if (c->accepted)
            {
                EXPECT_GE (c->steps, c->document.size()) << f.what;
            }
        }

        // Twice the bytes: about twice the work at most (a little over for the fixed start and end).
        EXPECT_LE ((double) full.steps, 2.1 * (double) half.steps + 1000.0)
            << f.what << ": " << half.steps << " steps for " << half.document.size() << " bytes, "
            << full.steps << " for " << full.document.size();
        EXPECT_LE ((double) full.parseBytes, 2.1 * (double) half.parseBytes + 65536.0)
            << f.what << ": " << half.parseBytes << " bytes allocated parsing " << half.document.size() << " bytes, "
            << full.parseBytes << " parsing " << full.document.size();
    }
}
