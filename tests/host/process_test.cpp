/*
 * Runs real shell scripts through Io::Process, which executes once, and through Service, which
 * keeps a program running and restarts it. The scripts report back through files below the root:
 * their process id in /tmp/pid and a caught signal in /tmp/got. Time limits follow the manual
 * clock, so a test waits for the expected sleeper, where the order matters, and then advances the
 * clock by that delay. Recorder notes the ups and downs of a service in the order of their
 * delivery. After each fixture test no child may be left.
 */
#include "runtime.h"

#include "host/process/process.h"
#include "host/process/service.h"
#include "support/failing_allocation.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Scripts end in this: it publishes the process id, and then the process only waits.
std::string const STAY_ = "echo $$ >$ZYK_ROOT/tmp/pid; exec /bin/sleep 1000";

// The same for a script that notes a signal in /tmp/got and carries on.
std::string Surviving_(std::string const& signal)
{
    // The trap is set before the id is published, so whoever has read the id may send the signal.
    // The sleeps are short because a shell runs its trap only after the current command has ended.
    return "exec 2>/dev/null; trap 'echo >$ZYK_ROOT/tmp/got' " + signal +
           "; echo $$ >$ZYK_ROOT/tmp/pid; while :; do /bin/sleep 0.05; done";
}

pid_t TakePid_(TemporaryRoot const& root)
{
    // The newline shows that the id was written completely.
    EXPECT_TRUE(Eventually([&] { return root.Read("/tmp/pid").ends_with('\n'); }));
    pid_t const pid = std::stoi(root.Read("/tmp/pid"));
    // Removed so that the next call waits for the next process and does not read this id again.
    std::filesystem::remove(root.Path("/tmp/pid"));
    return pid;
}

// An orphan stays a zombie where nothing adopts and reaps it.
bool Dies_(pid_t pid)
{
    return Eventually([pid] {
        std::string stat;
        std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), stat);
        // The state follows the name in parentheses, so ") Z " marks a zombie. No text at all
        // means that the process is gone.
        return stat.empty() || stat.find(") Z ") != std::string::npos;
    });
}

Io::Process::Outcome Execute_(std::string const& script)
{
    Io::Process process("Test", "sh");
    EXPECT_TRUE(Io::SetProgramPath("sh", "/bin/sh") && process.SetArguments({"-c", script}));
    return process.Execute(5s);
}

struct Processes : Runtime {
    // With no child at all waitpid fails with -1. It would return 0 for a running child and an id
    // for a zombie. This runs after the members of a derived fixture are destroyed, hence after
    // its service is gone.
    ~Processes() override { EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child is left"; }
};

struct Supervisor : Processes {
    // Runs before the members are destroyed, so the service comes down with the clock already
    // released.
    ~Supervisor() override { clock.Release(); }

    void Create(std::string const& script, int stopSignal = SIGTERM)
    {
        service.emplace("sh", "S",
                        Service::Options{.oomScore = -200,
                                         .stopSignal = stopSignal,
                                         .upAcceptor = &up,
                                         .downAcceptor = &down});
        StringVector arguments;
        ASSERT_TRUE(Io::SetProgramPath("sh", "/bin/sh") && arguments.AppendAll({"-c", script}) &&
                    service->SetArguments(arguments));
        // Starting alone runs nothing yet: the process also needs SetConfigured, which gives a
        // test time to change things in between.
        service->Start();
    }

    pid_t Launch(std::string const& script, int stopSignal = SIGTERM)
    {
        Create(script, stopSignal);
        service->SetConfigured();
        EXPECT_THAT(recorder.Take(1), ElementsAre("S up"));
        return TakePid_(root);
    }

    Event::Delegate const up{recorder.Bind<&Recorder::OnUp>()};
    Event::Delegate const down{recorder.Bind<&Recorder::OnDown>()};
    // Declared last and so destroyed first, because it is given pointers to the two delegates
    // above.
    std::optional<Service> service;
};

} // namespace

