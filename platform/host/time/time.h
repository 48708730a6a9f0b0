#pragma once

#include "host/values/cstring.h"

#include <chrono>
#include <cstdint>

using namespace std::chrono_literals;

// Everything here reads the one replaceable clock of clock.h, and so does every time-out of the
// host.
namespace Time {

using Span = std::chrono::milliseconds;

constexpr Span NEVER = Span::max();

Span Monotonic();                 // always above zero
Span MillisecondsTo(Span moment); // zero once it has passed
Span After(Span delay);           // the moment `delay` from now; NEVER when that does not fit

// False when the calling thread was asked to stop before the time was up.
[[nodiscard]] bool Sleep(Span delay);

// A moment of the calendar.
class Stamp {
public:
    static Stamp Now();

    // Reads "1 Jan 1970 00:00:00" as UTC. Refuses a date that does not exist or lies before that.
    [[nodiscard]] static bool Parse(CString const& text, Stamp& stamp);

    int64_t Posix() const { return seconds_; }

private:
    int64_t seconds_ = 0;
};

} // namespace Time
