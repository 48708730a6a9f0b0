/*
 * Builds or parses XML and JSON documents, prints them and compares the text, and runs a few
 * regular expressions. Printed makes one comparison enough for success and failure, because a
 * document that refuses to print gives the word "invalid". Nested produces input of a chosen depth
 * for the limit of 64 levels. ExpectNoSilentLoss repeats a build while a later allocation fails in
 * each round, and holds the document to admitting it. The tests share no state.
 */
#include "host/document/json.h"
#include "host/document/xml.h"
#include "host/values/regex.h"
#include "support/failing_allocation.h"
#include "support/printing.h"

#include <gmock/gmock.h>

using namespace testing;
using namespace std::string_literals;

namespace {

template <class Document>
std::string Printed(Document const& document)
{
    Io::StringStream out;
    return document.Print(out) ? Text(out.Text()) : "invalid";
}

// Nothing separates the pieces: depth 2 with "<a>" and "</a>" gives "<a><a></a></a>". An empty
// `close` turns nesting into plain repetition, which some callers use for siblings or attributes.
std::string Nested(size_t depth, std::string const& open, std::string const& close)
{
    std::string front;
    std::string back;
    for (size_t level = 0; level < depth; ++level) {
        front += open;
        back += close;
    }
    return front + back;
}

// Whichever allocation of `build` fails, the document says so.
template <class Document, class Build>
void ExpectNoSilentLoss(Build build)
{
    // The loop needs no bound: it ends in the first round where `build` makes fewer than `nth`
    // allocations, so that nothing fails.
    for (size_t nth = 1;; ++nth) {
        // Constructed before the failure is armed, so the count covers the work of `build` alone.
        Document document;
        FailingAllocation const failure(nth);
        build(document);
        bool const happened = failure.Happened();
        // The assertions may allocate for their messages. Hence `happened` is read first and the
        // rest of the round is exempt.
        FailingAllocation::Exempt const exempt;
        ASSERT_NE(document.Valid(), happened) << nth;
        if (!happened) {
            // Three rounds must have hit an allocation, or the build was too small to prove
            // anything.
            ASSERT_GT(nth, 3U);
            return;
        }
    }
}

} // namespace

TEST(XmlDocument, IsPrintedIndented)
{
    Xml::Document document;
    Xml::Node const line = document.Root().AppendElement("response").AppendToArray("line");
    line.AppendElement("id", -1);
    line.AppendElement("up", true);
    line.AppendElement("name", "");
    // A CDATA section ends at the first "]]>", so the text is split inside that mark: "<a>]]" ends
    // one section and ">&" begins the next.
    line.AppendElement("dump").AppendVerbatim("<a>]]>&");

    EXPECT_EQ(Printed(document), R"(<response>
    <line>
        <id>-1</id>
        <up>true</up>
        <name />
        <dump><![CDATA[<a>]]]]><![CDATA[>&]]></dump>
    </line>
</response>
)");
}

TEST(XmlDocument, IsWellFormedWhateverTheNamesAndTexts)
{
    // What a name cannot hold becomes "_", and a bad first character gets one in front: "1 a"
    // turns into "_1_a". In a text each stray byte or forbidden character becomes one U+FFFD, so
    // the three bytes of U+FFFF yield a single mark.
    struct {
        std::string name;
        std::string text;
        char const* printed;
    } const cases[] = {
        {"", "<&]]>", "<_>&lt;&amp;]]&gt;</_>\n"},
        {"1 a><b:c", "ж\t\n", "<_1_a__b_c>ж\t\n</_1_a__b_c>\n"},
        {"-\xFF\0"s, "a\0\x1B\xC0\xEF\xBF\xBFz"s, "<_-__>a\uFFFD\uFFFD\uFFFD\uFFFDz</_-__>\n"},
    };
    for (auto const& [name, text, printed] : cases) {
        Xml::Document document;
        document.Root().AppendElement(name, text);
        EXPECT_EQ(Printed(document), printed);
    }
}

TEST(XmlDocument, ForeignTextIsMendedOrRefused)
{
    Xml::Document parsed;
    // The attribute x occurs twice and the first value counts. The reference &#1; names a
    // character that XML forbids, and is mended when printed.
    ASSERT_TRUE(parsed.Parse("<?xml version='1.0'?><!--c--><a x='1\"' x='2'><b>&#1;</b></a>"));
    CString value;
    EXPECT_TRUE(parsed.FirstElement().GetAttribute("x", value));
    EXPECT_EQ(value, "1\"");
    EXPECT_FALSE(parsed.FirstElement().FirstElement().GetAttribute("x", value));

    Xml::Document copy;
    EXPECT_TRUE(copy.Root().AppendCopy(parsed.FirstElement()));
    EXPECT_EQ(Printed(copy), "<a x=\"1&quot;\">\n    <b>\uFFFD</b>\n</a>\n");

    EXPECT_TRUE(parsed.Parse(Nested(64, "<a>", "</a>")));
    // The 64 levels parsed above are still held when the first of these is refused, so a refusal
    // must also drop the former content. Valid() stays true, as bad text is no lack of memory.
    for (std::string const& text :
         {""s, "text"s, "<a>"s, "<a/><b/>"s, Nested(65, "<a>", "</a>"),
          Nested(100000, "<a>", "</a>"), "<a" + Nested(65, " x=''", "") + "/>"}) {
        EXPECT_FALSE(parsed.Parse(text)) << text.substr(0, 20);
        EXPECT_FALSE(parsed.FirstElement());
        EXPECT_TRUE(parsed.Valid());
    }
}