TEST_F(Processes, ArgumentsPassUnchangedAndTheStatusComesBack)
{
    Io::Process process("Test", "sh");
    ASSERT_TRUE(Io::SetProgramPath("sh", "/bin/sh"));
    ASSERT_TRUE(
        process.SetArguments({"-c", "printf '%s|' \"$@\" >$ZYK_ROOT/tmp/out; exit 3", "-"}));
    // The "-" above became $0, so "$@" begins here. printf repeats its format for each argument,
    // and the empty one adds just a "|".
    ASSERT_TRUE(process.PushArgument("a; $b *") && process.PushArgument(""));
    EXPECT_EQ(process.Execute(5s).exitCode, 3);
    EXPECT_EQ(root.Read("/tmp/out"), "a; $b *||");
    // A process killed by a signal has no exit code, which is told as -1.
    EXPECT_EQ(Execute_("kill -KILL $$").exitCode, -1);
}

TEST_F(Processes, ProgramThatCannotStartIsReported)
{
    // It exists but is not executable, while "unknown" has no path at all. That gives the two
    // different errors.
    ASSERT_TRUE(Io::SetProgramPath("broken", "/dev/null"));
    EXPECT_EQ(Io::Process("Test", "broken").Execute(5s).exitCode, -1);
    EXPECT_EQ(Io::Process("Test", "unknown").Execute(5s).exitCode, -1);
    EXPECT_THAT(root.Log(), HasSubstr("unable to start \"broken\": Permission denied"));
    EXPECT_THAT(root.Log(), HasSubstr("unable to start \"unknown\": No such file"));
}

TEST_F(Processes, QuietRunLeavesAFailedStartToItsCaller)
{
    ASSERT_TRUE(Io::SetProgramPath("broken", "/dev/null"));
    struct {
        char const* program;
        int error;
    } const cases[] = {{"broken", EACCES}, {"unknown", ENOENT}};
    std::string const before = root.Log();
    for (auto const& [program, error] : cases) {
        auto const outcome = Io::Process("Test", program).ExecuteQuietly(5s);
        EXPECT_EQ(outcome.startError, error) << program;
        EXPECT_EQ(outcome.exitCode, -1) << program;
    }
    EXPECT_EQ(root.Log(), before);
    // Shells use 127 for a command that is not found. As the script's own status it must not be
    // taken for a failed start. This call also sets the path of "sh" for the process below.
    EXPECT_EQ(Execute_("exit 127").startError, 0);

    // Nor does its child say anything of its own, where another run writes its errors as the host.
    Io::Process quiet("Test", "sh");
    ASSERT_TRUE(quiet.SetArguments({"-c", "[ /proc/$$/fd/2 -ef /dev/null ]"}));
    EXPECT_EQ(quiet.ExecuteQuietly(5s).exitCode, 0);
    EXPECT_EQ(
        Execute_("[ /proc/$$/fd/2 -ef /proc/" + std::to_string(getpid()) + "/fd/2 ]").exitCode, 0);
}

TEST_F(Processes, ChildStartsCleanAndLeavesNothingBehind)
{
    // F_DUPFD gives a copy without close-on-exec, so a child would inherit it unless the host
    // closes it.
    Io::Descriptor const inheritable(fcntl(STDERR_FILENO, F_DUPFD, 50));
    // An ignored signal stays ignored across exec, so the child has to be given the default again.
    auto const previous = std::signal(SIGPIPE, SIG_IGN);
    // The exit code names the check that failed: 1 for SIGPIPE still being ignored, 2 for the
    // inherited descriptor, 3 for standard input or output not being /dev/null and 4 for not
    // leading a process group.
    EXPECT_EQ(Execute_("exec 2>/dev/null; /bin/sh -c 'kill -PIPE $$' && exit 1;"
                       "[ -e /proc/$$/fd/50 ] && exit 2;"
                       "[ /proc/$$/fd/0 -ef /dev/null -a /proc/$$/fd/1 -ef /dev/null ] || exit 3;"
                       "kill -0 -$$ || exit 4;"
                       "/bin/sleep 1000 & echo $! >$ZYK_ROOT/tmp/pid")
                  .exitCode,
              0);
    std::signal(SIGPIPE, previous);
    // The script left this sleep in the background. It must go with the run that started it.
    EXPECT_TRUE(Dies_(TakePid_(root)));
}

TEST_F(Processes, TimeOutEscalatesFromHangUpToKill)
{
    Background const caller([] {
        auto const outcome = Execute_(Surviving_("HUP"));
        EXPECT_TRUE(outcome.timedOut && !outcome.interrupted);
        EXPECT_EQ(outcome.exitCode, -1);
    });
    TakePid_(root);
    // Reaches the time limit. The script survives the hang-up, so two more seconds pass before the
    // kill that makes the exit code -1.
    clock.Advance(5s);
    EXPECT_TRUE(Eventually([&] { return root.Exists("/tmp/got"); }));
    EXPECT_TRUE(clock.WaitForSleeper(2s));
    clock.Advance(2s);
    EXPECT_TRUE(caller.Ends());
}

