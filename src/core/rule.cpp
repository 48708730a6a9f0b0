#include "core/rule.h"

#include "host/values/integer.h"
#include "host/values/new.h"

#include <type_traits>

namespace Orlo {
namespace {

constexpr CString IDENT = "Orlo::Rule";
constexpr char const* INVALID_ = "Rule %1 is invalid";

std::unique_ptr<Rule const> Make_(RuleRow const& row, Rpc* checker)
{
    switch (row.kind) {
    case RuleRow::Kind::BOOL:
        return New<RuleBool>(row.texts);
    case RuleRow::Kind::BOOL_INVERTED:
        return New<RuleBoolInverted>(row.texts);
    case RuleRow::Kind::INT:
        return New<RuleInt>(row.texts, static_cast<int32_t>(row.min),
                            static_cast<int32_t>(row.max));
    case RuleRow::Kind::UINT:
        return New<RuleUInt>(row.texts, static_cast<uint32_t>(row.min),
                             static_cast<uint32_t>(row.max));
    case RuleRow::Kind::STR:
        // A table whose values need the daemon's check cannot be built without a channel to it.
        return row.limits.check == Rpc::CheckT::NONE || checker != nullptr
                   ? New<RuleStr>(row.texts, row.limits, checker)
                   : nullptr;
    case RuleRow::Kind::LIST:
        return New<RuleList>(row.texts, row.items);
    }
    return nullptr;
}

} // namespace

Rule::Rule(Texts const& texts)
    : name_(texts.name), config_(texts.config), description_(texts.description)
{
    if (!default_.Assign(texts.defaultValue)) {
        StatusLog(IDENT, 0xCFFE001D).Ignore();
    }
}

ReturnT Rule::UpdateDefaultValue(CString const& value) const
{
    return StatusLog(IDENT, default_.Assign(value) ? 0x0FFF003E : 0xCFFE003B);
}

ReturnT RuleBool::Check(CString const& value) const
{
    if (value != ORLO_FALSE && value != ORLO_TRUE) {
        return StatusLog(IDENT, 0x89EB00A3, "Rule %1 is not \"%2\" or \"%3\"", Description(),
                         ORLO_FALSE, ORLO_TRUE);
    }
    return StatusLog(IDENT, 0x0FFF0129);
}

CString RuleBoolInverted::ConfigValue(CString const& value) const
{
    return value == ORLO_TRUE ? ORLO_FALSE : ORLO_TRUE;
}

template <class Number>
ReturnT RuleNumber<Number>::Check(CString const& value) const
{
    constexpr bool SIGNED = std::is_signed_v<Number>;

    Number number = 0;
    if (!Integer::Parse(value, number)) {
        return StatusLog(IDENT, SIGNED ? 0x89EB00A5 : 0x89EB00A7, INVALID_, Description());
    }
    if (number < min_ || number > max_) {
        return StatusLog(IDENT, SIGNED ? 0x89EB00A6 : 0x89EB00A8,
                         "Rule %1 is out of range [%2..%3]", Description(), min_, max_);
    }
    return StatusLog(IDENT, SIGNED ? 0x0FFF00DE : 0x0FFF0110);
}

template <class Number>
Piece RuleNumber<Number>::StoredForm(CString const& value) const
{
    Number number = 0;
    return Integer::Parse(value, number) ? Piece(number) : Piece(value);
}

template class RuleNumber<int32_t>;
template class RuleNumber<uint32_t>;

ReturnT RuleStr::Check(CString const& value) const
{
    if (limits_.notEmpty && value.Empty()) {
        return StatusLog(IDENT, 0x89EB00A0, "Rule %1 is empty", Description());
    }
    if (value.Characters() > limits_.maxLength) {
        return StatusLog(IDENT, 0x89EB00A1, "Rule %1 too long, the maximum is %2 characters",
                         Description(), limits_.maxLength);
    }

    bool valid =
        Rpc::IsSafeArgument(value, limits_.quoted ? Rpc::ArgumentT::QUOTED : Rpc::ArgumentT::LAST);
    if (valid && limits_.check != Rpc::CheckT::NONE &&
        checker_->CheckValue(Description(), value, limits_.check, valid).Failed()) {
        return StatusLog(IDENT, 0xCFFD0075);
    }
    return valid ? StatusLog(IDENT, 0x0FFF0081)
                 : StatusLog(IDENT, 0x89EB00A2, INVALID_, Description());
}

ReturnT RuleList::Check(CString const& value) const
{
    if (IndexOf(items_, value) == CString::NOT_FOUND) {
        return StatusLog(IDENT, 0x89EB00A4, INVALID_, Description());
    }
    return StatusLog(IDENT, 0x0FFF00AC);
}

bool AddRule_(RuleTable& table, std::unique_ptr<Rule const> rule)
{
    return table.Append(std::move(rule)) != nullptr;
}

bool AddRules_(RuleTable& table, std::span<RuleRow const> rows, Rpc* checker)
{
    for (RuleRow const& row : rows) {
        if (!AddRule_(table, Make_(row, checker))) {
            return false;
        }
    }
    return true;
}

Rule const* Find_(RuleTable const& table, CString const& name)
{
    return table.FindIf([&name](Rule const& rule) { return rule.Name().View() == name.View(); });
}

} // namespace Orlo
