#include "host/values/integer.h"
#include "manager/manager.h"

namespace Orlo {
namespace {

constexpr uint32_t PAGING_TIMEOUT_MAX_ = 8;

ReturnT NotReported_()
{
    return StatusLog(Manager::IDENT, 0x89E40133, "handset ipui not valid");
}

ReturnT IfSent_(ReturnT sent, uint32_t code, char const* text)
{
    return sent.Failed() ? sent : StatusLog(Manager::IDENT, code, text);
}

} // namespace

ReturnT Manager::HandsetDelete(CString const& ipui)
{
    Lock const lock(mutex_);

    handsetProfiles_.Remove(ipui);
    Status const* const handset = handsetStatus_.Find(ipui);
    return handset != nullptr ? IfSent_(SendHandsetDelete_(*handset), 0x09E4057B, "")
                              : NotReported_();
}

ReturnT Manager::SendHandsetDelete_(Status const& handset)
{
    return Send_({"hs_delete ", handset["identifier"]}, 0xCFFE13D0);
}

ReturnT Manager::StartHandsetPaging(CString const& ipui, CString const& timeout)
{
    Lock const lock(mutex_);

    Status const* const handset = handsetStatus_.Find(ipui);
    if (!ipui.Empty() && handset == nullptr) {
        return NotReported_();
    }
    bool const timed = handset != nullptr && !timeout.Empty();
    if (uint32_t value = 0; timed && !Integer::Parse(timeout, value)) {
        return StatusLog(IDENT, 0x89E40136, "timeout value should be integer");
    } else if (value > PAGING_TIMEOUT_MAX_) {
        return StatusLog(IDENT, 0x89E40136, "timeout value should be in range [0, %1]",
                         PAGING_TIMEOUT_MAX_);
    }

    CString const target = handset != nullptr ? (*handset)["identifier"] : "*";
    return IfSent_(Send_({"paging ", target, timed ? " " : "", timed ? timeout : ""}, 0xCFFE1400),
                   0x09E40834, "start paging handset");
}

ReturnT Manager::StopHandsetPaging()
{
    Lock const lock(mutex_);

    return IfSent_(SendCommandToSocket_("paging stop"), 0x09E40835, "stop paging handset");
}

ReturnT Manager::HandsetRegistrationStart()
{
    Lock const lock(mutex_);

    // The button's start that waits for the next daemon is this one too, and keeps its meaning.
    bool const held = registration_ == RegistrationT_::HELD_BY_BUTTON;
    ReturnT const sent = held ? ReturnT() : SendCommandToSocket_("hs_registration start");
    if (!sent.Failed() && registration_ == RegistrationT_::IDLE) {
        registration_ = RegistrationT_::ACTIVE;
    }
    return IfSent_(sent, 0x09E40578, "start handset registration");
}

// The registration counts as running until the daemon reports its end. One that no daemon has
// been asked for yet ends here.
ReturnT Manager::HandsetRegistrationStop()
{
    Lock const lock(mutex_);

    bool const held = registration_ == RegistrationT_::HELD_BY_BUTTON;
    DropHeldRegistration_();
    return IfSent_(held ? ReturnT() : SendCommandToSocket_("hs_registration stop"), 0x09E40579,
                   "stop handset registration");
}

// What a daemon reports, and its end, close its own registration, not one still held for the next.
void Manager::EndRegistration_()
{
    if (registration_ != RegistrationT_::HELD_BY_BUTTON) {
        registration_ = RegistrationT_::IDLE;
    }
    registrationStart_ = Time::NEVER;
}

void Manager::DropHeldRegistration_()
{
    if (registration_ == RegistrationT_::HELD_BY_BUTTON) {
        registration_ = RegistrationT_::IDLE;
    }
}

// Called once the daemon is ready, after the commands that were held for it. A daemon that a due
// restart is to end is not the next one.
void Manager::OpenHeldRegistration_()
{
    if (registration_ == RegistrationT_::HELD_BY_BUTTON && !restartPending_) {
        registration_ = SendCommandToSocket_("hs_registration start").Failed()
                            ? RegistrationT_::IDLE
                            : RegistrationT_::BY_BUTTON;
    }
}

ReturnT Manager::ClearContacts()
{
    Lock const lock(mutex_);

    return IfSent_(SendCommandToSocket_("clear_contacts"), 0x09E40C80,
                   "All contacts have been deleted from the phonebook.");
}

// Never held: the daemon's start sends it with the address of that moment.
ReturnT Manager::SendRegisterCommandToSocket_()
{
    if (!ready_) {
        return {};
    }
    ReturnT const checked = Rpc::CheckArgument("WAN address", wanAddress_, Rpc::ArgumentT::LAST);
    return checked.Failed()
               ? checked
               : Send_({"register", wanAddress_.Empty() ? "" : " ", wanAddress_}, 0xCFFE14A5);
}

bool Manager::TakesButtons_() const
{
    bool const up = service_->IsStarted() && service_->IsConfigured();
    if (!up) {
        Log(IDENT, Level::NOTICE, "service down, button ignored");
    }
    return up;
}

// While the daemon is not ready, or is to restart, the manager holds the start itself rather than
// the channel: a restart ends every registration, and the next daemon is to open the button's.
bool Manager::OnHsRegistrationToggleHandler_(unsigned char /*clicks*/, bool& on)
{
    bool const start = registration_ == RegistrationT_::IDLE;
    if (!TakesButtons_()) {
        return false;
    }
    if (start && (!ready_ || restartPending_)) {
        registration_ = RegistrationT_::HELD_BY_BUTTON;
    }
    if ((start ? HandsetRegistrationStart() : HandsetRegistrationStop()).Failed()) {
        return false;
    }
    if (start && registration_ == RegistrationT_::ACTIVE) {
        registration_ = RegistrationT_::BY_BUTTON;
    }
    on = start;
    return true;
}

bool Manager::OnHsPagingToggleHandler_(unsigned char /*clicks*/, bool& on)
{
    bool const start = pagingTarget_.Empty();
    if (!TakesButtons_() || (start ? StartHandsetPaging({}, {}) : StopHandsetPaging()).Failed()) {
        return false;
    }
    on = start;
    return true;
}

} // namespace Orlo
