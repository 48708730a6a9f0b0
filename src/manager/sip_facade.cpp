#include "core/message.h"
#include "manager/manager.h"

// The line store checks and keeps the values and words its own refusals. The manager words the
// successes and restarts the daemon where a change needs that.
namespace Orlo {
namespace {

constexpr char const* INVALID_MASK_ = "invalid phone mask: %1";

std::optional<Sip::MaskT> MaskKind_(CString const& mask)
{
    if (mask == "incoming-mask") {
        return Sip::MaskT::INCOMING;
    }
    return mask == "outgoing-mask" ? std::optional(Sip::MaskT::OUTGOING) : std::nullopt;
}

} // namespace

// A line without settings is of no use to the daemon, and changes no other line's position.
ReturnT Manager::CreateSip(CString const& id)
{
    Lock const lock(mutex_);

    ReturnT const result = sip_.Create(id);
    return result.Failed() ? result : StatusLog(IDENT, 0x09E4012C, "created SIP line \"%1\"", id);
}

ReturnT Manager::DeleteSip(CString const& id)
{
    Lock const lock(mutex_);

    ReturnT const result = sip_.Delete(id);
    if (!ApplyIfChanged_(result, {})) {
        return result;
    }
    return StatusLog(IDENT, 0x09E4012D, "deleted SIP line \"%1\"", id);
}

bool Manager::GetSipIds(StringVector& ids) const
{
    Lock const lock(mutex_);

    return !sip_.GetIds(ids).Failed();
}

bool Manager::GetSipSelectionIds(StringVector& ids) const
{
    Lock const lock(mutex_);

    return !sip_.GetSelectionIds(ids).Failed();
}

ReturnT Manager::SetSipInstanceNumber(CString const& id, CString const& number)
{
    Lock const lock(mutex_);

    return sip_.SetInstanceNumber(id, number);
}

ReturnT Manager::GetSipInstanceNumber(CString const& id, uint32_t& number) const
{
    Lock const lock(mutex_);

    return sip_.GetInstanceNumber(id, number);
}

ReturnT Manager::SetSipDisable(CString const& id, bool disable)
{
    Lock const lock(mutex_);

    ReturnT const result = sip_.SetDisable(id, disable);
    if (!ApplyIfChanged_(result, {Sip::DISABLE_UNCHANGED})) {
        return result;
    }
    return StatusLog(IDENT, 0x09E40190, "%1 SIP line \"%2\"", EnabledText(!disable), id);
}

ReturnT Manager::GetSipDisable(CString const& id, bool& disable) const
{
    Lock const lock(mutex_);

    return sip_.GetDisable(id, disable);
}

ReturnT Manager::SetSipAdminOnly(CString const& id, bool adminOnly)
{
    Lock const lock(mutex_);

    return sip_.SetAdminOnly(id, adminOnly);
}

ReturnT Manager::GetSipAdminOnly(CString const& id, bool& adminOnly) const
{
    Lock const lock(mutex_);

    return sip_.GetAdminOnly(id, adminOnly);
}

ReturnT Manager::SetSipParam(CString const& id, CString const& name, CString const& value)
{
    Lock const lock(mutex_);

    String description;
    ReturnT const result = sip_.SetParam(id, name, value, description);
    if (!ApplyIfChanged_(result,
                         {Sip::PARAM_UNCHANGED, Sip::DIGIT_MAP_PUSHED, Sip::SUBSTITUTE_PUSHED})) {
        return result;
    }
    char const* const section = id.Empty() ? "" : "line ";
    if (name == "password") {
        return StatusLog(IDENT, 0x09E40191, "set SIP %1%2 password", section, id);
    }
    return StatusLog(IDENT, 0x09E40191, "set SIP %1%2 %3 to \"%4\"", section, id, description,
                     value);
}

ReturnT Manager::RstSipParam(CString const& id, CString const& name)
{
    Lock const lock(mutex_);

    String defaultValue;
    String description;
    ReturnT const result = sip_.RstParam(id, name, defaultValue, description);
    if (!ApplyIfChanged_(result, {Sip::PARAM_ALREADY_RESET})) {
        return result;
    }
    return StatusLog(IDENT, 0x09E40192, "reset SIP%1%2 %3%4%5", id.Empty() ? "" : " line ", id,
                     description, defaultValue.Empty() ? "" : " to ", defaultValue);
}

template <class T>
ReturnT Manager::GetSipParam(CString const& id, CString const& name, T& value,
                             ParamFilterT filter) const
{
    Lock const lock(mutex_);

    return sip_.GetParam(id, name, value, filter);
}

template ReturnT Manager::GetSipParam(CString const&, CString const&, String&, ParamFilterT) const;
template ReturnT Manager::GetSipParam(CString const&, CString const&, uint32_t&,
                                      ParamFilterT) const;
template ReturnT Manager::GetSipParam(CString const&, CString const&, bool&, ParamFilterT) const;

// Both values or neither, so that a mistyped one leaves the forwarding as it was.
ReturnT Manager::SetSipForwardIfTimeout(CString const& id, CString const& number,
                                        CString const& seconds)
{
    Lock const lock(mutex_);

    ReturnT result = sip_.CheckParam(id, "forward-timeout", seconds);
    if (!result.Failed()) {
        result = SetSipParam(id, "forward-if-timeout", number);
    }
    return result.Failed() ? result : SetSipParam(id, "forward-timeout", seconds);
}

ReturnT Manager::AddSipPhoneMask(CString const& id, CString const& mask, CString const& phone)
{
    Lock const lock(mutex_);

    if (!handsetInfos_.Has(phone) && !Fxs::IsPortId(phone)) {
        return StatusLog(IDENT, 0x89E400C8, "phone \"%1\" not found", phone);
    }
    std::optional<Sip::MaskT> const kind = MaskKind_(mask);
    if (!kind) {
        return StatusLog(IDENT, 0x89E400C9, INVALID_MASK_, mask);
    }
    ReturnT const result = sip_.AddMaskItem(id, *kind, phone);
    return result.Failed()
               ? result
               : StatusLog(IDENT, 0x09E401F4, "added phone %1 to SIP \"%2\" %3", phone, id, mask);
}

ReturnT Manager::DelSipPhoneMask(CString const& id, CString const& mask, CString const& phone)
{
    Lock const lock(mutex_);

    std::optional<Sip::MaskT> const kind = MaskKind_(mask);
    if (!kind) {
        return StatusLog(IDENT, 0x89E400CA, INVALID_MASK_, mask);
    }
    ReturnT const result = sip_.DelMaskItem(id, *kind, phone);
    return result.Failed() ? result
                           : StatusLog(IDENT, 0x09E401F5, "removed phone %1 from SIP \"%2\" %3",
                                       phone, id, mask);
}

ReturnT Manager::GetSipPhoneMask(CString const& id, CString const& mask, StringVector& phones) const
{
    Lock const lock(mutex_);

    std::optional<Sip::MaskT> const kind = MaskKind_(mask);
    if (!kind) {
        return StatusLog(IDENT, 0x89E400CB, "invalid SIP phone mask: %1", mask);
    }
    return sip_.GetMaskItems(id, *kind, phones);
}

bool Manager::GetAvailableLineMaskItems(StringVector& phones) const
{
    return GetHandsetIpui(phones) && Fxs::GetPortIds(phones);
}

ReturnT Manager::SetSipRtpRange(CString const& port, CString const& endPort)
{
    Lock const lock(mutex_);

    ReturnT const result = sip_.SetRtpRange(port, endPort);
    if (!ApplyIfChanged_(result, {Sip::RTP_RANGE_UNCHANGED})) {
        return result;
    }
    return StatusLog(IDENT, 0x09E40258, "set RTP port range from %1 to %2%3", port, endPort,
                     result == Sip::RTP_RANGE_UNCHANGED ? " (this range is already set)" : "");
}

ReturnT Manager::RstSipRtpRange()
{
    Lock const lock(mutex_);

    ReturnT const result = sip_.RstRtpRange();
    if (!ApplyIfChanged_(result, {Sip::RTP_RANGE_ALREADY_RESET})) {
        return result;
    }
    return StatusLog(
        IDENT, 0x09E40259,
        "reset SIP RTP port range to default%1, the transport will be bound to any available port",
        result == Sip::RTP_RANGE_ALREADY_RESET ? " (already set to default)" : "");
}

ReturnT Manager::GetSipRtpRange(uint32_t& port, uint32_t& endPort) const
{
    Lock const lock(mutex_);

    return sip_.GetRtpRange(port, endPort);
}

ReturnT Manager::AddSipCodec(CString const& id, CString const& codec)
{
    Lock const lock(mutex_);

    ReturnT const result = sip_.AddCodec(id, codec);
    if (!ApplyIfChanged_(result, {Sip::CODEC_ALREADY_LISTED})) {
        return result;
    }
    return StatusLog(IDENT, 0x09E402BC, "added %1 to SIP line \"%2\" codecs", codec, id);
}

ReturnT Manager::DelSipCodec(CString const& id, CString const& codec)
{
    Lock const lock(mutex_);

    ReturnT const result = sip_.DelCodec(id, codec);
    if (!ApplyIfChanged_(result, {Sip::CODEC_NOT_LISTED})) {
        return result;
    }
    return StatusLog(IDENT, 0x09E402BD, "removed %1 from SIP line \"%2\" codecs", codec, id);
}

ReturnT Manager::RstSipCodecs(CString const& id)
{
    Lock const lock(mutex_);

    ReturnT const result = sip_.RstCodecs(id);
    if (!ApplyIfChanged_(result, {Sip::CODECS_ALREADY_RESET})) {
        return result;
    }
    return StatusLog(IDENT, 0x09E402BD, "reset SIP line \"%1\" codecs", id);
}

ReturnT Manager::GetSipCodecs(CString const& id, StringVector& codecs, ParamFilterT filter) const
{
    Lock const lock(mutex_);

    return sip_.GetCodecs(id, codecs, filter);
}

StringTable Manager::GetAvailableSipCodecs() const
{
    Lock const lock(mutex_);

    bool const fxs = dongleType_ == DongleTypeT::FXS || dongleType_ == DongleTypeT::FXS_BOOTLOADER;
    return fxs ? StringTable(Sip::FXS_AUDIO_CODECS) : StringTable(Sip::DECT_AUDIO_CODECS);
}

ReturnT Manager::SetCadenceRule(CString const& id, CString const& rule, CString const& cadence,
                                CString const& digitMap)
{
    Lock const lock(mutex_);

    return Forward_(sip_.SetCadenceRule(id, rule, cadence, digitMap), Sip::CADENCE_RULE_UNCHANGED);
}

ReturnT Manager::RstCadenceRule(CString const& id, CString const& rule)
{
    Lock const lock(mutex_);

    return Forward_(sip_.RstCadenceRule(id, rule), Sip::CADENCE_RULE_ALREADY_RESET);
}

} // namespace Orlo
