#include "daemon/dial_rule.h"

#include <gtest/gtest.h>

TEST(DialRule, RefusesStrangeCharactersAndUnpairedBrackets)
{
    for (char const* rule : {"(0|[2-9]xxT|*x.#S0|+X{3,5}|900x.!)", "<8:+7>x.", "(8>+7)", "9,1-x"}) {
        EXPECT_TRUE(DialRule::IsValid(rule)) << rule;
    }
    for (char const* rule : {"(1", "1)", "[1-5", "([1)]", "<8:7", "8:7>", "x{3", "1 2", "abc"}) {
        EXPECT_FALSE(DialRule::IsValid(rule)) << rule;
    }
}

TEST(DialRule, MatchesWholeNumbers)
{
    struct {
        char const* rule;
        char const* number;
        bool matches;
    } const cases[] = {
        {"1xx", "112", true},
        {"1xx", "1123", false},
        {"1xx", "1*2", false},
        {"(0|[2-4#]x.)T", "#123", true},
        {"(0|[2-4#]x.)T", "5123", false},
        {"x.9S0", "1999", true},
        {"8x{2,3}", "8123", true},
        {"8x{2}", "8123", false},
        {"<8:+7>9x", "891", true},
        {"<8:+7>9x", "+791", false},
        {"(8>+7|00>+)9x", "0091", true},
        {"900x.!|x.", "9001", false},
        {"900x.!|x.", "9011", true},
    };
    for (auto const& [rule, number, matches] : cases) {
        EXPECT_EQ(DialRule::Matches(rule, number), matches) << rule << " " << number;
    }
}
