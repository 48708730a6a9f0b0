#include "host/time/time.h"
#include "support/manual_clock.h"

#include <gmock/gmock.h>

#include <optional>

TEST(Time, StampsAreRealDatesInUtc)
{
    struct {
        char const* text;
        std::optional<int64_t> posix;
    } const cases[] = {
        {"1 Jan 1970 00:00:00", 0},        {"29 Feb 2024 23:59:59", 1709251199},
        {"01 Dec 2100 1:2:3", 4131306123}, {"29 Feb 2023 00:00:00", {}},
        {"31 Dec 1969 23:59:59", {}},      {"257 Jan 2020 00:00:00", {}},
        {"1 Foo 2020 00:00:00", {}},       {"1 Jan 2020 24:00:00", {}},
        {"1 Jan 2020 00:00", {}},          {"1 Jan 2020 00:00:00 x", {}},
    };
    for (auto const& [text, posix] : cases) {
        Time::Stamp stamp;
        bool const parsed = Time::Stamp::Parse(text, stamp);
        EXPECT_EQ(parsed ? std::optional(stamp.Posix()) : std::nullopt, posix) << text;
    }
}

TEST(Time, EverythingFollowsTheReplacedClock)
{
    ManualClock clock;
    Time::Span const moment = Time::After(90s);
    clock.Advance(61s);
    EXPECT_EQ(Time::MillisecondsTo(moment), 29s);
    EXPECT_EQ(Time::Stamp::Now().Posix(), ManualClock::START_POSIX + 61);
    clock.Advance(30s);
    EXPECT_EQ(Time::MillisecondsTo(moment), 0ms);
    EXPECT_EQ(Time::After(Time::NEVER - 1ms), Time::NEVER);
}

TEST(Time, SystemClockEndsASleep)
{
    auto const start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Time::Sleep(21ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}