TEST(XmlDocument, NoticesEveryLackOfMemory)
{
    std::string const big = "ж" + std::string(40000, 'x');
    std::string const text = "<a b='" + big + "'>" + Nested(2000, "<c d='e'>f</c>", "") + "</a>";

    ExpectNoSilentLoss<Xml::Document>([&](Xml::Document& document) {
        // A parse that ran out of memory leaves no element to append to. Later rounds get past it
        // and fail in the appends.
        if (document.Parse(text)) {
            Xml::Node const added = document.FirstElement().AppendElement("g", big);
            added.AppendVerbatim(big);
            added.AppendCopy(document.FirstElement().FirstElement());
        }
    });
}

TEST(JsonDocument, KeepsOrderAndKinds)
{
    Json::Document document;
    // The first number is the lowest that 64 signed bits hold. The second is one above the highest
    // and the third is a fraction, so both become null.
    ASSERT_TRUE(document.Parse(R"({"z": [-9223372036854775808, 9223372036854775808, 1.5, true, {}],
                                   "a": "\u0436\n"})"));
    EXPECT_EQ(Printed(document), R"({
    "z": [
        -9223372036854775808,
        null,
        null,
        true,
        {}
    ],
    "a": "ж\u000A"
}
)");
    EXPECT_EQ(document.Root()->Find("a")->text, "ж\n");
    // Elements of an array have no name, and an empty name must not find one.
    EXPECT_EQ(document.Root()->Find("z")->Find(""), nullptr);
}

TEST(JsonDocument, RefusesWhatIsMalformedOrTooDeep)
{
    Json::Document document;
    EXPECT_TRUE(document.Parse(Nested(64, "[", "]")));
    for (std::string const& text : {""s, "{\"a\": 1"s, "[] x"s, "[]\0x"s, "\"\xFF\""s,
                                    Nested(65, "[", "]"), Nested(100000, "{\"a\":", "}")}) {
        EXPECT_FALSE(document.Parse(text)) << text.substr(0, 20);
        EXPECT_EQ(document.Root(), nullptr);
        EXPECT_TRUE(document.Valid());
    }
}

TEST(JsonDocument, AnyTextComesBackAsValidUtf8)
{
    Json::Document built;
    built.RootObject().AppendArray("list").AppendObject().Append("\"\\", "\0\x1F\xFFж"s);

    Json::Document parsed;
    ASSERT_TRUE(parsed.Parse(Printed(built)));
    // The zero and 0x1F survive because they are escaped. The stray byte 0xFF alone comes back
    // changed.
    EXPECT_EQ(parsed.Root()->Find("list")->children[0].Find("\"\\")->text, "\0\x1F\uFFFDж"s);
}

TEST(JsonDocument, NoticesEveryLackOfMemory)
{
    ExpectNoSilentLoss<Json::Document>([](Json::Document& document) {
        if (document.Parse(R"({"a name that needs memory": ["a text that needs memory", 1]})")) {
            document.RootObject().AppendObject("b").AppendArray("c").AppendObject().Append("d", 1);
        }
    });
    // This parse is refused in all rounds, so Valid() is what tells lack of memory from bad text.
    ExpectNoSilentLoss<Json::Document>(
        [](Json::Document& document) { EXPECT_FALSE(document.Parse("[1, malformed]")); });
}

TEST(RegularExpression, MatchesExactlyTheViewItIsGiven)
{
    Util::Regex const delay("^([0-9]+)(m)?s$");
    // The view ends after "30s" though the text goes on, so "$" has to match at the end of the
    // view and not at a terminator.
    Util::Matcher const matcher(delay, CString("30s and more").Sub(0, 3));
    EXPECT_TRUE(matcher.Matches());
    EXPECT_EQ(matcher.Group(1), "30");
    EXPECT_EQ(matcher.Group(2), "");

    // The zero must not end the match early: the view has five bytes, and "x" spoils it.
    EXPECT_FALSE(Util::Matcher(delay, CString("30s\0x", 5)).Matches());
    EXPECT_FALSE(Util::Matcher(Util::Regex("("), "(").Matches());
}
