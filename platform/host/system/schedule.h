#pragma once

#include "host/log/status.h"
#include "host/system/singleton.h"
#include "host/values/pointer_map.h"
#include "host/values/string_vector.h"

#include <mutex>

namespace Core::Schedule {

// Named schedules, each started or stopped. Every operation may be called under any lock.
class Manager : public Singleton<Manager> {
public:
    [[nodiscard]] bool GetScheduleNames(StringVector& names) const;

    // Raises Event::Schedule with the schedule's present state. False for an unknown name.
    [[nodiscard]] bool SynSchedule(CString const& name) const;

    // For whoever plays the router. They report in their own words and raise Event::Schedule.
    ReturnT Add(CString const& name); // stopped at first; fine when it exists
    ReturnT Remove(CString const& name);
    ReturnT Switch(CString const& name, bool started);

private:
    mutable std::mutex mutex_;
    AutoPMap<bool> started_; // guarded by mutex_
};

} // namespace Core::Schedule
