#pragma once

#include "core/rpc.h"
#include "host/log/status.h"
#include "host/values/pointer_vector.h"
#include "host/values/string_vector.h"

#include <span>

namespace Orlo {

// One parameter: its name in commands, its key in the daemon's file, its default, and the check
// that a new value must pass. A rule has no lock; its owner's guards the default.
class Rule {
public:
    static constexpr CString ORLO_FALSE = "0";
    static constexpr CString ORLO_TRUE = "1";

    // Constant texts.
    struct Texts {
        CString name;
        CString config; // with its "="; empty when the rule writes no line of its own
        CString description;
        CString defaultValue; // empty for none
    };

    explicit Rule(Texts const& texts);
    Rule(Rule const&) = delete;
    Rule& operator=(Rule const&) = delete;
    virtual ~Rule() = default;

    CString Name() const { return name_; }
    CString Config() const { return config_; }
    CString Description() const { return description_; }
    CString DefaultValue() const { return default_; }
    ReturnT UpdateDefaultValue(CString const& value) const;

    virtual ReturnT Check(CString const& value) const = 0;
    // How a value is stored and checked: a number as the number that it is, so that "0600" is the
    // 600 that may be stored already, and the daemon's file the same after a new start.
    virtual Piece StoredForm(CString const& value) const { return value; }
    virtual CString ConfigValue(CString const& value) const { return value; }

private:
    CString name_;
    CString config_;
    CString description_;
    mutable String default_;
};

class RuleBool : public Rule {
public:
    using Rule::Rule;

    ReturnT Check(CString const& value) const override;
};

// The user says "deny" where the daemon says "allow".
class RuleBoolInverted final : public RuleBool {
public:
    using RuleBool::RuleBool;

    CString ConfigValue(CString const& value) const override;
};

template <class Number>
class RuleNumber : public Rule {
public:
    RuleNumber(Texts const& texts, Number min, Number max) : Rule(texts), min_(min), max_(max) {}

    ReturnT Check(CString const& value) const override;
    Piece StoredForm(CString const& value) const override;

private:
    Number min_;
    Number max_;
};

extern template class RuleNumber<int32_t>;
extern template class RuleNumber<uint32_t>;

using RuleInt = RuleNumber<int32_t>;
using RuleUInt = RuleNumber<uint32_t>;

// Never takes a control character: a line end in a value would add keys to the daemon's file.
class RuleStr final : public Rule {
public:
    struct Limits {
        uint32_t maxLength; // in characters
        bool notEmpty = true;
        bool quoted = false; // the file has it between double quotes
        Rpc::CheckT check = Rpc::CheckT::NONE;
    };

    // `checker` runs the syntax check, and may be null only for limits without one.
    RuleStr(Texts const& texts, Limits const& limits, Rpc* checker = nullptr)
        : Rule(texts), limits_(limits), checker_(checker)
    {}

    ReturnT Check(CString const& value) const override;

private:
    Limits limits_;
    Rpc* checker_;
};

class RuleList final : public Rule {
public:
    RuleList(Texts const& texts, StringTable items) : Rule(texts), items_(items) {}

    ReturnT Check(CString const& value) const override;

private:
    StringTable items_;
};

// A row of a constant rule table, written with the functions of `Rows`.
struct RuleRow {
    enum class Kind { BOOL, BOOL_INVERTED, INT, UINT, STR, LIST };

    Kind kind;
    Rule::Texts texts;
    int64_t min = 0;
    int64_t max = 0;
    RuleStr::Limits limits = {};
    StringTable items = {};
};

namespace Rows {

constexpr RuleRow Bool(Rule::Texts const& texts)
{
    return {RuleRow::Kind::BOOL, texts};
}

constexpr RuleRow BoolInverted(Rule::Texts const& texts)
{
    return {RuleRow::Kind::BOOL_INVERTED, texts};
}

constexpr RuleRow Int(Rule::Texts const& texts, int32_t min, int32_t max)
{
    return {RuleRow::Kind::INT, texts, min, max};
}

constexpr RuleRow UInt(Rule::Texts const& texts, uint32_t min, uint32_t max)
{
    return {RuleRow::Kind::UINT, texts, min, max};
}

constexpr RuleRow Str(Rule::Texts const& texts, RuleStr::Limits const& limits)
{
    return {.kind = RuleRow::Kind::STR, .texts = texts, .limits = limits};
}

constexpr RuleRow List(Rule::Texts const& texts, StringTable items)
{
    return {.kind = RuleRow::Kind::LIST, .texts = texts, .items = items};
}

} // namespace Rows

using RuleTable = AutoPVector<Rule const>;

[[nodiscard]] bool AddRule_(RuleTable& table, std::unique_ptr<Rule const> rule);
// `checker` runs the syntax checks; a table with one cannot be built without it.
[[nodiscard]] bool AddRules_(RuleTable& table, std::span<RuleRow const> rows,
                             Rpc* checker = nullptr);
Rule const* Find_(RuleTable const& table, CString const& name);

} // namespace Orlo
