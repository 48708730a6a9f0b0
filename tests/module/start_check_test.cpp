#include "host/process/process.h"
#include "host/thread/monitor.h"
#include "module/scripted_test.h"

#include <algorithm>

#include <sys/stat.h>

using testing::HasSubstr;
using testing::IsSupersetOf;

namespace {

constexpr Time::Span CHECK_TIME_OUT = 5000ms;

struct Saved {
    char const* line;
    char const* written; // in the daemon's file, where line 2 comes first
    char const* refusal; // for a value that a checker refuses
};

// Saved while the daemon's check worked, and checked at the start in this order. A checker
// refuses the first and the last, and takes the others.
constexpr Saved SAVED[] = {
    {"orlo sip 2 digit-map 12(", "sip.lines[0].digit_map=12(", "Rule digit map is invalid"},
    {"orlo sip 1 digit-map x.|1xx", "sip.lines[1].digit_map=x.|1xx", nullptr},
    {"orlo sip 1 substitute 0049:0", "sip.lines[1].substitute=0049:0", nullptr},
    {"orlo sip 1 blacklist 0900x.", "sip.lines[1].blacklist=0900x.", nullptr},
    {"orlo sip 1 cadence-rule 0 2 110", "sip.lines[1].cadence_rules[0].rule=110", nullptr},
    {"orlo sip 1 whitelist 0800x.", "sip.lines[1].whitelist=0800x.", nullptr},
    {"orlo sip 2 cadence-rule 1 2 9(", "sip.lines[0].cadence_rules[1].rule=9(",
     "failed to set SIP 2 cadence rule, invalid digitmap syntax"},
};

std::string Saved_()
{
    std::string text = "service orlo\norlo sip 2\norlo sip 1\norlo sip 1 enable-blacklist\n"
                       "orlo sip 1 enable-whitelist\n";
    for (Saved const& saved : SAVED) {
        text += saved.line + std::string("\n");
    }
    return text;
}

// What the start makes of each value of SAVED: U kept unchecked, R refused, T checked and taken.
using Fates = std::string_view;

class StartCheck : public ScriptedTest {
protected:
    StartCheck() : ScriptedTest({.startupConfig = Saved_(), .boot = false}) {}

    // A value that is kept unchecked is reported once, as kept; a refused one as refused.
    void ExpectStartMessages(Fates fates)
    {
        std::string const& messages = StartMessages();
        auto const count = [fates](char fate) { return size_t(std::ranges::count(fates, fate)); };
        EXPECT_EQ(CountOf(messages, "error:"), 0U) << messages;
        EXPECT_EQ(CountOf(messages, "\n"), count('U') + count('R')) << messages;
        EXPECT_EQ(CountOf(messages, "the daemon's syntax check could not run"), count('U'))
            << messages;
        EXPECT_EQ(CountOf(Log(), "Orlo::Rpc: the daemon's syntax check could not run"), count('U'));
        for (size_t index = 0; index < fates.size(); ++index) {
            if (fates[index] == 'R') {
                EXPECT_EQ(CountOf(messages, SAVED[index].refusal), 1U) << SAVED[index].line;
            }
        }
    }