TEST_F(Processes, InterruptionEndsTheChild)
{
    Background caller([] {
        auto const outcome = Execute_(STAY_);
        EXPECT_TRUE(outcome.interrupted && !outcome.timedOut);
    });
    TakePid_(root);
    caller.Stop();
}

// A process killed by SIGKILL runs no destructor or handler, so the end of the child cannot rest
// on any clean-up by the host. The name ends in DeathTest because GoogleTest runs such suites
// first.
TEST(ProcessDeathTest, NoChildOutlivesAKilledHost)
{
    TemporaryRoot const root;
    auto const host = [&] {
        Background const caller([] { Execute_(STAY_); });
        if (Eventually([&] { return root.Read("/tmp/pid").ends_with('\n'); })) {
            std::raise(SIGKILL);
        }
    };
    EXPECT_EXIT(host(), testing::KilledBySignal(SIGKILL), "");
    // The root belongs to the surviving parent, so the id can still be read here.
    EXPECT_TRUE(Dies_(TakePid_(root)));
}

TEST_F(Supervisor, RunsOnlyWhileStartedAndConfiguredAndTellsItsOwnerOnce)
{
    // The recorder is also the acceptor of the service for both events. Were they sent to all
    // subscribers as well, each note would appear twice.
    recorder.Subscribe<&Recorder::OnUp>();
    recorder.Subscribe<&Recorder::OnDown>();
    pid_t const pid = Launch(STAY_);
    EXPECT_TRUE(service->IsAlive());
    {
        // Delivery is stuck behind this lock, and the wait must not depend on it.
        Lock const lock(recorder.mutex);
        recorder.Subscribe<&Recorder::OnKey>();
        RaiseKey("stuck");
        service->StopWait();
        EXPECT_FALSE(service->IsAlive());
        // Not even a zombie is left, so the child has been reaped by the time StopWait returns.
        EXPECT_EQ(kill(pid, 0), -1);
    }
    // Time enough for any restart, but after a stop there must be none.
    clock.Advance(1h);
    EXPECT_THAT(recorder.Take(), ElementsAre("stuck", "S stopped"));

    service->Start();
    TakePid_(root);
    // Destroying a running service stops it and still tells the owner.
    service.reset();
    EXPECT_THAT(recorder.Take(), ElementsAre("S up", "S stopped"));
}

TEST_F(Supervisor, FeedbackComesBeforeTheDownAndThatBeforeTheSuccessor)
{
    ASSERT_TRUE(recorder.Register(Recorder::CHANNEL));
    pid_t const first = Launch(STAY_);

    // Slow to parse, so that the process is gone while these are still in the socket.
    std::string const padding(60000, '\0');
    for (char const* const type : {"a", "b", "c"}) {
        // Each zero byte ends an argument, so one message has tens of thousands of them to take
        // apart.
        Send(type + padding);
    }
    service->SetNonconfigured();
    service->SetConfigured();
    // Waits for the successor to run, so that "d" is certainly sent in its time and must come
    // after "S up".
    EXPECT_NE(TakePid_(root), first);
    Send("d");
    EXPECT_THAT(recorder.Take(), ElementsAre("a", "b", "c", "S stopped", "S up", "d"));
}

TEST_F(Supervisor, RestartBacksOffUntilAStop)
{
    Create("exit 1");
    service->SetConfigured();
    // The delay doubles after each failure, and the 64 seconds that would follow 32 are capped at
    // 60.
    for (Time::Span const delay : {1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s}) {
        EXPECT_THAT(recorder.Take(2), ElementsAre("S up", "S failed"));
        ASSERT_TRUE(clock.WaitForSleeper(delay)) << delay.count();
        clock.Advance(delay);
    }
    // Takes the notes of the run that the last advance started.
    recorder.Take(2);

    service->SetNonconfiguredWait();
    // Without arguments the shell reads commands from /dev/null and ends at once with status 0.
    // That is noted as stopped, yet the program is started again, as it is still wanted.
    ASSERT_TRUE(service->SetArguments({}));
    service->SetConfigured();
    EXPECT_THAT(recorder.Take(2), ElementsAre("S up", "S stopped")) << "status 0 is no failure";
    // The stop has reset the delay from 60 seconds to 1.
    EXPECT_TRUE(clock.WaitForSleeper(1s));
}

