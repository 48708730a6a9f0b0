#include "core/message.h"
#include "manager/manager.h"

namespace Orlo {
namespace {

constexpr Time::Span STATUS_TIMEOUT_ = 8000ms;
constexpr Time::Span ACTIVE_CALLS_TIMEOUT_ = 5000ms;
constexpr size_t ACTIVE_CALL_LENGTH_MAX_ = 160;

// 0 for a moment that has not come.
int64_t SecondsSince_(Time::Span moment)
{
    Time::Span const now = Time::Monotonic();
    return now > moment ? (now - moment) / 1s : 0;
}

} // namespace

bool Manager::CountsAsPlugged_() const
{
    return plugged_ || Time::MillisecondsTo(unplugHoldUntil_) > 0ms;
}

bool Manager::AttachInfoTo(Xml::Node const& node) const
{
    Lock const lock(mutex_);

    Xml::Node const info = node.AppendElement("info");
    if (runtimeStatus_) {
        runtimeStatus_->AttachTo(info);
    }
    info.AppendElement("plugged", CountsAsPlugged_());

    StringTable const codecs = dongleType_ == DongleTypeT::FXS
                                   ? StringTable(Sip::FXS_AUDIO_CODECS)
                                   : StringTable(Sip::DECT_AUDIO_CODECS);
    if (String joined; Succeeded(Join(codecs, ",", joined), IDENT, 0xCFFE03E6)) {
        info.AppendElement("supported_codecs", joined);
    }
    if (registration_ != RegistrationT_::IDLE) {
        info.AppendElement("handset_registration", "active");
        if (registrationStart_ != Time::NEVER) {
            info.AppendElement("registration_duration", SecondsSince_(registrationStart_));
        }
    }
    if (!pagingTarget_.Empty()) {
        info.AppendElement("paging", pagingTarget_);
    }
    return node.Valid();
}

// It shows what the daemon last said, and asks it to look again for the next time.
bool Manager::AttachHandsetsTo(Xml::Node const& node)
{
    Lock const lock(mutex_);

    if (handsetStatus_.Empty()) {
        return node.Valid();
    }
    Xml::Node const handsets = node.AppendElement("handsets");
    if (!handsets) {
        return false;
    }
    bool const offline = !CountsAsPlugged_();
    for (auto& [ipui, record] : handsetStatus_) {
        Xml::Node const handset = handsets.AppendToArray("handset");
        if (offline && !Succeeded(record.UpdateStatus("status", "offline"), IDENT, 0xCFFE042E)) {
            return false;
        }
        handset.AppendElement("ipui", ipui);
        record.AttachTo(handset, HANDSET_NAMES_);
    }

    // Held polls would pile up for as long as the adapter is away, and a daemon that starts reports
    // its handsets anyway.
    bool const held = service_->IsStarted() && !ready_;
    if (StatusScope const logOnly(nullptr); !held && SendCommandToSocket_("poll").Failed()) {
        Log(IDENT, Level::WARNING, "failed to send 'poll' RPC to ORLO");
    }
    return node.Valid();
}

ReturnT Manager::AttachActiveCallsTo(Xml::Node const& node)
{
    static constexpr CString FIELDS_[] = {"type",   "index",      "status",   "hs",          "line",
                                          "number", "start_time", "duration", "matched_name"};

    Lock const lock(mutex_);

    Xml::Node const calls = node.AppendElement("active_calls");
    if (!calls) {
        return StatusLog(IDENT, 0xCFFD0472);
    }
    if (DectState() == State::DectStateT::RUNNING &&
        rpc_.GetCalls("get_active_calls", FIELDS_, ACTIVE_CALL_LENGTH_MAX_, calls,
                      ACTIVE_CALLS_TIMEOUT_)
            .Failed()) {
        return StatusLog(IDENT, 0xCFFD0491);
    }
    return StatusLog(IDENT, 0x0FFF0494);
}

ReturnT Manager::AttachStatusTo(bool full, Xml::Node const& node)
{
    Lock const lock(mutex_);

    // Requests take turns, as there is one file and one answer. Each turn has its time limit.
    mutex_.Wait(Time::NEVER, [this] { return !statusRequested_; });

    State::DectStateT const state = DectState();
    ReturnT result;
    if (state == State::DectStateT::RUNNING) {
        statusRequested_ = true;
        result = RequestStatusFile_(full);
        statusRequested_ = false;
        mutex_.Broadcast(); // the next one gets the lock only when we have read the file
    }
    if (!result.Failed()) {
        result = State::AttachTo(node, state);
    }
    return result.Failed() ? result : StatusLog(IDENT, 0x09E408FC);
}

ReturnT Manager::RequestStatusFile_(bool full)
{
    CString const path = State::GetFilePath();
    if (path.Empty()) {
        return StatusLog(IDENT, 0xCFFD0523);
    }
    if (ReturnT const sent = Send_({"status ", full ? "full " : "", path}, 0xCFFE052C);
        sent.Failed()) {
        return sent;
    }
    state_.Set(State::CmdStateT::SENT);
    if (!mutex_.Wait(STATUS_TIMEOUT_, [this] { return state_.Get() != State::CmdStateT::SENT; })) {
        return StatusLog(IDENT, 0xCFFD0540, "timed out");
    }
    return state_.Get() == State::CmdStateT::WRITTEN ? ReturnT() : StatusLog(IDENT, 0xCFFD0546);
}

bool Manager::AttachStatsTo(Json::Document& document) const
{
    static constexpr Counter_ COUNTERS[] = {
        {"restarts", &Statistics_::restarts},
        {"fails_restarts", &Statistics_::failsRestarts},
        {"total_external_duration", &Statistics_::externalDuration},
        {"total_internal_duration", &Statistics_::internalDuration},
        {"max_duration", &Statistics_::maxDuration},
        {"max_parallel_calls", &Statistics_::maxParallelCalls},
        {"total_outgoing_calls", &Statistics_::outgoingCalls},
        {"total_incoming_calls", &Statistics_::incomingCalls},
        {"total_internal_calls", &Statistics_::internalCalls},
        {"total_forwarded_calls", &Statistics_::forwardedCalls},
        {"total_transfered_calls", &Statistics_::transferedCalls},
        {"total_dnd_calls", &Statistics_::dndCalls},
        {"total_usb_fatal_errors", &Statistics_::usbErrors},
        {"total_sip_fatal_errors", &Statistics_::sipErrors},
        {"total_init_fatal_errors", &Statistics_::initErrors},
        {"total_runtime_fatal_errors", &Statistics_::runtimeErrors},
        {"total_assert_fatal_errors", &Statistics_::assertErrors},
    };

    Lock const lock(mutex_);

    Json::Object const statistics = document.RootObject().AppendObject("statistics");
    if (!Succeeded(static_cast<bool>(statistics), IDENT, 0xCFFE055A)) {
        return false;
    }
    statistics.Append("period", SecondsSince_(createdAt_));
    statistics.Append("uptime", SecondsSince_(serviceUpAt_));
    for (auto const& [name, count] : COUNTERS) {
        statistics.Append(name, int64_t{statistics_.*count});
    }
    return document.Valid();
}

bool Manager::AttachHandsetsTo(Json::Document& document) const
{
    Lock const lock(mutex_);

    Json::Array const handsets = document.RootObject().AppendArray("handsets");
    if (!Succeeded(static_cast<bool>(handsets), IDENT, 0xCFFE044B)) {
        return false;
    }
    for (auto const& [ipui, handset] : handsetStatus_) {
        if (!Succeeded(handsets.AppendObject().Append("model", handset["model"]), IDENT,
                       0xCFFE045B)) {
            return false;
        }
    }
    return document.Valid();
}

} // namespace Orlo
