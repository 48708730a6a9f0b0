#pragma once

#include "host/time/time.h"

namespace Time {

// What takes the place of the system's clocks. After it has jumped, or begun to run, its owner
// calls Monitor::NotifyAll, so that every waiting thread looks at it again.
class Clock {
public:
    virtual Span Monotonic() const = 0;
    virtual int64_t Posix() const = 0;
    virtual bool IsRunning() const = 0; // whether time passes by itself

protected:
    ~Clock() = default;
};

// Null stands for the system's. Once this returns, nobody is reading the previous clock.
void SetClock(Clock const* clock);

// How long a system call may block for `deadline`, as poll takes it: in milliseconds, -1 for ever.
int PollTimeout(Span deadline);

} // namespace Time
