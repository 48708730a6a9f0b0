/*
 * Turns feedback from the ORLO daemon into changes of the manager's state. OnFeedback hands each
 * message to Dispatch with a table of routes, and the handler found there updates the handset
 * records, registration state, statistics or service state and answers HANDLED or FAULT. Order
 * matters around start-up: handset reports that come before the init event fill handsetStatus_,
 * and OnEventInit_ then marks the manager ready, releases what was held back and compares those
 * records with the stored settings through InitDect_. Handset reports, call ends and USB errors
 * are split into helpers that share the same members.
 */
#include "core/dispatch.h"
#include "host/values/integer.h"
#include "manager/settings.h"

#include <algorithm>

namespace Orlo {
namespace {

// The row of a table whose `name` is the given one, or null.
template <class Row, size_t COUNT>
Row const* FindRow_(Row const (&rows)[COUNT], CString const& name)
{
    // COUNT is deduced from the array, so a table can grow without a second place to update. The
    // scan stops at the first match, which makes the earlier of two rows with one name win.
    Row const* const row =
        std::find_if(rows, rows + COUNT, [&name](Row const& each) { return each.name == name; });
    // find_if answers with the end pointer when nothing matches. It is turned into null here,
    // because callers test for null before they dereference.
    return row != rows + COUNT ? row : nullptr;
}

// Logging and answering FAULT are one expression, so a handler can leave with a single return. The
// value fills %1 of the warning.
unsigned Fault_(char const* warning, CString const& value)
{
    Log(Manager::IDENT, Level::WARNING, warning, value);
    return FeedbackListener::FAULT;
}

unsigned Fault_(uint32_t code)
{
    Log(Manager::IDENT, code);
    return FeedbackListener::FAULT;
}

// The name comes back to the daemon between double quotes.
bool IsUnfitForName_(char character)
{
    return character == '"' || IsControl(character);
}

} // namespace

unsigned Manager::OnFeedback(Feedback const& feedback)
{
    // A new kind of feedback needs a row here as well as a handler. All handlers share one
    // signature, since their member pointers sit in the same column.
    static constexpr Route<Manager> ROUTES[] = {
        {"event", "system", "dect_registration", &Manager::OnEventDectRegistration_},
        {"event", "system", "init", &Manager::OnEventInit_},
        {"event", "system", "paging", &Manager::OnEventPaging_},
        {"event", "system", "status", &Manager::OnEventStatus_},
        {"event", "system", "call", &Manager::OnEventCall_},
        {"event", "system", "reboot", &Manager::OnEventReboot_},
        {"event", "system", "fwu", &Manager::OnEventFwu_},
        {"status", "system", "runtime", &Manager::OnStatusRuntime_},
        {"status", "system", "hs", &Manager::OnStatusHs_},
        {"error", "severity", "medium", nullptr}, // these two are the line store's
        {"error", "severity", "high", nullptr},
        {"error", "severity", "fatal", &Manager::OnErrorFatal_},
        {"error", "", "", &Manager::OnError_},
    };
    return Dispatch(*this, ROUTES, feedback);
}

unsigned Manager::OnEventDectRegistration_(Feedback const& feedback)
{
    static constexpr struct {
        CString name;
        Level level;
        char const* text;
    } REASONS[] = {
        {"success", Level::INFORMATION, "handset registered"},
        {"command", Level::INFORMATION, "handset registration interrupted"},
        {"timeout", Level::INFORMATION, "handset registration timeout"},
        {"failure", Level::WARNING, "handset registration failed"},
    };

    // The time noted here does more than measure: OnHandsetReported_ takes a registrationStart_
    // other than NEVER as proof that the daemon is past listing its old handsets. std::max leaves
    // a state that ranks above ACTIVE as it is, so the daemon's echo does not downgrade it.
    if (feedback["status"] == "started") {
        registration_ = std::max(registration_, RegistrationT_::ACTIVE);
        registrationStart_ = Time::Monotonic();
        return HANDLED;
    }
    // Whatever status is not "started" ends the registration. The reason only selects the log
    // line, and an unknown one is passed over without a fault.
    EndRegistration_();
    if (auto const* const reason = FindRow_(REASONS, feedback["reason"])) {
        Log(IDENT, reason->level, reason->text);
    }
    return HANDLED;
}

// "stopped" is the end of the daemon's start-up. From one that is gone since, as any is during an
// update, it would send the held commands to nobody. A daemon ends its start-up once: a repeat
// would push everything again, and call ready a daemon that an apply is about to end.
unsigned Manager::OnEventInit_(Feedback const& feedback)
{
    if (feedback["status"] != "stopped" || started_ || stopped_ || firmwareUpdate_) {
        return HANDLED;
    }
    // Set before the replug check, so that a repeated "stopped" is ignored on that path too, where
    // the manager is not made ready.
    started_ = true;
    if (replugged_) {
        Apply_(); // its serial and its handsets may be those of the adapter before
        return HANDLED;
    }
    firmwareUpdateWaitsInternet_ = false;
    if (!callHistoryNode_.SystemName().Empty()) {
        HandCallHistoryDirectory_().Ignore(); // it learns the directory once it is ready
    }
    // Readiness has to come before InitDect_ further down: PushToHandsets_ reports success without
    // sending anything while ready_ is false, and the handsets would miss their names and flags.
    SetReady_(true);
    rpc_.PushQueuedCommands();
    OpenHeldRegistration_();
    if (basePinOutdated_) {
        ApplyBasePin_().Ignore();
    }
    // From here on a failure ends the handler with FAULT and skips the remaining steps, whereas
    // the results of the steps above are ignored.
    if (!wanAddress_.Empty() && SendRegisterCommandToSocket_().Failed()) {
        return FAULT;
    }

    // Without a runtime status the serial is nil. IsSerialKnown_ turns down an empty serial, so
    // the adapter's handsets and settings are then left as they are.
    CString const serial = runtimeStatus_ ? (*runtimeStatus_)["tel_serial"] : CString::Nil();
    if ((dongleType_ == DongleTypeT::DECT && !InitDect_(serial)) ||
        (dongleType_ == DongleTypeT::FXS && !InitFxs_(serial))) {
        return FAULT;
    }
    return sip_.OnInit().Failed() ? FAULT : HANDLED;
}

unsigned Manager::OnEventPaging_(Feedback const& feedback)
{
    // The target is cleared on "stopped" and set on "started"; another status changes nothing.
    if (feedback["status"] == "stopped") {
        pagingTarget_.Clear();
    }
    if (feedback["status"] != "started") {
        return HANDLED;
    }

    StringVector identifiers;
    String target;
    // An empty destination becomes "*". Otherwise the daemon's identifiers are translated into
    // IPUIs joined by commas: if "hs1" and "hs3" belong to the handsets A and B, the target is
    // "A,B". Identifiers without a record add nothing.
    if (!feedback["dest"].Split(0, identifiers) ||
        (feedback["dest"].Empty() && !target.Assign("*"))) {
        return Fault_(0xCFFE1640);
    }
    for (String const& identifier : identifiers) {
        for (auto const& [ipui, handset] : handsetStatus_) {
            if (handset["identifier"] == identifier &&
                !target.Append(target.Empty() ? "" : ",", ipui)) {
                return Fault_(0xCFFE1650);
            }
        }
    }
    // The target is built in a local string and moved at the end, so running out of memory halfway
    // leaves the previous target in place.
    pagingTarget_ = std::move(target);
    return HANDLED;
}

unsigned Manager::OnEventStatus_(Feedback const& feedback)
{
    bool const written = feedback["status"] == "success";
    // The state is set before the broadcast below, so that a thread woken by it finds the outcome.
    // Anything but "success" counts as FAILED, and the waiters are woken in both cases.
    state_.Set(written ? State::CmdStateT::WRITTEN : State::CmdStateT::FAILED);
    if (debug_) {
        Log(IDENT, written ? Level::INFORMATION : Level::WARNING,
            written ? "type \"%1\", filename \"%2\", status \"%3\", system \"%4\""
                    : "ORLO write status error, type \"%1\", filename \"%2\", status \"%3\", "
                      "system \"%4\", errno \"%5\"",
            feedback["type"], feedback["filename"], feedback["status"], feedback["system"],
            feedback["error"]);
    }
    mutex_.Broadcast();
    return HANDLED;
}

unsigned Manager::OnEventCall_(Feedback const& feedback)
{
    static constexpr Counter_ ACTIONS[] = {
        {"forward", &Statistics_::forwardedCalls},
        {"transfer", &Statistics_::transferedCalls},
        {"dnd", &Statistics_::dndCalls},
    };

    if (feedback["status"] == "finished") {
        return OnCallFinished_(feedback);
    }
    if (feedback["status"] != "action") {
        return Fault_("unknown ORLO call event status: \"%1\"", feedback["status"]);
    }
    Counter_ const* const action = FindRow_(ACTIONS, feedback["action"]);
    if (action == nullptr) {
        return Fault_("unknown ORLO call action: \"%1\"", feedback["action"]);
    }
    // The arrow binds tighter than the member pointer operator, so this increments the member of
    // statistics_ that the row points to.
    ++(statistics_.*action->count);
    return HANDLED;
}

// Takes the totals of one finished call. Each value is parsed just before it is used, so a bad
// duration leaves all statistics untouched, while a bad number of parallel calls comes after the
// longest duration has been updated.
unsigned Manager::OnCallFinished_(Feedback const& feedback)
{
    static constexpr Counter_ TYPES[] = {
        {"outgoing", &Statistics_::outgoingCalls},
        {"incoming", &Statistics_::incomingCalls},
        {"internal", &Statistics_::internalCalls},
    };

    uint32_t duration = 0;
    if (!Integer::Parse(feedback["duration"], duration)) {
        return Fault_("failed to parse ORLO call event duration: \"%1\"", feedback["duration"]);
    }
    statistics_.maxDuration = std::max(statistics_.maxDuration, duration);

    uint32_t parallel = 0;
    if (!Integer::Parse(feedback["num_par_calls"], parallel)) {
        return Fault_("failed to parse ORLO call event parallel calls: \"%1\"",
                      feedback["num_par_calls"]);
    }
    statistics_.maxParallelCalls = std::max(statistics_.maxParallelCalls, parallel);

    Counter_ const* const type = FindRow_(TYPES, feedback["type"]);
    if (type == nullptr) {
        return Fault_("unknown ORLO call event type: \"%1\"", feedback["type"]);
    }
    // Outgoing and incoming calls share one sum. An incoming call with a duration of 30 adds one
    // to incomingCalls and 30 to externalDuration; an internal one adds its 30 to
    // internalDuration.
    ++(statistics_.*type->count);
    (type->name == "internal" ? statistics_.internalDuration : statistics_.externalDuration) +=
        duration;
    return HANDLED;
}

unsigned Manager::OnEventReboot_(Feedback const& feedback)
{
    if (feedback["status"] == "required") {
        Log(IDENT, Level::INFORMATION, "ORLO need to restart");
        Apply_();
    }
    return HANDLED;
}

unsigned Manager::OnEventFwu_(Feedback const& feedback)
{
    // Of interest only with a DECT adapter; for other adapter types the end of the update is
    // acknowledged and nothing else happens.
    if (feedback["status"] == "stopped" && dongleType_ == DongleTypeT::DECT) {
        ConfigureIfAdapterIsFree_();
    }
    return HANDLED;
}

unsigned Manager::OnStatusRuntime_(Feedback const& feedback)
{
    // emplace starts from an empty status, so no field of the previous report survives. If filling
    // it fails it is dropped entirely, and OnEventInit_ sees no runtime status instead of a
    // partial one.
    if (!runtimeStatus_.emplace(ORLO_VERSION_NAMES_).SetStatus(feedback)) {
        runtimeStatus_.reset();
        return Fault_(0xCFFE1770);
    }
    return HANDLED;
}

unsigned Manager::OnStatusHs_(Feedback const& feedback)
{
    CString const ipui = feedback["ipui"];
    unsigned result = HANDLED;

    // "new" creates or replaces a record and "deleted" removes one. Any other change updates the
    // status field alone, and is ignored if the handset is unknown or the status is empty.
    if (feedback["change"] == "new") {
        result = OnHandsetReported_(feedback);
    } else if (feedback["change"] == "deleted") {
        if (handsetStatus_.Remove(ipui)) {
            Log(IDENT, 0x09E4057B, "handset id \"%1\" removed", feedback["id"]);
        } else {
            Log(IDENT, 0x89E40065, "handset id \"%1\" not found", feedback["id"]);
            result = FAULT;
        }
    } else if (Status* const handset = handsetStatus_.Find(ipui);
               handset != nullptr && !feedback["status"].Empty() &&
               !handset->UpdateStatus("status", feedback["status"])) {
        result = Fault_(0xCFFE1808);
    }

    // Published on failure too, since a handset that could not be recorded may still have changed
    // the number of records.
    Publish_(DECT_HANDSETS_KEY_, handsetStatus_.Size(), 0xCFFD1814);
    return result;
}

unsigned Manager::OnHandsetReported_(Feedback const& feedback)
{
    CString const ipui = feedback["ipui"];

    // A starting daemon lists the handsets it has, which says nothing of a registration that waits
    // for it. One that has opened a registration is past that, even if a restart is pending.
    bool const registered = ready_ || registrationStart_ != Time::NEVER;
    // Read before EndRegistration_, because it depends on the state of the very registration which
    // that call ends.
    bool const byButton = registered && registration_ == RegistrationT_::BY_BUTTON;
    if (registered) {
        EndRegistration_();
    }

    uint32_t id = 0;
    if (!Integer::Parse(feedback["id"], id) || id < 1 || id > HANDSETS_MAX_ ||
        !IsValidIpui_(ipui)) {
        // Tells InitDect_ that the list of records is incomplete. A handset missing from it is
        // then not taken for one that the adapter has lost, and its settings survive.
        handsetLost_ = true;
        return Fault_(0xCFFD1795);
    }

    // A record that has outlived its daemon may still claim the slot, and commands meant for it
    // would hit this handset.
    handsetStatus_.RemoveIf([&](auto const& other) {
        uint32_t index = 0;
        // If A holds index 3 and B is reported with id 3, A's record goes. The same IPUI is
        // spared, as RecordHandset_ updates that record and may need its old status.
        return other.key != ipui && Integer::Parse(other.value["index"], index) && index == id;
    });
    if (!RecordHandset_(feedback, id, registered)) {
        handsetLost_ = true;
        // RecordHandset_ may have inserted an empty record before it failed, so it is removed
        // here.
        handsetStatus_.Remove(ipui);
        return Fault_(0xCFFE17C0);
    }
    Log(IDENT, 0x09E4057A, "handset id \"%1\" registered", feedback["id"]);

    // Whoever uses the button has no command line at hand, and wants a phone that rings.
    if (byButton && handsetInfos_.Has(ipui) && FitsMasks_(ipui)) {
        sip_.AddMaskItem(ipui).Ignore();
    }
    return HANDLED;
}

// Every line's masks would name it.
bool Manager::FitsMasks_(CString const& ipui) const
{
    StringVector ids;
    if (!GetSipIds(ids)) {
        return false;
    }
    for (String const& id : ids) {
        for (CString const mask : {"orlo sip incoming-mask", "orlo sip outgoing-mask"}) {
            if (!IsSavable(mask, {{"id", id}, {"ipui", ipui}})) {
                return false;
            }
        }
    }
    return true;
}

// Brings the report together with the user's settings: finds or creates the settings entry, gives
// it the reported name if it has none, then builds the status record. False means out of memory or
// a field that could not be set, and the caller then removes the record.
bool Manager::RecordHandset_(Feedback const& feedback, uint32_t id, bool registered)
{
    CString const ipui = feedback["ipui"];

    String name;
    if (!name.Assign(feedback["name"])) {
        return false;
    }
    // Each unfit character becomes one space, so the length stays the same: Bob "B" turns into
    // Bob, two spaces, B and one more space.
    name.ReplaceIf(IsUnfitForName_, ' ');

    // One that a starting daemon reports and the user does not know is about to be deleted.
    HandsetInfo* info = handsetInfos_.Find(ipui);
    if (info == nullptr && registered && IsSavable("orlo dect handset", {{"ipui", ipui}})) {
        info = handsetInfos_.Insert(ipui);
        if (info == nullptr) {
            return false;
        }
    }
    // A name the user has chosen wins over the reported one. A reported name that does not fit or
    // could not be saved is skipped without failing the report.
    if (info != nullptr && !info->HasName() && HandsetInfo::FitsAsName(name) &&
        IsSavable("orlo dect handset name", {{"ipui", ipui}, {"name", name}}) &&
        !info->SetName(name)) {
        return false;
    }

    Status* handset = handsetStatus_.Find(ipui);
    if (handset == nullptr) {
        handset = handsetStatus_.Insert(ipui, StringTable(HANDSET_NAMES_));
    }
    // The record is prepared aside and moved over the old one only when complete. The identifier
    // comes from the slot, so id 3 gives "hs3", the name under which commands and paging events
    // refer to the handset.
    Status fresh(HANDSET_NAMES_);
    String identifier;
    if (handset == nullptr || !fresh.SetStatus(feedback) || !identifier.Concat("hs", id) ||
        !fresh.UpdateStatus("index", id) || !fresh.UpdateStatus("identifier", identifier) ||
        !fresh.UpdateStatus("name", info != nullptr && info->HasName() ? info->GetNameOrNil()
                                                                       : name.View())) {
        return false;
    }
    // A report of "unknown" does not erase a status learned earlier, so the old value is carried
    // over before the record is replaced.
    CString const known = (*handset)["status"];
    if (feedback["status"] == "unknown" && !known.Empty() && !fresh.UpdateStatus("status", known)) {
        return false;
    }
    *handset = std::move(fresh);
    return true;
}

unsigned Manager::OnErrorFatal_(Feedback const& feedback)
{
    static constexpr Counter_ SYSTEMS[] = {
        {"sip", &Statistics_::sipErrors},
        {"init", &Statistics_::initErrors},
        {"runtime", &Statistics_::runtimeErrors},
        {"assert", &Statistics_::assertErrors},
    };

    // Stored before the system is examined, so the last code and description are kept for unknown
    // systems too. Failing to store them is logged and does not stop the counting.
    if (!lastFatalCode_.Assign(feedback["code"]) ||
        !lastFatalDescription_.Assign(feedback["description"])) {
        Log(IDENT, 0xCFFE1830);
    }

    // Handled apart from the table because a USB error can also take the service down, not just
    // raise a counter.
    if (feedback["system"] == "usb") {
        return OnUsbError_(feedback);
    }

    Counter_ const* const system = FindRow_(SYSTEMS, feedback["system"]);
    if (system == nullptr) {
        return Fault_("unknown system in ORLO fatal error: \"%1\"", feedback["system"]);
    }
    ++(statistics_.*system->count);
    return HANDLED;
}

// With an FXS adapter and fxsUsbErrors_ at 0, the first error raises it to 1 and is let pass; the
// second makes it 2 and is counted. A "claim_interface" error returns before the increment, so it
// does not use up that one chance.
unsigned Manager::OnUsbError_(Feedback const& feedback)
{
    // A busy device is worth another try, and so is an FXS adapter that has only just come up.
    if (feedback["description"] == "claim_interface" ||
        (dongleType_ == DongleTypeT::FXS && ++fxsUsbErrors_ == 1)) {
        return HANDLED;
    }
    ++statistics_.usbErrors;

    // The error must not keep down a successor, nor an adapter that was plugged since: nothing
    // would bring the service back.
    if (!stopped_) {
        // Set only if there is a daemon at this moment. While it is set, OnEventInit_ ignores the
        // end of a start-up, and further USB errors are merely counted.
        stopped_ = HasDaemon_();
        service_->SetNonconfigured();
        if (replugged_) {
            ConfigureIfAdapterIsFree_();
        }
    }
    return FAULT;
}

unsigned Manager::OnError_(Feedback const& feedback)
{
    if (debug_) {
        Log(IDENT, Level::WARNING,
            "DECT error, severity \"%1\", system \"%2\", code \"%3\", description \"%4\"",
            feedback["severity"], feedback["system"], feedback["code"], feedback["description"]);
    }
    return HANDLED;
}

} // namespace Orlo
