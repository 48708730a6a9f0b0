#include "core/message.h"
#include "host/values/integer.h"
#include "phone/phone.h"
#include "sip/line.h"

// A cadence rule picks the ring of an incoming call by the number that was called.
namespace Orlo {
namespace {

using CadenceRule_ = Sip::Line::CadenceRule;

struct Refusals_ {
    Message noLine;
    Message badIndex;
};

constexpr Refusals_ SET_ = {
    {0x89E5003D, "failed to set cadence rule, SIP line \"%1\" not found"},
    {0x89E5003E, "failed to set SIP %1 cadence rule, rule should be numeric in a range [0..%2]"}};
constexpr Refusals_ RESET_ = {
    {0x89E50043, "failed to reset cadence rule, SIP line \"%1\" not found"},
    {0x89E50044, "failed to reset SIP %1 cadence rule, rule should be numeric in a range [0..%2]"}};
constexpr Refusals_ GET_ = {
    {0x89E50045, "failed to get cadence rule, SIP line \"%1\" not found"},
    {0x89E50046, "failed to get SIP %1 cadence rule, rule should be numeric in a range [0..%2]"}};

// `line` is what was found for `id`.
ReturnT ParseAddress_(Sip::Line const* line, CString const& id, CString const& rule,
                      Refusals_ const& refusals, uint32_t& index)
{
    if (line == nullptr) {
        return refusals.noLine.Report(Sip::IDENT, id);
    }
    if (!Integer::Parse(rule, index) || index >= Sip::CADENCE_RULES_NUM) {
        return refusals.badIndex.Report(Sip::IDENT, id, Sip::CADENCE_RULES_NUM - 1);
    }
    return {};
}

auto HasIndex_(uint32_t index)
{
    return [index](CadenceRule_ const& rule) { return rule.index == index; };
}

ReturnT CheckRule_(Rpc& rpc, CString const& id, CString const& cadence, CString const& digitMap)
{
    if (IndexOf(Phone::CADENCE_IDS, cadence) == CString::NOT_FOUND) {
        return StatusLog(Sip::IDENT, 0x89E5003F,
                         "failed to set SIP %1 cadence rule, this cadence is not available: %2", id,
                         cadence);
    }
    bool valid = !digitMap.HasControl();
    if (valid && rpc.CheckValue("cadence rule", digitMap, Rpc::CheckT::DIGIT_MAP, valid).Failed()) {
        return StatusLog(Sip::IDENT, 0x89E50040,
                         "failed to set SIP %1 cadence rule, failed to check digitmap", id);
    }
    if (!valid) {
        return StatusLog(Sip::IDENT, 0x89E5008C,
                         "failed to set SIP %1 cadence rule, invalid digitmap syntax", id);
    }
    return {};
}

} // namespace

ReturnT Sip::SetCadenceRule(CString const& id, CString const& rule, CString const& cadence,
                            CString const& digitMap)
{
    Lock const lock(mutex_);

    Line* const line = Find_(lines_, id);
    CadenceRule_ fresh{};
    ReturnT checked = ParseAddress_(line, id, rule, SET_, fresh.index);
    if (!checked.Failed()) {
        checked = CheckRule_(rpc_, id, cadence, digitMap);
    }
    if (checked.Failed()) {
        return checked;
    }

    bool const copied = fresh.cadence.Assign(cadence) && fresh.digitMap.Assign(digitMap);
    uint32_t const index = fresh.index;
    if (CadenceRule_* const stored = line->cadenceRules.FindIf(HasIndex_(index))) {
        if (stored->cadence == cadence && stored->digitMap == digitMap) {
            return CADENCE_RULE_UNCHANGED;
        }
        if (!copied) {
            return StatusLog(IDENT, 0xCFFE0738);
        }
        *stored = std::move(fresh);
        return StatusLog(IDENT, 0x09E50032,
                         "set SIP %1 cadence rule: cadence %2 for digit map \"%3\"", id, cadence,
                         digitMap);
    }
    if (!copied || line->cadenceRules.Append(New<CadenceRule_>(std::move(fresh))) == nullptr) {
        return StatusLog(IDENT, 0xCFFE074A);
    }
    return StatusLog(IDENT, 0x09E50032,
                     "add SIP %1 cadence rule %2: cadence %3 for digit map \"%4\"", id, index,
                     cadence, digitMap);
}

ReturnT Sip::RstCadenceRule(CString const& id, CString const& rule)
{
    Lock const lock(mutex_);

    Line* const line = Find_(lines_, id);
    uint32_t index = 0;
    if (ReturnT const parsed = ParseAddress_(line, id, rule, RESET_, index); parsed.Failed()) {
        return parsed;
    }
    if (!line->cadenceRules.RemoveIf(HasIndex_(index))) {
        return CADENCE_RULE_ALREADY_RESET;
    }
    return StatusLog(IDENT, 0x09E50034, "reset SIP %1 cadence rule %2", id, rule);
}

ReturnT Sip::GetCadenceRule(CString const& id, CString const& rule, String& cadence,
                            String& digitMap) const
{
    Lock const lock(mutex_);

    Line const* const line = Find_(lines_, id);
    uint32_t index = 0;
    if (ReturnT const parsed = ParseAddress_(line, id, rule, GET_, index); parsed.Failed()) {
        return parsed;
    }
    CadenceRule_ const* const stored = line->cadenceRules.FindIf(HasIndex_(index));
    if (stored == nullptr) {
        return CADENCE_RULE_UNDEFINED;
    }
    bool const copied = cadence.Assign(stored->cadence) && digitMap.Assign(stored->digitMap);
    return StatusLog(IDENT, copied ? 0x0FFF07AB : 0xCFFE07A8);
}

bool Sip::GetAcceptableCadenceRules(StringVector& rules)
{
    static constexpr CString RULES[CADENCE_RULES_NUM] = {"0", "1", "2"};
    return Succeeded(rules.AppendAll(RULES), IDENT, 0xCFFE0568);
}

bool Sip::GetAvailableCadenceRules(StringVector& rules, CString const& id) const
{
    Lock const lock(mutex_);

    Line const* const line = Find_(lines_, id);
    if (line == nullptr) {
        if (!id.Empty()) {
            Log(IDENT, Level::WARNING, "failed to get cadence rules, SIP line \"%1\" not found",
                id);
        }
        return false;
    }
    for (CadenceRule_ const& rule : line->cadenceRules) {
        if (!Succeeded(rules.Append(rule.index), IDENT, 0xCFFE058B)) {
            return false;
        }
    }
    return true;
}

} // namespace Orlo
