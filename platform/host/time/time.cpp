#include "host/time/time.h"

#include "host/thread/wait.h"
#include "host/time/clock.h"
#include "host/values/integer.h"
#include "host/values/string_vector.h"

#include <algorithm>
#include <climits>
#include <mutex>

namespace Time {
namespace {

namespace Chrono = std::chrono;

class SystemClock final : public Clock {
public:
    Span Monotonic() const override
    {
        return Chrono::floor<Span>(Chrono::steady_clock::now().time_since_epoch()) + 1ms;
    }

    int64_t Posix() const override
    {
        auto const now = Chrono::system_clock::now();
        return Chrono::floor<Chrono::seconds>(now.time_since_epoch()).count();
    }

    bool IsRunning() const override { return true; }
};

constexpr SystemClock SYSTEM_CLOCK_;
constexpr CString MONTHS_[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::mutex lock_;
Clock const* clock_ = &SYSTEM_CLOCK_; // guarded by lock_

CString TakeField_(CString& text, char separator)
{
    CString const field = text.Before(separator);
    text = text.After(separator);
    return field;
}

bool ParseUpTo_(CString const& text, uint32_t highest, uint32_t& value)
{
    return Integer::Parse(text, value) && value <= highest;
}

} // namespace

void SetClock(Clock const* clock)
{
    std::lock_guard const lock(lock_);
    clock_ = clock != nullptr ? clock : &SYSTEM_CLOCK_;
}

int PollTimeout(Span deadline)
{
    std::lock_guard const lock(lock_);

    Span const now = clock_->Monotonic();
    if (deadline <= now) {
        return 0;
    }
    if (deadline == NEVER || !clock_->IsRunning()) {
        return -1;
    }
    return static_cast<int>(std::min(deadline - now, Span(INT_MAX)).count());
}

Span Monotonic()
{
    std::lock_guard const lock(lock_);
    return clock_->Monotonic();
}

Span MillisecondsTo(Span moment)
{
    Span const now = Monotonic();
    return moment > now ? moment - now : 0ms;
}

Span After(Span delay)
{
    Span const now = Monotonic();
    return delay < NEVER - now ? now + delay : NEVER;
}

bool Sleep(Span delay)
{
    return WaitFor({}, After(delay)) != Waited::INTERRUPTED;
}

Stamp Stamp::Now()
{
    std::lock_guard const lock(lock_);

    Stamp now;
    now.seconds_ = clock_->Posix();
    return now;
}

bool Stamp::Parse(CString const& text, Stamp& stamp)
{
    CString rest = text;
    uint32_t day = 0;
    if (!ParseUpTo_(TakeField_(rest, ' '), 31, day)) {
        return false;
    }

    size_t const month = IndexOf(MONTHS_, TakeField_(rest, ' '));
    uint32_t year = 0;
    uint32_t hour = 0;
    uint32_t minute = 0;
    uint32_t second = 0;
    if (month == CString::NOT_FOUND || !ParseUpTo_(TakeField_(rest, ' '), 9999, year) ||
        !ParseUpTo_(TakeField_(rest, ':'), 23, hour) ||
        !ParseUpTo_(TakeField_(rest, ':'), 59, minute) || !ParseUpTo_(rest, 59, second)) {
        return false;
    }

    auto const date = Chrono::year(static_cast<int>(year)) /
                      Chrono::month(static_cast<unsigned>(month) + 1) / Chrono::day(day);
    if (year < 1970 || !date.ok()) {
        return false;
    }
    stamp.seconds_ = Chrono::seconds(Chrono::sys_days(date).time_since_epoch()).count() +
                     (int64_t{hour} * 60 + minute) * 60 + second;
    return true;
}

} // namespace Time
