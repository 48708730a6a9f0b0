#include "core/dispatch.h"
#include "core/message.h"
#include "sip/line.h"

namespace Orlo {

// A parameter that the running daemon takes as a command.
struct Sip::DialRule_ {
    CString name;
    CString word;
    uint32_t memory;
    Message failure;
    ReturnT pushed;
};

unsigned Sip::OnFeedback(Feedback const& feedback)
{
    static constexpr Route<Sip> ROUTES[] = {
        {"event", "system", "sip_registration", &Sip::OnRegistration_},
        {"status", "system", "hs", &Sip::OnHandset_},
        {"status", "system", "try_dial", &Sip::OnTryDial_},
        {"status", "system", "try_dial_ext", &Sip::OnTryDialExt_},
        {"error", "severity", "medium", &Sip::OnErrorMedium_},
        {"error", "severity", "high", &Sip::OnErrorHigh_},
    };
    return Dispatch(*this, ROUTES, feedback);
}

unsigned Sip::OnRegistration_(Feedback const& feedback)
{
    if (debug_) {
        Log(IDENT, Level::INFORMATION,
            "SIP registration event:\n\n"
            "\taccount:\t\"%1\"\n"
            "\tline:\t\t\"%2\"\n"
            "\tcode:\t\t\"%3\"\n"
            "\tstatus:\t\t\"%4\"\n"
            "\tdescription:\t\"%5\"\n",
            feedback["account"], feedback["line"], feedback["code"], feedback["status"],
            feedback["description"]);
    }
    if (feedback["status"] == "unregistered") {
        Log(IDENT, Level::INFORMATION, "line unregistered");
        return HANDLED;
    }
    if (reordered_) {
        return HANDLED;
    }
    size_t const position = LineIndex_(feedback["account"]);
    if (position >= lines_.Size()) {
        Log(IDENT, Level::WARNING, "line \"%1\" not found", feedback["line"]);
        return FAULT;
    }

    Line& line = lines_[position];
    bool const first = !line.status;
    Status& status = line.status.emplace(LINE_STATUS_);
    bool const recorded = status.SetStatus(feedback) &&
                          status.UpdateStatus("index", feedback["line"]) &&
                          status.UpdateStatus("identifier", feedback["account"]);
    if (!recorded) {
        line.status.reset();
        Log(IDENT, 0xCFFE1018);
    }
    PublishLineCount_(0xCFFD1054);

    if (!recorded || (first && !PushLine_(line))) {
        return FAULT;
    }

    if (feedback["code"] == "200" && feedback["status"] == "registered") {
        CString const domain = line.params.Stored("domain");
        Log(IDENT, Level::INFORMATION,
            domain.Empty() ? "line \"%1\" registered" : "line \"%1\": \"%2\" registered",
            line.Name(), domain);
    }
    return HANDLED;
}

// While an FXS adapter is served, a handset can only be reported by the daemon of the DECT adapter
// before it, which has yet to notice that its adapter is gone: the number is nobody's.
unsigned Sip::OnHandset_(Feedback const& feedback)
{
    bool changed = false;
    if (feedback["change"] == "new" && !fxsEnabled_) {
        changed = Succeeded(handsetNumbers_.Set(feedback["ipui"], HandsetId_(feedback["id"])),
                            IDENT, 0xCFFE1070);
    } else if (feedback["change"] == "deleted") {
        changed = handsetNumbers_.Remove(feedback["ipui"]);
    }
    return changed && ApplyPhoneMask_(CString::Nil()).Failed() ? FAULT : HANDLED;
}

// A command that names a line by its position is never held for a later daemon, whose order and
// settings may differ. Each daemon is told everything once it is ready.
ReturnT Sip::Tell_(CString const& command) const
{
    return ready_ ? rpc_.SendCommandIfReady(command) : ReturnT();
}

// A daemon that has just started has no masks, and its file may predate the last live changes.
bool Sip::PushLine_(Line const& line) const
{
    return !ApplyPhoneMask_(line.id).Failed() && !ApplyDigitMap_(line).Failed() &&
           !ApplySubstitute_(line).Failed();
}

ReturnT Sip::ApplyDigitMap_(Line const& line) const
{
    return PushDialRule_(line, {"digit-map",
                                "set_digit_map ",
                                0xCFFE1224,
                                {0x89E50103, "failed to set_digit_map for line \"%1\""},
                                DIGIT_MAP_PUSHED});
}

ReturnT Sip::ApplySubstitute_(Line const& line) const
{
    return PushDialRule_(line, {"substitute",
                                "set_substitute ",
                                0xCFFE1257,
                                {0x89E50104, "failed to set_substitute for line \"%1\""},
                                SUBSTITUTE_PUSHED});
}

ReturnT Sip::PushDialRule_(Line const& line, DialRule_ const& rule) const
{
    CString const value = line.params.Stored(rule.name);
    if (!line.IsLive() || value.Empty()) {
        return rule.pushed;
    }
    String command;
    if (!command.Concat(rule.word, line.Identifier(), " ", value)) {
        return StatusLog(IDENT, rule.memory);
    }
    return Tell_(command).Failed() ? rule.failure.Report(IDENT, line.id) : rule.pushed;
}

void Sip::PublishLineCount_(uint32_t failure)
{
    int32_t count = 0;
    for (Line const& line : lines_) {
        count += line.status ? 1 : 0;
    }
    if (!dashboard_.SetKey(LINES_KEY_, count)) {
        Log(IDENT, failure);
    }
}

void Sip::SetReady(bool ready)
{
    Lock const lock(mutex_);

    ready_ = ready && !reordered_;
    if (ready_) {
        for (Line const& line : lines_) {
            PushLine_(line); // those that it reported during its start-up
        }
        return;
    }
    for (Line& line : lines_) {
        line.status.reset();
    }
    CancelTryDials_();
    PublishLineCount_(0xCFFD0B20);
}

void Sip::SetDebug(bool debug)
{
    Lock const lock(mutex_);

    debug_ = debug;
}

void Sip::OnSystemReady()
{
    Lock const lock(mutex_);

    PublishLineCount_(0xCFFD0B68);
}

} // namespace Orlo
