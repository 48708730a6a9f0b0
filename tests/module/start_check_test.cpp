#include "host/process/process.h"
#include "host/thread/monitor.h"
#include "module/scripted_test.h"

#include <sys/stat.h>

using testing::HasSubstr;
using testing::IsSupersetOf;

namespace {

constexpr Time::Span CHECK_TIME_OUT = 5000ms;

// Saved while the daemon's check worked. The value that is checked first is one that a checker
// refuses, the others it took.
constexpr char const* REFUSABLE = "orlo sip 2 digit-map 12(";
std::vector<std::string> const CHECKED = {
    "orlo sip 1 digit-map x.|1xx", "orlo sip 1 substitute 0049:0",
    "orlo sip 1 blacklist 0900x.", "orlo sip 1 cadence-rule 0 2 110",
    "orlo sip 1 whitelist 0800x.",
};
// Line 2 comes first in the daemon's file.
std::vector<std::string> const WRITTEN = {
    "sip.lines[1].digit_map=x.|1xx", "sip.lines[1].substitute=0049:0",
    "sip.lines[1].blacklist=0900x.", "sip.lines[1].cadence_rules[0].rule=110",
    "sip.lines[1].whitelist=0800x."};
constexpr char const* REFUSABLE_WRITTEN = "sip.lines[0].digit_map=12(";

std::string Saved_()
{
    std::string text = "service orlo\norlo sip 2\n" + std::string(REFUSABLE) +
                       "\norlo sip 1\norlo sip 1 enable-blacklist\norlo sip 1 enable-whitelist\n";
    for (std::string const& line : CHECKED) {
        text += line + "\n";
    }
    return text;
}

enum class Checker { CRASHES, HANGS };

class StartWithoutChecker : public ScriptedTest, public testing::WithParamInterface<Checker> {
protected:
    StartWithoutChecker() : ScriptedTest({.startupConfig = Saved_(), .boot = false})
    {
        if (GetParam() == Checker::HANGS) {
            daemon_.SetExitStatus(Kind::CHECK, ScriptedDaemon::HANG);
            return;
        }
        // The daemon's other runs are the puppet's, as the test scripts them.
        std::string const program = Root().Path("/crashing-orlo");
        Root().Write("/crashing-orlo",
                     "#!/bin/sh\n"
                     "case \"$1\" in --check-*) ulimit -c 0; kill -SEGV $$ ;; esac\n"
                     "exec '" +
                         std::string(ScriptedDaemon::Program()) + "' \"$@\"\n");
        EXPECT_EQ(chmod(program.c_str(), 0700), 0);
        EXPECT_TRUE(Io::SetProgramPath("orlo", program));
    }

    // Lets each check that hangs time out until the task is done, and says how many did. A check
    // that crashes ends by itself.
    template <class Result>
    size_t TimeOutsUntil(std::future<Result> const& task)
    {
        size_t timeOuts = 0;
        EXPECT_TRUE(Eventually([&] {
            if (task.wait_for(0s) == std::future_status::ready) {
                return true;
            }
            if (GetParam() == Checker::HANGS && Monitor().HasSleeper(Time::After(CHECK_TIME_OUT))) {
                Clock().Advance(CHECK_TIME_OUT);
                ++timeOuts;
            }
            return false;
        }));
        return timeOuts;
    }
};

INSTANTIATE_TEST_SUITE_P(, StartWithoutChecker, testing::Values(Checker::CRASHES, Checker::HANGS),
                         [](auto const& row) {
                             return row.param == Checker::CRASHES ? "Crashing" : "Hanging";
                         });

TEST_P(StartWithoutChecker, KeepsTheSavedValuesForOneTimeOutAndRefusesTypedOnes)
{
    bool const hangs = GetParam() == Checker::HANGS;

    auto booted = std::async(std::launch::async, [this] { return Boot(); });
    if (hangs) {
        // The checker still works for the first value, and hangs from the next one on.
        EXPECT_TRUE(daemon_.EndRun(Kind::CHECK, 1));
        EXPECT_TRUE(daemon_.WaitForRun(Kind::CHECK, 2));
    }
    EXPECT_EQ(TimeOutsUntil(booted), hangs ? 1U : 0U);
    ASSERT_TRUE(booted.get());
    EXPECT_EQ(daemon_.Runs(Kind::CHECK).size(), hangs ? 2U : 0U);
    EXPECT_EQ(CountOf(StartMessages(), "Rule digit map is invalid"), hangs ? 1U : 0U);
    EXPECT_EQ(CountOf(Log(), "Orlo::Rpc: the daemon's syntax check could not run"),
              CHECKED.size() + (hangs ? 0 : 1));

    // Neither the daemon's file nor the save for a new adapter loses them.
    Advance(APPLY_DELAY);
    Configure({"sim usb add dect"});
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED));
    ReportStarted();
    std::string const saved = Root().Read("/etc/startup-config");
    ASSERT_THAT(saved, HasSubstr("orlo dect base serial S1\n"));
    std::string const running = Run("show running-config");
    std::vector<std::string> kept = CHECKED;
    std::vector<std::string> written = WRITTEN;
    if (!hangs) {
        kept.emplace_back(REFUSABLE);
        written.emplace_back(REFUSABLE_WRITTEN);
    }
    EXPECT_THAT(LinesWith(running, "orlo sip "), IsSupersetOf(kept));
    EXPECT_THAT(LinesWith(saved, "orlo sip "), IsSupersetOf(kept));
    EXPECT_EQ(CountOf(saved, REFUSABLE), hangs ? 0U : 1U);
    std::string const daemonConfig = DaemonConfig();
    EXPECT_THAT(LinesWith(daemonConfig, "sip.lines["), IsSupersetOf(written));
    EXPECT_EQ(CountOf(daemonConfig, REFUSABLE_WRITTEN), hangs ? 0U : 1U);

    // Once the host is ready, the check holds again.
    std::pair<std::string, std::string> const typed[] = {
        {"orlo sip 1 digit-map 2x.", "[0xCFFD0075]"},
        {"orlo sip 1 cadence-rule 1 2 2x.", "failed to check digitmap [0x89E50040]"},
    };
    for (auto const& [line, refusal] : typed) {
        auto answer = RunAside(line);
        EXPECT_EQ(TimeOutsUntil(answer), hangs ? 1U : 0U) << line;
        EXPECT_THAT(answer.get(), HasSubstr(refusal)) << line;
    }
    EXPECT_EQ(Run("show running-config"), running);
}

} // namespace
