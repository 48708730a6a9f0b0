#pragma once

#include "host/log/status.h"
#include "host/system/singleton.h"
#include "host/values/string_vector.h"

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
    // TO BE FILLED IN BY THE IMPLEMENTATION
};

} // namespace Core::Schedule
