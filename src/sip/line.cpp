#include "sip/line.h"

#include "host/values/integer.h"

namespace Orlo {

uint32_t Sip::Line::Priority() const
{
    uint32_t priority = 0;
    return Integer::Parse(params.Stored("priority"), priority) ? priority : 0;
}

CString Sip::Line::Identifier() const
{
    return status ? (*status)["identifier"] : CString::Nil();
}

CString Sip::Line::MissingStatus(bool daemonReady) const
{
    if (disabled) {
        return "disabled";
    }
    if (!daemonReady) {
        return "unplugged";
    }
    return status ? "" : "unavailable";
}

Sip::Line const* Find_(AutoPVector<Sip::Line> const& lines, CString const& id)
{
    return lines.FindIf([&id](Sip::Line const& line) { return line.id == id; });
}

Sip::Line* Find_(AutoPVector<Sip::Line>& lines, CString const& id)
{
    return const_cast<Sip::Line*>(Find_(std::as_const(lines), id));
}

ReturnT LineNotFound_(uint32_t code, CString const& id)
{
    return StatusLog(Sip::IDENT, code, "SIP line \"%1\" not found", id);
}

size_t LineIndex_(CString const& account)
{
    bool const valid = account.Length() == 5 && account.StartsWith("line") && IsDigit(account[4]);
    return valid ? static_cast<size_t>(account[4] - '0') : CString::NOT_FOUND;
}

CString HandsetId_(CString const& phone)
{
    CString const number = phone.StartsWith("hs") ? phone.Sub(2) : phone;
    return !number.Empty() && IsDigit(number[0]) ? number : CString::Nil();
}

} // namespace Orlo
