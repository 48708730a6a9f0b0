/*
 * Binds four settings of a line to schedules and switches them in the daemon as the schedules
 * start and stop. The public methods pick a row of BINDINGS_, and Bind_, GetBound_ and Unbind_ do
 * the work for any row. Binding just asks the host to synchronise; its answer is expected through
 * OnSchedule, which lets ApplySchedule_ compose and send the command. Removing a binding or a
 * schedule puts the setting back in force, as it would be without one.
 */
#include "sip/line.h"

// A setting that is bound to a schedule is in force while the schedule runs, and off otherwise.
// The daemon's file always has it in force; commands do the switching.
namespace Orlo {

// One row per setting that can be bound. The methods are shared, while the message codes differ by
// setting and by operation, so the row carries them all.
struct Sip::Binding_ {
    CString setting; // the parameter, and its word in messages
    // Says which of the line's four strings holds the schedule's name, so one loop over the rows
    // can visit them all.
    String Line::*schedule;
    CString command;
    // DND is switched off by a value, as in "set_dnd line2 0"; a forward is switched off by
    // leaving the value out, as in "set_fwd_busy line2".
    CString off;     // what follows the line's name in the command that switches it off
    CString timeout; // a parameter in seconds that follows the value, if there is one
    struct {
        uint32_t noLine, noSchedule, memory, done;
    } set;
    struct {
        uint32_t noLine, memory, done;
    } get;
    struct {
        uint32_t noLine, done;
    } unbind;
    struct {
        uint32_t failure, memory;
    } apply;
    // For OnInit, when a stored binding names a schedule that the host no longer has.
    uint32_t lostSchedule;
};

// clang-format off
constexpr Sip::Binding_ Sip::BINDINGS_[] = {
    {"dnd", &Line::dndSchedule, "set_dnd", " 0", "",
     {0x89E5015E, 0x89E5015F, 0xCFFE0953, 0x09E50109}, {0x89E50160, 0xCFFE096D, 0x0FFF0970},
     {0x89E50161, 0x09E5010A}, {0x89E50177, 0xCFFE1284}, 0x89E5016E},
    {"forward", &Line::forwardSchedule, "set_fwd_uncond", "", "",
     {0x89E50162, 0x89E50163, 0xCFFE09AB, 0x09E5010B}, {0x89E50164, 0xCFFE09C5, 0x0FFF09C8},
     {0x89E50165, 0x09E5010C}, {0x89E50178, 0xCFFE12A8}, 0x89E5016F},
    {"forward-if-busy", &Line::forwardIfBusySchedule, "set_fwd_busy", "", "",
     {0x89E50166, 0x89E50167, 0xCFFE0A04, 0x09E5010D}, {0x89E50168, 0xCFFE0A1E, 0x0FFF0A21},
     {0x89E50169, 0x09E5010E}, {0x89E50179, 0xCFFE12CC}, 0x89E50170},
    {"forward-if-timeout", &Line::forwardIfTimeoutSchedule, "set_fwd_timeout", "", "forward-timeout",
     {0x89E5016A, 0x89E5016B, 0xCFFE0A5D, 0x09E5010F}, {0x89E5016C, 0xCFFE0A77, 0x0FFF0A7A},
     {0x89E5016D, 0x09E50110}, {0x89E5017A, 0xCFFE12F1}, 0x89E50171},
};
// clang-format on

namespace {

// Row numbers of BINDINGS_, so both must keep the same order.
enum { DND_, FORWARD_, FORWARD_IF_BUSY_, FORWARD_IF_TIMEOUT_ };

// A run over the bindings goes on past a failure, which has said what it is, and answers the first.
void KeepFirstFailure_(ReturnT& kept, ReturnT const& result)
{
    // A default ReturnT does not count as failed, so kept may start out as one.
    if (!kept.Failed() && result.Failed()) {
        kept = result;
    }
}

} // namespace

ReturnT Sip::SetDndSchedule(CString const& id, CString const& schedule)
{
    return Bind_(BINDINGS_[DND_], id, schedule);
}

ReturnT Sip::GetDndSchedule(CString const& id, String& schedule) const
{
    return GetBound_(BINDINGS_[DND_], id, schedule);
}

ReturnT Sip::DelDndSchedule(CString const& id)
{
    return Unbind_(BINDINGS_[DND_], id);
}

ReturnT Sip::SetForwardSchedule(CString const& id, CString const& schedule)
{
    return Bind_(BINDINGS_[FORWARD_], id, schedule);
}

ReturnT Sip::GetForwardSchedule(CString const& id, String& schedule) const
{
    return GetBound_(BINDINGS_[FORWARD_], id, schedule);
}

ReturnT Sip::DelForwardSchedule(CString const& id)
{
    return Unbind_(BINDINGS_[FORWARD_], id);
}

ReturnT Sip::SetForwardIfBusySchedule(CString const& id, CString const& schedule)
{
    return Bind_(BINDINGS_[FORWARD_IF_BUSY_], id, schedule);
}

ReturnT Sip::GetForwardIfBusySchedule(CString const& id, String& schedule) const
{
    return GetBound_(BINDINGS_[FORWARD_IF_BUSY_], id, schedule);
}

ReturnT Sip::DelForwardIfBusySchedule(CString const& id)
{
    return Unbind_(BINDINGS_[FORWARD_IF_BUSY_], id);
}

ReturnT Sip::SetForwardIfTimeoutSchedule(CString const& id, CString const& schedule)
{
    return Bind_(BINDINGS_[FORWARD_IF_TIMEOUT_], id, schedule);
}

ReturnT Sip::GetForwardIfTimeoutSchedule(CString const& id, String& schedule) const
{
    return GetBound_(BINDINGS_[FORWARD_IF_TIMEOUT_], id, schedule);
}

ReturnT Sip::DelForwardIfTimeoutSchedule(CString const& id)
{
    return Unbind_(BINDINGS_[FORWARD_IF_TIMEOUT_], id);
}

// Nothing is sent here: the host answers the synchronisation with the schedule's state.
ReturnT Sip::Bind_(Binding_ const& binding, CString const& id, CString const& schedule)
{
    Lock const lock(mutex_);

    Line* const line = Find_(lines_, id);
    if (line == nullptr) {
        return LineNotFound_(binding.set.noLine, id);
    }
    // Asked before the name is stored, so an unknown schedule leaves the earlier binding as it
    // was.
    if (!schedules_.SynSchedule(schedule)) {
        return StatusLog(IDENT, binding.set.noSchedule, "no such schedule: %1", schedule);
    }
    if (!(line->*binding.schedule).Assign(schedule)) {
        return StatusLog(IDENT, binding.set.memory);
    }
    return StatusLog(IDENT, binding.set.done, "SIP line \"%1\" set schedule \"%2\" for %3", id,
                     schedule, binding.setting);
}

ReturnT Sip::GetBound_(Binding_ const& binding, CString const& id, String& schedule) const
{
    Lock const lock(mutex_);

    Line const* const line = Find_(lines_, id);
    if (line == nullptr) {
        return LineNotFound_(binding.get.noLine, id);
    }
    // A setting that is not bound gives an empty name and still a success.
    return StatusLog(IDENT, schedule.Assign(line->*binding.schedule) ? binding.get.done
                                                                     : binding.get.memory);
}

ReturnT Sip::Unbind_(Binding_ const& binding, CString const& id)
{
    Lock const lock(mutex_);

    Line* const line = Find_(lines_, id);
    if (line == nullptr) {
        return LineNotFound_(binding.unbind.noLine, id);
    }
    (line->*binding.schedule).Clear();
    // Without a schedule the setting is in force for good. If DND is stored as 1 and its schedule
    // was not running, this sends "set_dnd line2 1". The binding is already gone from the store if
    // the command fails.
    if (ReturnT const applied = ApplySchedule_(binding, *line, ParamStateT_::IN_FORCE);
        applied.Failed()) {
        return applied;
    }
    return StatusLog(IDENT, binding.unbind.done, "SIP line \"%1\" delete schedule for %2", id,
                     binding.setting);
}

ReturnT Sip::ApplySchedule_(Binding_ const& binding, Line const& line, ParamStateT_ state) const
{
    bool const timed = !binding.timeout.Empty();
    CString const value = line.params.Stored(binding.setting);
    CString const seconds = line.params.Stored(binding.timeout);
    // There is nothing to switch without a daemon, a stored value or, where one is needed, a
    // stored timeout. That is no failure: the empty result counts as success.
    if (!ready_ || value.Empty() || (timed && seconds.Empty())) {
        return {};
    }

    size_t position = 0;
    // The daemon names a line by its position in lines_, counted from 0. The search compares
    // addresses and has no end test, so line must be an element of lines_ and not a copy.
    while (&lines_[position] != &line) {
        ++position;
    }
    bool const inForce = state == ParamStateT_::IN_FORCE;
    String command;
    // For the line at position 2, with forward-if-timeout 200 and forward-timeout 20, this gives
    // "set_fwd_timeout line2 200 20000", and "set_fwd_timeout line2" to switch it off. The
    // daemon's unit is a thousandth of the stored one, and adding the zeros as text needs no
    // arithmetic that could overflow.
    if (!command.Concat(binding.command, " line", position, inForce ? " " : binding.off) ||
        (inForce && !command.Append(value)) ||
        (inForce && timed && !command.Append(" ", seconds, "000"))) {
        return StatusLog(IDENT, binding.apply.memory);
    }

    // The value is free text inside a command, so it is checked first. Where the seconds follow,
    // it must pass as a BARE argument; otherwise it is the LAST one. The command for switching off
    // does not contain it and needs no check.
    bool const safe =
        !inForce || Rpc::IsSafeArgument(value, timed ? Rpc::ArgumentT::BARE : Rpc::ArgumentT::LAST);
    // A value that is refused is never sent, and is reported just like a command that failed.
    if (!safe || Tell_(command).Failed()) {
        return StatusLog(IDENT, binding.apply.failure, "failed to set %2 for line %1 on schedule",
                         line.id, binding.setting);
    }
    return {};
}

// A schedule that is gone leaves the others to be synchronised all the same.
ReturnT Sip::OnInit() const
{
    Lock const lock(mutex_);

    ReturnT failure;
    for (Line const& line : lines_) {
        for (Binding_ const& binding : BINDINGS_) {
            String const& schedule = line.*binding.schedule;
            // Settings that are not bound have an empty name and are passed over. For the rest,
            // the host is asked for the schedule's present state, as Bind_ does.
            if (!schedule.Empty() && !schedules_.SynSchedule(schedule)) {
                KeepFirstFailure_(failure, StatusLog(IDENT, binding.lostSchedule,
                                                     "no such %3 schedule for line %1: %2", line.id,
                                                     schedule, binding.setting));
            }
        }
    }
    return failure.Failed() ? failure : StatusLog(IDENT, 0x0FFF0B58);
}

ReturnT Sip::OnSchedule(CString const& schedule, bool started)
{
    constexpr uint32_t SWITCHED = 0x09E50118;

    Lock const lock(mutex_);

    bool used = false;
    ReturnT failure;
    for (Line const& line : lines_) {
        for (Binding_ const& binding : BINDINGS_) {
            // An empty name would otherwise match the settings that are not bound.
            if (schedule.Empty() || line.*binding.schedule != schedule) {
                continue;
            }
            // Set before the command is tried, so "used" means bound, not switched successfully.
            used = true;
            // One schedule may drive several settings and lines; the others are still switched
            // after a failure.
            KeepFirstFailure_(failure,
                              ApplySchedule_(binding, line,
                                             started ? ParamStateT_::IN_FORCE : ParamStateT_::OFF));
        }
    }
    if (failure.Failed()) {
        return failure;
    }
    if (!used) {
        // The same code as below but without a log entry, which would otherwise be written for
        // each unrelated schedule.
        return ReturnT(SWITCHED); // most of a router's schedules have nothing to do with phones
    }
    return StatusLog(IDENT, SWITCHED, "%1 SIP schedule \"%2\"", started ? "start" : "stop",
                     schedule);
}

ReturnT Sip::DelSchedule(CString const& schedule)
{
    Lock const lock(mutex_);

    bool failed = false;
    for (Line& line : lines_) {
        for (Binding_ const& binding : BINDINGS_) {
            // The empty name is ruled out as in OnSchedule; here it would put settings in force
            // that nobody had bound.
            if (!schedule.Empty() && line.*binding.schedule == schedule) {
                (line.*binding.schedule).Clear();
                // The binding is cleared first and stays cleared if the command fails. The |= lets
                // the loop go on to the remaining ones.
                failed |= ApplySchedule_(binding, line, ParamStateT_::IN_FORCE).Failed();
            }
        }
    }
    // The store is right by now, but the daemon may still have a setting switched off. A restart
    // mends that, because the daemon's file has the settings in force. A schedule that nothing was
    // bound to ends in the success below.
    if (failed) {
        return StatusLog(IDENT, RESTART_NEEDED.Code(),
                         "delete SIP schedule \"%1\", ORLO should be restarted", schedule);
    }
    return StatusLog(IDENT, 0x09E50119, "delete SIP schedule \"%1\"", schedule);
}

} // namespace Orlo
