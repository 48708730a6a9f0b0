#include "phone/phone.h"

#include "core/message.h"
#include "host/values/integer.h"

namespace Orlo {
namespace {

constexpr CString IDENT = "Orlo::Phone";

constexpr std::array<Phone::Cadence, Phone::CADENCES_MAX_NUM> DEFAULT_CADENCES_ = {{
    {400, 500, 400, 2000, 0, 0},
    {1000, 4000, 0, 0, 0, 0},
    {400, 500, 0, 0, 0, 0},
    {400, 2000, 1200, 1200, 0, 0},
    {400, 500, 400, 2000, 2000, 2000},
    {4000, 2000, 0, 0, 0, 0},
}};

constexpr char const* NOT_NUMERIC_ =
    "cadence index should be numeric in range [0..%1], received: \"%2\"";
constexpr char const* OUT_OF_RANGE_ = "cadence index should be in range [0..%1], received: \"%2\"";

ReturnT ParseIndex_(CString const& id, Message const& notNumeric, Message const& outOfRange,
                    uint32_t& index)
{
    if (!Integer::Parse(id, index)) {
        return notNumeric.Report(IDENT, Phone::GetCadenceMax(), id);
    }
    if (index > Phone::GetCadenceMax()) {
        return outOfRange.Report(IDENT, Phone::GetCadenceMax(), index);
    }
    return {};
}

ReturnT ParsePeriod_(CString const& text, uint32_t& period)
{
    constexpr uint32_t MIN = Phone::CADENCE_PERIOD_MIN;
    constexpr uint32_t MAX = Phone::CADENCE_PERIOD_MAX;

    if (!Integer::Parse(text, period)) {
        return StatusLog(IDENT, 0x89EA00CB, "cadence period should be numeric, received: \"%3\"",
                         MIN, MAX, text);
    }
    if (period != 0 && (period < MIN || period > MAX)) {
        return StatusLog(IDENT, 0x89EA00CC,
                         "cadence period should be in a range [%1..%2], received: %3", MIN, MAX,
                         period);
    }
    return {};
}

ReturnT ReportCadence_(char const* format, uint32_t index, Phone::Cadence const& periods)
{
    return StatusLog(IDENT, 0x09EA000A, format, index, periods[0], periods[1], periods[2],
                     periods[3], periods[4], periods[5]);
}

} // namespace

// What a cadence can be chosen for.
struct Phone::Use_ {
    uint32_t Phone::*index;
    uint32_t defaultIndex;
    Message notNumeric, outOfRange, set, reset;
    ReturnT unchanged, alreadyDefault;
    uint32_t defaultMemory, indexMemory, read;
};

constexpr Phone::Use_ Phone::PAGING_ = {
    &Phone::paging_,
    DEFAULT_PHONE_PAGING_CADENCE,
    {0x89EA00DC, "paging cadence index should be numeric in range [0..%1], received: \"%2\""},
    {0x89EA00DD, "paging cadence index should be in range [0..%1], received: \"%2\""},
    {0x09EA0014, "set paging cadence to %1"},
    {0x09EA0016, "reset paging cadence to %1"},
    PAGING_UNCHANGED,
    PAGING_ALREADY_DEFAULT,
    0xCFFE01F6,
    0xCFFE01FD,
    0x0FFF0200,
};

constexpr Phone::Use_ Phone::INTERCOM_ = {
    &Phone::intercom_,
    DEFAULT_PHONE_INTERCOM_CADENCE,
    {0x89EA00E1, "intercom cadence index should be numeric in range [0..%1], received: \"%2\""},
    {0x89EA00E2, "intercom cadence index should be in range [0..%1], received: \"%2\""},
    {0x09EA001E, "set intercom cadence to %1"},
    {0x09EA0020, "reset intercom cadence to %1"},
    INTERCOM_UNCHANGED,
    INTERCOM_ALREADY_DEFAULT,
    0xCFFE023D,
    0xCFFE0244,
    0x0FFF0247,
};

Phone::Phone() : cadences_(DEFAULT_CADENCES_) {}

bool Phone::GetAvailableCadences(StringVector& ids)
{
    return Succeeded(ids.AppendAll(CADENCE_IDS), IDENT, 0xCFFE00F0);
}

bool Phone::GetAvailableCadencePeriods(StringVector& ids)
{
    return ids.AppendAll({"0", "1", "2"});
}

ReturnT Phone::SetCadence(CString const& id, CadenceTexts const& periods)
{
    Lock const lock(mutex_);

    uint32_t index = 0;
    ReturnT result =
        ParseIndex_(id, {0x89EA00C8, NOT_NUMERIC_}, {0x89EA00C8, OUT_OF_RANGE_}, index);
    Cadence cadence{};
    for (size_t at = 0; at < cadence.size() && !result.Failed(); ++at) {
        result = ParsePeriod_(periods[at], cadence[at]);
    }
    if (result.Failed()) {
        return result;
    }
    if (cadences_[index] == cadence) {
        return CADENCE_UNCHANGED;
    }
    cadences_[index] = cadence;
    return ReportCadence_("set phone cadence %1 to %2/%3, %4/%5, %6/%7 (active/passive periods)",
                          index, cadence);
}

ReturnT Phone::RstCadence(CString const& id)
{
    Lock const lock(mutex_);

    if (id.Empty()) {
        if (cadences_ == DEFAULT_CADENCES_) {
            return CADENCE_ALREADY_DEFAULT;
        }
        cadences_ = DEFAULT_CADENCES_;
        return StatusLog(IDENT, 0x09EA000B, "reset all phone cadences");
    }

    uint32_t index = 0;
    ReturnT const parsed =
        ParseIndex_(id, {0x89EA00D2, NOT_NUMERIC_}, {0x89EA00D2, OUT_OF_RANGE_}, index);
    if (parsed.Failed()) {
        return parsed;
    }
    if (cadences_[index] == DEFAULT_CADENCES_[index]) {
        return CADENCE_ALREADY_DEFAULT;
    }
    cadences_[index] = DEFAULT_CADENCES_[index];
    return ReportCadence_("reset phone cadence %1 to %2/%3, %4/%5, %6/%7 (active/passive periods)",
                          index, cadences_[index]);
}

ReturnT Phone::GetCadence(CString const& id, Cadence& periods) const
{
    Lock const lock(mutex_);

    uint32_t index = 0;
    ReturnT const parsed =
        ParseIndex_(id, {0x89EA00D7, NOT_NUMERIC_}, {0x89EA00D8, OUT_OF_RANGE_}, index);
    if (parsed.Failed()) {
        return parsed;
    }
    periods = cadences_[index];
    return StatusLog(IDENT, 0x0FFF01B9);
}

ReturnT Phone::Choose_(Use_ const& use, CString const& id)
{
    Lock const lock(mutex_);

    uint32_t index = 0;
    if (ReturnT const parsed = ParseIndex_(id, use.notNumeric, use.outOfRange, index);
        parsed.Failed()) {
        return parsed;
    }
    return std::exchange(this->*use.index, index) == index ? use.unchanged
                                                           : use.set.Report(IDENT, index);
}

ReturnT Phone::ChooseDefault_(Use_ const& use)
{
    Lock const lock(mutex_);

    return std::exchange(this->*use.index, use.defaultIndex) == use.defaultIndex
               ? use.alreadyDefault
               : use.reset.Report(IDENT, use.defaultIndex);
}

ReturnT Phone::GetChoice_(Use_ const& use, String& value, ParamFilterT filter) const
{
    Lock const lock(mutex_);

    if (filter == ParamFilterT::DEFAULT) {
        return StatusLog(IDENT, value.Concat(use.defaultIndex) ? use.read : use.defaultMemory);
    }
    return StatusLog(IDENT, value.Concat(this->*use.index) ? use.read : use.indexMemory);
}

ReturnT Phone::SetPagingCadence(CString const& id)
{
    return Choose_(PAGING_, id);
}

ReturnT Phone::RstPagingCadence()
{
    return ChooseDefault_(PAGING_);
}

ReturnT Phone::GetPagingCadence(String& value, ParamFilterT filter) const
{
    return GetChoice_(PAGING_, value, filter);
}

ReturnT Phone::SetIntercomCadence(CString const& id)
{
    return Choose_(INTERCOM_, id);
}

ReturnT Phone::RstIntercomCadence()
{
    return ChooseDefault_(INTERCOM_);
}

ReturnT Phone::GetIntercomCadence(String& value, ParamFilterT filter) const
{
    return GetChoice_(INTERCOM_, value, filter);
}

ReturnT Phone::WriteConfig(Io::OStream& out) const
{
    Lock const lock(mutex_);

    for (size_t index = 0; index < cadences_.size(); ++index) {
        for (size_t at = 0; at < cadences_[index].size(); ++at) {
            out << "phone.cadences[" << index << "].periods[" << at / 2
                << (at % 2 == 0 ? "].active=" : "].passive=") << cadences_[index][at] << Io::Endl;
        }
    }
    out << "phone.paging.cadence=" << paging_ << Io::Endl;
    out << "phone.intercom_cadence=" << intercom_ << Io::Endl;
    return StatusLog(IDENT, out.Good() ? 0x0FFF008C : 0xCFFD0089);
}

ReturnT Phone::AttachCadence_(Xml::Node const& node, uint32_t index) const
{
    Xml::Node const cadence = node.AppendToArray("cadence");
    if (!cadence.AppendElement("id", index)) {
        return StatusLog(IDENT, 0xCFFE0093);
    }
    for (size_t at = 0; at < PERIOD_NAMES.size(); ++at) {
        if (!cadence.AppendElement(PERIOD_NAMES[at], cadences_[index][at])) {
            return StatusLog(IDENT, 0xCFFE00A6);
        }
    }
    return {};
}

ReturnT Phone::AttachCadencesTo(Xml::Node const& node, CString const& id) const
{
    Lock const lock(mutex_);

    if (id.Empty()) {
        Xml::Node const cadences = node.AppendElement("cadences");
        if (!cadences) {
            return StatusLog(IDENT, 0xCFFD00BB);
        }
        for (uint32_t index = 0; index < CADENCES_MAX_NUM; ++index) {
            if (AttachCadence_(cadences, index).Failed()) {
                return StatusLog(IDENT, 0xCFFE00C5);
            }
        }
    } else {
        constexpr Message REFUSAL = {0x89EA00E6, NOT_NUMERIC_};
        uint32_t index = 0;
        if (ReturnT const parsed = ParseIndex_(id, REFUSAL, REFUSAL, index); parsed.Failed()) {
            return parsed;
        }
        if (AttachCadence_(node, index).Failed()) {
            return StatusLog(IDENT, 0xCFFE00DC);
        }
    }
    return StatusLog(IDENT, node.Valid() ? 0x0FFF00E5 : 0xCFFE00E2);
}

} // namespace Orlo
