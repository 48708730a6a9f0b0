#include "host/system/schedule.h"

#include "host/event/events.h"

namespace Core::Schedule {
namespace {

using ActionT = Event::Schedule::ActionT;

constexpr CString IDENT_ = "Core::Schedule::Manager";

// Called under the manager's lock, so that the last event tells the present state.
bool Raise_(CString const& name, ActionT action)
{
    auto event = New<Event::Schedule>();
    if (event == nullptr || !event->name.Assign(name)) {
        return false;
    }
    event->action = action;
    Event::Raise(std::move(event));
    return true;
}

ActionT ActionOf_(bool started)
{
    return started ? ActionT::STARTED : ActionT::STOPPED;
}

ReturnT NotFound_(CString const& name)
{
    return StatusLog(IDENT_, 0x80510001, "schedule \"%1\" not found", name);
}

} // namespace

bool Manager::GetScheduleNames(StringVector& names) const
{
    std::lock_guard const lock(mutex_);

    names.Clear();
    for (auto const& schedule : started_) {
        if (!names.Append(schedule.key)) {
            return false;
        }
    }
    return true;
}

bool Manager::SynSchedule(CString const& name) const
{
    std::lock_guard const lock(mutex_);

    bool const* const started = started_.Find(name);
    if (started != nullptr && !Raise_(name, ActionOf_(*started))) {
        Log(IDENT_, 0xCFFE0040);
        return false;
    }
    return started != nullptr;
}

ReturnT Manager::Add(CString const& name)
{
    std::lock_guard const lock(mutex_);

    if (name.Empty() || name.HasControl()) {
        return StatusLog(IDENT_, 0x80510002, "invalid schedule name");
    }
    if (started_.Has(name)) {
        return {};
    }
    if (started_.Insert(name, false) == nullptr || !Raise_(name, ActionT::STOPPED)) {
        started_.Remove(name);
        return StatusLog(IDENT_, 0xCFFE0041);
    }
    return StatusLog(IDENT_, 0x00510003, "created schedule \"%1\"", name);
}

ReturnT Manager::Remove(CString const& name)
{
    std::lock_guard const lock(mutex_);

    if (!started_.Has(name)) {
        return NotFound_(name);
    }
    if (!Raise_(name, ActionT::DELETED)) {
        return StatusLog(IDENT_, 0xCFFE0042);
    }
    started_.Remove(name);
    return StatusLog(IDENT_, 0x00510004, "removed schedule \"%1\"", name);
}

ReturnT Manager::Switch(CString const& name, bool started)
{
    std::lock_guard const lock(mutex_);

    bool* const state = started_.Find(name);
    if (state == nullptr) {
        return NotFound_(name);
    }
    if (!Raise_(name, ActionOf_(started))) {
        return StatusLog(IDENT_, 0xCFFE0043);
    }
    *state = started;
    return StatusLog(IDENT_, 0x00510005, "%1 schedule \"%2\"", started ? "started" : "stopped",
                     name);
}

} // namespace Core::Schedule
