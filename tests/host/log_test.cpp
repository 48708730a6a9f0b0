/*
 * Checks what reaches the log file and what reaches the Status of the caller. Log writes to the
 * file alone, while StatusLog also adds its message to the Status that the innermost StatusScope
 * names. The fixture opens such a scope for each test, and Logged cuts out what one step has
 * written. The remaining tests cover long entries, lack of memory and rotation under two threads.
 */
#include "host/log/status.h"
#include "host/time/time.h"
#include "support/failing_allocation.h"
#include "support/manual_clock.h"
#include "support/printing.h"
#include "support/temporary_root.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <thread>

using namespace testing;

namespace {

struct Logging : Test {
    // What the step adds to the log, without the date.
    template <class Step>
    std::string Logged(Step step)
    {
        size_t const before = root.Log().size();
        step();
        std::string const log = root.Log();
        // The date and time, as in "2000-01-01 00:00:00 ", take 20 characters.
        return log.size() > before ? log.substr(before + 20) : "";
    }

    TemporaryRoot root;
    Status status;
    StatusScope scope{&status};
};

} // namespace

TEST_F(Logging, AnEntryHasItsLevelSourceTextAndCode)
{
    // Placeholders go by number: a missing argument gives nothing, "%0" stays, and a "%2" that
    // comes from an argument is not expanded again. Line breaks inside a text are followed by four
    // spaces, so that it cannot pass for an entry of its own. An empty format gets a standard
    // text, and warnings and errors show their code.
    struct {
        uint32_t code;
        char const* format;
        char const* argument;
        char const* entry;
    } const cases[] = {
        {0x09E40001, "%2 is %1%", "on", "info Src: -7 is on%\n"},
        {0x49E40001, "[%3] %0 %1", "%2", "notice Src: [] %0 %2\n"},
        {0x89E40001, "bad %1", "a\r\nforged\tline\n",
         "warning Src: bad a\n    forged\tline [0x89E40001]\n"},
        {0xCFFD0001, "%1", "\x1B[2J", "error Src: ?[2J [0xCFFD0001]\n"},
        {0x0FFF0001, "", "", ""},
        {0x89E40002, "", "", "warning Src: refused [0x89E40002]\n"},
        {0xCFFD0002, "", "", "error Src: operation failed [0xCFFD0002]\n"},
        {0xCFFE0002, "", "", "error Src: out of memory [0xCFFE0002]\n"},
    };
    for (auto const& row : cases) {
        EXPECT_EQ(Logged([&] { Log("Src", row.code, row.format, row.argument, -7); }), row.entry);
    }
    // Log must not touch the Status, although one is in scope.
    EXPECT_EQ(status.Size(), 0U);
    EXPECT_FALSE(status.Failed());
}

TEST_F(Logging, TheDateFollowsTheHostsClock)
{
    ManualClock clock;
    for (int entry = 0; entry < 2; ++entry) {
        // Changes the year, day, hour, minute and second at once. The expected text is in UTC.
        clock.Advance(24h * 400 + 1h + 61s);
        time_t const now = static_cast<time_t>(Time::Stamp::Now().Posix());
        char expected[64];
        std::strftime(expected, sizeof expected, "%F %T info Src: now\n", std::gmtime(&now));

        Log("Src", Level::INFORMATION, "now");
        EXPECT_THAT(root.Log(), EndsWith(expected));
    }
}

TEST_F(Logging, ALongEntryIsCutButKeepsItsCode)
{
    // Line breaks grow by their indentation, so the limit has to hold for the finished entry. The
    // "x" keeps them from being dropped as trailing ones.
    for (std::string const& text : {std::string(50000, 'x'), std::string(50000, '\n') + "x"}) {
        std::string const entry = Logged([&] { Log("Src", 0xCFFD0001, "%1%1", text); });
        EXPECT_THAT(entry, EndsWith("... [0xCFFD0001]\n"));
        EXPECT_LT(entry.size(), 8192U);
    }
}

TEST_F(Logging, TheCallerGetsTheMessagesAndWhetherAnyWasAFailure)
{
    StatusLog("Src", 0x89E40001, "no %1", 1).Ignore();
    {
        // Hides the fixture's Status, so the error below goes to the log alone.
        StatusScope const logOnly(nullptr);
        StatusLog("Src", 0xCFFD0001).Ignore();
    }
    StatusLog("Src", 0x0FFF0002).Ignore();
    StatusLog("Src", Level::NOTICE, "by the way");

    Status caller;
    caller.Add({Level::INFORMATION, 0x09E40003, "Other", "first"});
    caller.Load(status);
    // One message of its own and two loaded behind it: the warning and the notice. The code
    // 0x0FFF0002 added none.
    ASSERT_EQ(caller.Size(), 3U);
    EXPECT_EQ(caller[1].text, "no 1");
    EXPECT_EQ(caller[1].code, 0x89E40001);
    // The warning is what counts as the failure here.
    EXPECT_TRUE(caller.Failed());
}

TEST_F(Logging, AFailureIsLoggedAndReportedWithoutMemory)
{
    // Fails the very first allocation. The log must still get the full text, while the Status
    // keeps the code and a substitute text.
    FailingAllocation const failure(1);
    StatusLog("Src", 0xCFFD0001, "a text that is too long to need no memory").Ignore();

    ASSERT_TRUE(failure.Happened());
    EXPECT_THAT(root.Log(), HasSubstr("too long to need no memory"));
    EXPECT_TRUE(status.Failed());
    ASSERT_EQ(status.Size(), 1U);
    EXPECT_EQ(status[0].code, 0xCFFD0001);
    EXPECT_THAT(Text(status[0].text), HasSubstr("out of memory"));
}

TEST_F(Logging, RotationLosesNoEntryOfAnyThread)
{
    // Leaves 148576 bytes up to 1 MiB. At 131 bytes an entry, the 2000 entries fill that once but
    // not twice, so a single old file holds all that was moved.
    root.Write("/var/log/messages", std::string(900000, '.'));
    ASSERT_TRUE(Logger::Open("/var/log/messages"));
    auto const write = [] {
        for (int entry = 0; entry < 1000; ++entry) {
            Log("Src", Level::INFORMATION, "%1", std::string(100, 'x'));
        }
    };
    std::thread other(write);
    write();
    other.join();

    std::string const old = root.Read("/var/log/messages.1");
    EXPECT_THAT(old.size(), AllOf(Gt(1U << 20), Lt((1U << 20) + 200)));
    // The dots contain no newline, so each one counted is an entry.
    EXPECT_EQ(std::ranges::count(old + root.Log(), '\n'), 2000);
}
