/*
 * Checks the value types at their edges: integers parsed from text, characters counted in UTF-8,
 * strings split and built from parts of themselves, and a map whose allocations fail. Each test
 * builds its own values and shares nothing with the others.
 */
#include "host/values/integer.h"
#include "host/values/string_map.h"
#include "support/failing_allocation.h"
#include "support/printing.h"

#include <gmock/gmock.h>

#include <optional>

using testing::ElementsAre;

TEST(Values, NumbersAreDecimalDigitsThatFit32Bits)
{
    struct {
        char const* text;
        std::optional<uint32_t> asUnsigned;
        std::optional<int32_t> asSigned;
    } const cases[] = {
        {"007", 7, 7},           {"4294967295", 4294967295, {}},
        {"4294967296", {}, {}},  {"-2147483648", {}, INT32_MIN},
        {"-2147483649", {}, {}}, {"", {}, {}},
        {"+1", {}, {}},          {" 1", {}, {}},
        {"0x10", {}, {}},
    };
    for (auto const& [text, asUnsigned, asSigned] : cases) {
        uint32_t u = 0;
        int32_t s = 0;
        EXPECT_EQ(Integer::Parse(text, u) ? std::optional(u) : std::nullopt, asUnsigned) << text;
        EXPECT_EQ(Integer::Parse(text, s) ? std::optional(s) : std::nullopt, asSigned) << text;
    }
}

TEST(Values, MalformedUtf8CannotHideBytesFromALengthLimit)
{
    // The 7 bytes are one ASCII letter, one 2-byte and one 4-byte sequence, so 3 characters. Stray
    // or unfinished sequences, as in the next two checks, count one for each byte.
    EXPECT_EQ(CString("a\xD0\xB6\xF0\x9F\x93\x9E").Characters(), 3U);
    EXPECT_EQ(CString("\x80\x80\x80\x80").Characters(), 4U);
    EXPECT_EQ(CString("\xC0\x8A\xE2\x82").Characters(), 4U);
}

TEST(Values, SplittingKeepsEmptyFieldsButNotEmptyWords)
{
    StringVector pieces;
    ASSERT_TRUE(CString("a\t\tb\t").Split('\t', pieces));
    EXPECT_THAT(Texts(pieces), ElementsAre("a", "", "b", ""));
    ASSERT_TRUE(CString(" a  b ").Split(0, pieces));
    EXPECT_THAT(Texts(pieces), ElementsAre("a", "b"));
}

TEST(Values, ATextCanBeBuiltFromItself)
{
    String text;
    ASSERT_TRUE(text.Concat("line ", -1, " of ", 4294967295U));
    ASSERT_TRUE(text.Append(", ", text));
    // Both views point into text itself, so it must not be overwritten before they are read:
    // After(',') gives the second half with its leading blank, Sub(0, 4) gives "line".
    ASSERT_TRUE(text.Concat(text.View().After(','), "/", text.View().Sub(0, 4)));
    EXPECT_EQ(text, " line -1 of 4294967295/line");
}

TEST(Values, AMapThatRunsOutOfMemoryStaysAsItWas)
{
    std::string const longKey(40, 'k');
    // Fails the first allocation made by Set, then the second and so on, until a Set succeeds
    // without reaching the nth.
    for (size_t nth = 1;; ++nth) {
        StringMap map;
        ASSERT_TRUE(map.Set("z", "last"));

        bool stored = false;
        {
            FailingAllocation const failure(nth);
            stored = map.Set(longKey, longKey);
            ASSERT_NE(stored, failure.Happened());
        }
        EXPECT_EQ(map["z"], "last");
        // The long key starts with k and therefore sorts before z once it is stored.
        EXPECT_EQ(map.begin()->key, stored ? CString(longKey) : "z");
        if (stored) {
            break;
        }
    }
}
