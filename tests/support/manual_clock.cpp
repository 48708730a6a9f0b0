#include "support/manual_clock.h"

#include "host/thread/monitor.h"
#include "support/eventually.h"

using std::chrono::floor;
using std::chrono::steady_clock;

ManualClock::ManualClock()
{
    Time::SetClock(this);
    Monitor().NotifyAll();
}

ManualClock::~ManualClock()
{
    Time::SetClock(nullptr);
    Monitor().NotifyAll();
}

void ManualClock::Advance(Time::Span span)
{
    // Inside the monitor, so that nobody is still taken for asleep once the time has moved.
    Monitor const monitor;
    std::lock_guard const lock(mutex_);
    advanced_ += span;
    monitor.NotifyAll();
}

bool ManualClock::WaitForSleeper(Time::Span left) const
{
    return Eventually([left] {
        Monitor const monitor;
        if (monitor.HasSleeper(Time::After(left))) {
            return true;
        }
        // A queue is not woken when its work is put off, and may be asleep for the earlier time.
        monitor.NotifyAll();
        return false;
    });
}

void ManualClock::Release()
{
    Monitor const monitor;
    std::lock_guard const lock(mutex_);
    releasedAt_ = releasedAt_.value_or(steady_clock::now());
    monitor.NotifyAll();
}

Time::Span ManualClock::Monotonic() const
{
    std::lock_guard const lock(mutex_);
    Time::Span const passed =
        releasedAt_ ? floor<Time::Span>(steady_clock::now() - *releasedAt_) : 0ms;
    return start_ + advanced_ + passed;
}

int64_t ManualClock::Posix() const
{
    return START_POSIX + floor<std::chrono::seconds>(Monotonic() - start_).count();
}

bool ManualClock::IsRunning() const
{
    std::lock_guard const lock(mutex_);
    return releasedAt_.has_value();
}
