#include "manager/manager.h"

namespace Orlo {

void Manager::OnIpWan_(Event::IpWan const& event)
{
    if (event.interface.Empty()) {
        wanInterface_.Clear();
        wanAddress_.Clear();
        return;
    }
    if (event.interface == wanInterface_ && event.address == wanAddress_) {
        return;
    }
    if (!wanInterface_.Assign(event.interface) || !wanAddress_.Assign(event.address)) {
        Log(IDENT, 0xCFFE189C);
        return;
    }
    SendRegisterCommandToSocket_().Ignore();
    if (std::exchange(firmwareUpdateWaitsInternet_, false)) {
        Apply_();
    }
}

void Manager::OnIfDestroyed_(Event::IfDestroyed const& event)
{
    if (event.interface == wanInterface_) {
        wanInterface_.Clear();
        wanAddress_.Clear();
    }
}

// The restarted daemon asks for its firmware again, which is what retries the update.
void Manager::OnInternet_(Event::Internet const& event)
{
    internet_ = event.HasInternetAccess();
    if (internet_ && std::exchange(firmwareUpdateWaitsInternet_, false)) {
        Log(IDENT, Level::INFORMATION,
            "Internet connection established, start Orlo to continue FWU");
        Apply_();
    }
}

void Manager::OnDbKey_(Event::DbKey const& event)
{
    bool const debug = event.value == 1;
    if (event.name == "DEBUG" && std::exchange(debug_, debug) != debug) {
        sip_.SetDebug(debug);
        callHistory_.SetDebug(debug);
        Apply_();
    }
}

void Manager::OnSchedule_(Event::Schedule const& event)
{
    using enum Event::Schedule::ActionT;

    if (event.action == DELETED) {
        ReturnT const result = sip_.DelSchedule(event.name);
        if (result.Failed()) {
            Log(IDENT, 0xCFFD1AE6);
        } else if (result == Sip::RESTART_NEEDED) {
            Apply_();
        }
    } else if ((event.action == STARTED || event.action == STOPPED) &&
               sip_.OnSchedule(event.name, event.action == STARTED).Failed()) {
        Log(IDENT, 0xCFFD1AF4);
    }
}

// The call history follows its storage as that comes and goes.
void Manager::OnFs_(Event::Fs const& event)
{
    if (!event.IsUserMountable() || event.kind == Event::Fs::KindT::SWAP ||
        !callHistoryNode_.Matches(event)) {
        return;
    }
    if (event.action == Event::Fs::ActionT::MOUNTED) {
        HandCallHistoryDirectory_().Ignore();
    } else if (event.action == Event::Fs::ActionT::UNMOUNTED) {
        if (callHistory_.SetDirectory(CString::Nil()).Failed()) {
            Log(IDENT, 0xCFFD18E9);
        }
        repository_.Release(callHistoryNode_);
    }
}

void Manager::OnServiceUp_(Event::ServiceUp const& event)
{
    if (event.id == BINARY_NAME_) {
        serviceUpAt_ = Time::Monotonic();
    }
}

void Manager::OnServiceDown_(Event::ServiceDown const& event)
{
    if (event.id != BINARY_NAME_) {
        return;
    }
    bool const failed = event.reason == Event::ServiceDown::ReasonT::FAILED;
    ++(failed ? statistics_.failsRestarts : statistics_.restarts);

    // A button's start waits through the restart that we made, with a successor configured, and
    // through nothing else: a daemon that ends by itself may never get to take it.
    if (!stopped_ || !service_->IsStarted() || !service_->IsConfigured()) {
        DropHeldRegistration_();
    }
    started_ = stopped_ = replugged_ = handsetLost_ = false;
    serviceUpAt_ = Time::NEVER;
    pagingTarget_.Clear();
    runtimeStatus_.reset();
    EndRegistration_();

    // A daemon that went down unasked is about to come back with the same handsets.
    if (!service_->IsStarted() || !ready_) {
        DropHandsetRecords_(0xCFFD192F);
    }
    SetReady_(false);
    callHistory_.DaemonEnded();
}

void Manager::DropHandsetRecords_(uint32_t failure)
{
    handsetStatus_.Clear();
    Publish_(DECT_HANDSETS_KEY_, 0, failure);
}

void Manager::OnSystemReady_(Event::SystemReady const& /*event*/)
{
    rpc_.OnSystemReady(); // what is typed from now on is no saved value
    if (Publish_(DECT_PLUGGED_KEY_, dongleType_ == DongleTypeT::DECT ? 1 : 0, 0xCFFD1AD4)) {
        Publish_(DECT_HANDSETS_KEY_, handsetStatus_.Size(), 0xCFFD1AD4);
    }
    sip_.OnSystemReady();
}

} // namespace Orlo
