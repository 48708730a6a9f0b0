#pragma once

#include "host/time/clock.h"

#include <mutex>
#include <optional>

// The host's clock while it lives. No time passes, and no time-out fires, unless the test says so.
// It should outlive whatever keeps a deadline, as the system's clock knows nothing of its advances.
class ManualClock final : private Time::Clock {
public:
    static constexpr int64_t START_POSIX = 1704067200; // 1 Jan 2024 00:00:00

    ManualClock();
    ManualClock(ManualClock const&) = delete;
    ManualClock& operator=(ManualClock const&) = delete;
    ~ManualClock();

    void Advance(Time::Span span);

    // Waits until some thread is blocked with exactly `left` to go.
    [[nodiscard]] bool WaitForSleeper(Time::Span left) const;

    // From now on time also passes by itself, as teardown and real children may need.
    void Release();

private:
    Time::Span Monotonic() const override;
    int64_t Posix() const override;
    bool IsRunning() const override;

    Time::Span const start_ = Time::Monotonic();

    mutable std::mutex mutex_; // guards all below
    Time::Span advanced_{};
    std::optional<std::chrono::steady_clock::time_point> releasedAt_;
};