TEST_F(Supervisor, MinuteOfUpTimeResetsTheBackOff)
{
    pid_t pid = Launch(STAY_);
    struct {
        Time::Span upTime;
        // 59 seconds of running are too few, so the delay doubles from 1 to 2 seconds. After 60
        // seconds it starts again at 1.
        Time::Span delay;
    } const rounds[] = {{0s, 1s}, {59s, 2s}, {60s, 1s}};
    for (auto const& [upTime, delay] : rounds) {
        clock.Advance(upTime);
        kill(pid, SIGKILL);
        ASSERT_TRUE(clock.WaitForSleeper(delay)) << upTime.count();
        clock.Advance(delay);
        EXPECT_THAT(recorder.Take(2), ElementsAre("S failed", "S up"));
        pid = TakePid_(root);
    }
}

TEST_F(Supervisor, SoftStopEscalatesFromGraceToTerminateToKill)
{
    // With 0 as the stop signal the process is first given 2 seconds to end by itself.
    Launch(Surviving_("TERM"), 0);
    service->SetNonconfigured();
    EXPECT_TRUE(clock.WaitForSleeper(2s));
    clock.Advance(1s);

    // Joins the stop already under way: one second of the grace is left, and it must not begin
    // anew.
    Background const waiter([&] { service->SetNonconfiguredWait(); });
    EXPECT_TRUE(clock.WaitForSleeper(1s));
    EXPECT_FALSE(root.Exists("/tmp/got"));
    clock.Advance(1s);
    EXPECT_TRUE(Eventually([&] { return root.Exists("/tmp/got"); }));
    // The script has survived SIGTERM, so the kill follows after another 3 seconds.
    EXPECT_TRUE(clock.WaitForSleeper(3s));
    EXPECT_FALSE(waiter.IsStopped());
    clock.Advance(3s);
    EXPECT_TRUE(waiter.Ends());
    EXPECT_THAT(recorder.Take(), ElementsAre("S stopped"));
}

TEST_F(Supervisor, ProgramThatCannotStartFailsAndIsTriedAgain)
{
    Create(STAY_);
    // Create has set a working path, so it is spoiled afterwards but before the first start.
    ASSERT_TRUE(Io::SetProgramPath("sh", "/dev/null"));
    service->SetConfigured();
    // The owner hears of the failure without an "S up" before it.
    EXPECT_THAT(recorder.Take(1), ElementsAre("S failed"));

    // The new path takes effect with the next try, one second later.
    ASSERT_TRUE(Io::SetProgramPath("sh", "/bin/sh"));
    clock.Advance(1s);
    EXPECT_THAT(recorder.Take(1), ElementsAre("S up"));
}

TEST_F(Supervisor, LackOfMemoryDelaysAStartButLosesNoEvent)
{
    Create(STAY_);
    // Each round fails a later allocation, until one gets through without reaching it.
    for (size_t nth = 1;; ++nth) {
        bool happened = false;
        {
            // The owner's handlers allocate too, so they are kept waiting.
            Lock const lock(recorder.mutex);
            // The start happens on other threads, so the failure must apply to all of them, while
            // this thread is exempt. Leaving the scope ends the failing before it releases the
            // lock, so the handlers run with memory available.
            FailingAllocation const allocation(nth, FailingAllocation::Threads::ALL);
            FailingAllocation::Exempt const exempt;
            service->SetConfigured();
            ASSERT_TRUE(Eventually([&] { return allocation.Happened() || service->IsAlive(); }));
            happened = allocation.Happened();
            if (happened) {
                ASSERT_TRUE(clock.WaitForSleeper(1s)) << nth;
                clock.Advance(1s);
            }
            // Whether at once or on the second try, the process has to come up in every round.
            TakePid_(root);
            service->SetNonconfiguredWait();
        }
        auto notes = recorder.Take();
        // A lost allocation may or may not be told as a failed start, depending on where it hits,
        // but the up and the stop must arrive.
        std::erase(notes, "S failed");
        EXPECT_THAT(notes, ElementsAre("S up", "S stopped")) << nth;
        if (!happened) {
            // At least two rounds must have hit an allocation.
            EXPECT_GT(nth, 2U);
            break;
        }
    }
}
