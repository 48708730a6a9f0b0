#include "core/rule.h"
#include "support/printing.h"

#include <gtest/gtest.h>

using namespace Orlo;

TEST(Rules, RefuseAValueInTheirOwnWords)
{
    static constexpr CString ITEMS[] = {"1", "udp"};
    Rule::Texts const texts = {"name", "key=", "it"};
    RuleBool const flag(texts);
    RuleInt const gain(texts, -30, 6);
    RuleUInt const count(texts, 1, 127);
    RuleStr const name(texts, {.maxLength = 3});
    RuleStr const note(texts, {.maxLength = 3, .notEmpty = false});
    RuleList const list(texts, ITEMS);

    struct {
        Rule const& rule;
        std::vector<char const*> values;
        uint32_t code;
        std::string message;
    } const cases[] = {
        {flag, {"0", "1"}, 0x0FFF0129},
        {flag, {"true", " 1", ""}, 0x89EB00A3, R"(Rule it is not "0" or "1")"},
        {gain, {"-30", "6"}, 0x0FFF00DE},
        {gain, {"-31", "7"}, 0x89EB00A6, "Rule it is out of range [-30..6]"},
        {gain, {"x", "", "4294967295"}, 0x89EB00A5, "Rule it is invalid"},
        {count, {"1", "127"}, 0x0FFF0110},
        {count, {"0", "128", "4294967295"}, 0x89EB00A8, "Rule it is out of range [1..127]"},
        {count, {"-1", "1x", "4294967297"}, 0x89EB00A7, "Rule it is invalid"},
        {name, {"abc", "абв", "\" \""}, 0x0FFF0081},
        {name, {""}, 0x89EB00A0, "Rule it is empty"},
        {name, {"abcd"}, 0x89EB00A1, "Rule it too long, the maximum is 3 characters"},
        {name, {"a\nb", "a\r", "\t"}, 0x89EB00A2, "Rule it is invalid"},
        {note, {""}, 0x0FFF0081},
        {list, {"1", "udp"}, 0x0FFF00AC},
        {list, {"01", "UDP", ""}, 0x89EB00A4, "Rule it is invalid"},
    };
    for (auto const& [rule, values, code, message] : cases) {
        for (char const* const value : values) {
            Status status;
            StatusScope const scope(&status);
            EXPECT_EQ(rule.Check(value), ReturnT(code)) << value;
            EXPECT_EQ(status.Size() == 0 ? "" : Text(status[0].text), message) << value;
        }
    }
}