    // The values that are not refused, in `text` as lines or, with `written`, as written.
    static void ExpectKept(std::string const& text, Fates fates, bool written = false)
    {
        std::vector<std::string> kept;
        for (size_t index = 0; index < fates.size(); ++index) {
            std::string const value = written ? SAVED[index].written : SAVED[index].line;
            if (fates[index] == 'R') {
                EXPECT_EQ(CountOf(text, value + "\n"), 0U) << value;
            } else {
                kept.push_back(value);
            }
        }
        EXPECT_THAT(LinesWith(text, written ? "sip.lines[" : "orlo sip "), IsSupersetOf(kept));
    }
};

struct Checker {
    char const* name;
    char const* onCheck; // what the program does for a check, in sh; null: the puppet, that hangs
    Fates fates;
};

void PrintTo(Checker const& checker, std::ostream* out)
{
    *out << checker.name;
}

// The others are checked in the same way, whatever ended the check of one of them. Only one that
// hangs costs the start its time: the checker works for the first value and hangs from the next.
Checker const CHECKERS[] = {
    {"Crashing", "ulimit -c 0; kill -SEGV $$", "UUUUUUU"},
    {"CannotLoad", "exit 127", "UUUUUUU"},
    {"CannotExecute", "exit 126", "UUUUUUU"},
    {"ChildKilled", "/bin/sh -c 'kill -KILL $$'; exit", "UUUUUUU"},
    {"CrashingOnOne",
     "case \"$2\" in 'x.|1xx'|2x.) ulimit -c 0; kill -SEGV $$ ;; '12('|'9(') exit 1 ;; esac; exit "
     "0",
     "RUTTTTR"},
    {"Hanging", nullptr, "RUUUUUU"},
};

class StartWithoutChecker : public StartCheck, public testing::WithParamInterface<Checker> {
protected:
    StartWithoutChecker()
    {
        if (Hangs()) {
            daemon_.SetExitStatus(Kind::CHECK, ScriptedDaemon::HANG);
            return;
        }
        // The daemon's other runs are the puppet's, as the test scripts them.
        std::string const program = Root().Path("/checking-orlo");
        Root().Write("/checking-orlo", "#!/bin/sh\ncase \"$1\" in --check-*) " +
                                           std::string(GetParam().onCheck) + " ;; esac\nexec '" +
                                           ScriptedDaemon::Program() + "' \"$@\"\n");
        EXPECT_EQ(chmod(program.c_str(), 0700), 0);
        EXPECT_TRUE(Io::SetProgramPath("orlo", program));
    }

    static bool Hangs() { return GetParam().onCheck == nullptr; }

    // Lets each check that hangs time out until the task is done, and says how many did. Any other
    // check ends by itself.
    template <class Result>
    size_t TimeOutsUntil(std::future<Result> const& task)
    {
        size_t timeOuts = 0;
        EXPECT_TRUE(Eventually([&] {
            if (task.wait_for(0s) == std::future_status::ready) {
                return true;
            }
            if (Hangs() && Monitor().HasSleeper(Time::After(CHECK_TIME_OUT))) {
                Clock().Advance(CHECK_TIME_OUT);
                ++timeOuts;
            }
            return false;
        }));
        return timeOuts;
    }
};

INSTANTIATE_TEST_SUITE_P(, StartWithoutChecker, testing::ValuesIn(CHECKERS),
                         [](auto const& row) { return std::string(row.param.name); });

TEST_P(StartWithoutChecker, KeepsTheSavedValuesForOneTimeOutAndRefusesTypedOnes)
{
    bool const hangs = Hangs();
    Fates const fates = GetParam().fates;

    auto booted = std::async(std::launch::async, [this] { return Boot(); });
    if (hangs) {
        EXPECT_TRUE(daemon_.EndRun(Kind::CHECK, 1));
        EXPECT_TRUE(daemon_.WaitForRun(Kind::CHECK, 2));
    }
    EXPECT_EQ(TimeOutsUntil(booted), hangs ? 1U : 0U);
    ASSERT_TRUE(booted.get());
    EXPECT_EQ(daemon_.Runs(Kind::CHECK).size(), hangs ? 2U : 0U);
    ExpectStartMessages(fates);

    // Neither the daemon's file nor the save for a new adapter loses them.
    Advance(APPLY_DELAY);
    Configure({"sim usb add dect"});
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED));
    ReportStarted();
    std::string const saved = Root().Read("/etc/startup-config");
    ASSERT_THAT(saved, HasSubstr("orlo dect base serial S1\n"));
    std::string const running = Run("show running-config");
    ExpectKept(running, fates);
    ExpectKept(saved, fates);
    ExpectKept(DaemonConfig(), fates, true);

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

// A program that cannot even be started is reported by the host after the start, and by the replay
// only as the values that it kept.
class StartWithoutProgram : public StartCheck {
protected:
    StartWithoutProgram() { EXPECT_TRUE(Io::SetProgramPath("orlo", Root().Path("/missing"))); }
};

TEST_F(StartWithoutProgram, KeepsEachSavedValueWithOneWarning)
{
    constexpr Fates KEPT = "UUUUUUU";
    ASSERT_TRUE(Boot());
    ExpectStartMessages(KEPT);
    EXPECT_EQ(Run("save"), "");
    ExpectKept(Root().Read("/etc/startup-config"), KEPT);

    std::string const typed = Run("orlo sip 1 digit-map 2x.");
    EXPECT_THAT(typed, HasSubstr("unable to start \"orlo\": No such file or directory"));
    EXPECT_THAT(typed, HasSubstr("[0xCFFD0075]"));
}

} // namespace
